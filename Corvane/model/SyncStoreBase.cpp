#include "SyncStoreBase.h"

#include "platform/OutputSink.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/Queues.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "platform/SyncedKeyValueStore.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace corvane {
namespace {

// An earlier copy in `folder` that holds exactly `bytes`, else empty.
QString existingCopy(const QDir& folder, const QString& pattern, const QByteArray& bytes) {
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        const platform::RegularFile::Contents file =
            platform::RegularFile::read(path, bytes.size());
        if (file.isRead() && file.bytes == bytes)
            return path;
    }
    return {};
}

} // namespace

SyncStoreBase::SyncStoreBase(QString keyValueStoreKey, QString notification)
    : keyValueStoreKey_(std::move(keyValueStoreKey))
    , notification_(std::move(notification))
    , keyValueStore_(platform::currentServices().syncedKeyValues) {
    if (!keyValueStore_)
        platform::syncedKeyValueStore(); // stops the process: no store is installed
    worker_.setMaxThreadCount(1);
}

SyncStoreBase::~SyncStoreBase() {
    stopImports();
    worker_.waitForDone();
}

void SyncStoreBase::runInBackground(std::function<void()> work) {
    worker_.start(std::move(work));
}

void SyncStoreBase::stopImports() {
    importStop_->store(true);
    importStop_ = std::make_shared<std::atomic<bool>>(false);
}

void SyncStoreBase::reportDroppedImport(const QString& path) const {
    platform::output().printErrorLine(
        QStringLiteral("importItems() %1: quit while %2 was being imported; nothing of it was "
                       "added")
            .arg(keyValueStoreKey_, path));
}

void SyncStoreBase::startObservingRemoteChanges() {
    // Direct: the handler runs on whichever thread posts the change and only
    // queues the reload for the main thread.
    connect(keyValueStore_.get(), &platform::SyncedKeyValueStore::didChangeExternally, this,
            &SyncStoreBase::updateFromRemote, Qt::DirectConnection);
    // Only this list's own outcome changes what its pane says.
    connect(keyValueStore_.get(), &platform::SyncedKeyValueStore::written, this,
            [this](const QStringList& keys) {
                if (!keys.contains(keyValueStoreKey_))
                    return;
                noteStored();
                noteWritten();
                emit listWritten();
            });
    connect(keyValueStore_.get(), &platform::SyncedKeyValueStore::notWritten, this,
            [this](const QStringList& keys, const QString& reason) {
                if (keys.contains(keyValueStoreKey_))
                    noteNotWritten(reason);
            });
}

void SyncStoreBase::updateFromRemote(const QStringList& changedKeys) {
    if (!changedKeys.contains(keyValueStoreKey_))
        return;
    // Queued on the store itself: the main queue runs it on a later turn, and
    // drops it if the store is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            platform::assertMainThread("SyncStore::reloadFromStore");
            reloadFromStore();
        },
        Qt::QueuedConnection);
}

void SyncStoreBase::keepUnreadableText(const QString& text, const QString& problem) {
    keepAside(text.toUtf8(), problem, QStringLiteral("starting with an empty list"));
}

void SyncStoreBase::keepUnusableValue(const QString& problem) {
    if (const std::optional<QByteArray> value = keyValueStore_->valueAsJson(keyValueStoreKey_))
        keepAside(*value, problem, QStringLiteral("showing the default list"));
}

bool SyncStoreBase::isWritingList() const {
    return keyValueStore_->hasUnwrittenChange(keyValueStoreKey_);
}

void SyncStoreBase::noteWritten() {
    setSaveFailure(std::nullopt);
}

SyncStoreBase::UnsavedAtQuit
SyncStoreBase::finishWritesAtQuit(const QList<SyncStoreBase*>& stores) {
    for (SyncStoreBase* store : stores)
        store->stopImports();
    // Why what each key-value store still holds unwritten is not kept (empty
    // when it went to the recovery file).
    QHash<platform::SyncedKeyValueStore*, QString> notKept;
    for (SyncStoreBase* store : stores) {
        platform::SyncedKeyValueStore* values = store->keyValueStore_.get();
        if (notKept.contains(values))
            continue;
        QString error;
        QString problem;
        values->finishWrites(&error, &problem);
        if (!problem.isEmpty())
            problem = error.isEmpty() || error == problem
                          ? problem
                          : QStringLiteral("%1; no recovery file could be written: %2")
                                .arg(error, problem);
        notKept.insert(values, problem);
    }
    UnsavedAtQuit unsaved;
    const auto addLost = [&unsaved](const QStringList& names, const QString& reason) {
        for (UnsavedAtQuit::Lost& lost : unsaved.lost) {
            if (lost.reason == reason) {
                lost.names.append(names);
                return;
            }
        }
        unsaved.lost.append({names, reason});
    };
    for (SyncStoreBase* store : stores) {
        const bool handedOver = store->keyValueStore_->hasUnwrittenChange(store->keyValueStoreKey_);
        if (!handedOver && !store->owedCopy_)
            continue;
        const QStringList names = store->unwrittenItemNames();
        if (names.isEmpty())
            continue;
        // A change held back for a damaged list's copy never reached the
        // key-value store, so its recovery file does not have it either.
        const QString reason =
            handedOver ? notKept.value(store->keyValueStore_.get())
                       : QStringLiteral("the stored list is unreadable and no copy of it could be "
                                        "made, so it was not written over");
        const QString list = names.join(QStringLiteral(", "));
        if (reason.isEmpty()) {
            platform::output().printErrorLine(
                QStringLiteral("saveItems() %1: not saved at quit: %2; kept for the next start")
                    .arg(store->keyValueStoreKey_, list));
            unsaved.kept.append(names);
        } else {
            platform::output().printErrorLine(
                QStringLiteral("saveItems() %1: not saved at quit: %2; lost: %3")
                    .arg(store->keyValueStoreKey_, list, reason));
            addLost(names, reason);
        }
    }
    return unsaved;
}

void SyncStoreBase::noteNotWritten(const QString& reason) {
    platform::output().printErrorLine(
        QStringLiteral("saveItems() %1: the change is not saved yet: %2; it is kept and "
                       "written with the next save that succeeds")
            .arg(keyValueStoreKey_, reason));
    setSaveFailure(SaveFailure{SaveFailure::Kind::NotWritten, reason});
}

void SyncStoreBase::noteRefused(const QString& reason) {
    platform::output().printErrorLine(QStringLiteral("saveItems() %1: the change is not saved: %2")
                                          .arg(keyValueStoreKey_, reason));
    setSaveFailure(SaveFailure{SaveFailure::Kind::Refused, reason});
}

void SyncStoreBase::setSaveFailure(std::optional<SaveFailure> failure) {
    if (failure == saveFailure_)
        return;
    saveFailure_ = std::move(failure);
    emit saveFailureChanged();
}

void SyncStoreBase::reportFreshIdentifiers(int count) const {
    platform::output().printLine(
        QStringLiteral("loadItems() %1: %2 command(s) had an identifier that an earlier command "
                       "already had and got a fresh one; the list is written back")
            .arg(keyValueStoreKey_, QString::number(count)));
}

void SyncStoreBase::keepAside(const QByteArray& bytes, const QString& problem,
                              const QString& outcome) {
    QString reason = problem;
    if (reason.endsWith(u'.'))
        reason.chop(1); // the line goes on after it
    const QString where =
        QStringLiteral("loadItems() %1: %2; %3; ").arg(keyValueStoreKey_, reason, outcome);
    const QString copy = copyAside(bytes);
    if (copy.isEmpty()) {
        owedCopy_ = bytes;
        platform::output().printErrorLine(
            where + QStringLiteral("no copy of the unreadable list could be made; it is not "
                                   "written over until one is"));
        return;
    }
    owedCopy_.reset();
    platform::output().printLine(where +
                                 QStringLiteral("the unreadable list was kept in %1").arg(copy));
}

bool SyncStoreBase::takeOwedCopy() {
    if (!owedCopy_)
        return true;
    const QString copy = copyAside(*owedCopy_);
    if (copy.isEmpty())
        return false;
    owedCopy_.reset();
    platform::output().printLine(
        QStringLiteral("saveItems() %1: the unreadable list was kept in %2 before it is written "
                       "over")
            .arg(keyValueStoreKey_, copy));
    return true;
}

QString SyncStoreBase::copyAside(const QByteArray& bytes) const {
    const QString folderPath = platform::paths().appDataDirectory();
    if (folderPath.isEmpty())
        return {};
    const QDir folder(folderPath);
    const QString prefix = keyValueStoreKey_ + QStringLiteral(".unreadable-");
    const QString copy = existingCopy(folder, prefix + QStringLiteral("*.json"), bytes);
    if (!copy.isEmpty())
        return copy;
    // Created exclusively: nothing planted at the name is written through.
    return platform::PrivateFile::createTimestamped(folderPath, prefix, QStringLiteral("json"),
                                                    bytes);
}

} // namespace corvane

#include "SyncStoreBase.h"

#include "platform/OutputSink.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "platform/SyncedKeyValueStore.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace corvane {
namespace {

// The changed keys of an external change, when the payload has the expected
// shape: a list of texts (as a QStringList, or a QVariantList of texts only).
std::optional<QStringList> changedKeys(const QVariant& userInfo) {
    if (userInfo.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant keys = userInfo.toMap().value(platform::SyncedKeyValueStore::changedKeysKey());
    if (keys.typeId() == QMetaType::QStringList)
        return keys.toStringList();
    if (keys.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList result;
    for (const QVariant& key : keys.toList()) {
        if (key.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(key.toString());
    }
    return result;
}

// An earlier copy in `folder` that holds exactly `bytes`, else empty.
QString existingCopy(const QDir& folder, const QString& pattern, const QByteArray& bytes) {
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.size() == bytes.size() && file.open(QIODevice::ReadOnly) &&
            file.readAll() == bytes)
            return file.fileName();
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
}

SyncStoreBase::~SyncStoreBase() = default;

void SyncStoreBase::startObservingRemoteChanges() {
    // Direct: the handler runs on whichever thread posts the change and only
    // queues the reload for the main thread.
    connect(keyValueStore_.get(), &platform::SyncedKeyValueStore::didChangeExternally, this,
            &SyncStoreBase::updateFromRemote, Qt::DirectConnection);
}

void SyncStoreBase::updateFromRemote(const QVariant& userInfo) {
    const std::optional<QStringList> keys = changedKeys(userInfo);
    if (!keys || !keys->contains(keyValueStoreKey_))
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

void SyncStoreBase::keepUnreadableText(const QString& text, const QString& problem) const {
    const QString where = QStringLiteral("loadItems() %1: %2; starting with an empty list; ")
                              .arg(keyValueStoreKey_, problem);
    const QString folderPath = platform::paths().appDataDirectory();
    if (folderPath.isEmpty()) {
        platform::output().printLine(
            where + QStringLiteral("no copy of the unreadable list could be made"));
        return;
    }
    const QDir folder(folderPath);
    const QByteArray bytes = text.toUtf8();
    const QString prefix = keyValueStoreKey_ + QStringLiteral(".unreadable-");
    QString copy = existingCopy(folder, prefix + QStringLiteral("*.json"), bytes);
    if (copy.isEmpty()) {
        const QString path = platform::PrivateFile::unusedTimestampedPath(folderPath, prefix,
                                                                          QStringLiteral("json"));
        if (!path.isEmpty() && platform::PrivateFile::write(path, bytes))
            copy = path;
    }
    platform::output().printLine(
        where + (copy.isEmpty() ? QStringLiteral("no copy of the unreadable list could be made")
                                : QStringLiteral("the unreadable list was kept in %1").arg(copy)));
}

} // namespace corvane

#include "JsonFileKeyValueStore.h"

#include "../OutputSink.h"
#include "../Paths.h"
#include "../PrivateFile.h"
#include "../RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

QStringList sortedUnion(QStringList a, const QStringList& b) {
    for (const QString& key : b)
        if (!a.contains(key))
            a.append(key);
    a.sort();
    return a;
}

/// How often one save reads the file again because another writer changed
/// it under its hands before it gives up for now: the changes stay pending
/// and are tried again shortly. All of it runs on the worker.
constexpr int kWriteAttempts = 24;

/// After this many tries that found the file changed between the read and
/// the swap, a save swaps by exchange without that check: what the other
/// writer put there is displaced, not lost, and merged into the next write.
/// A save then gets through however often the other writer writes.
constexpr int kChecksBeforeExchange = 3;

/// Pauses (on the worker) before each new read of a file that may be
/// half-written: about a second in all, most of it for a writer that is slow
/// to finish.
constexpr int kSettlePausesMs[] = {1, 4, 15, 40, 90, 200, 300, 350};

/// A file that does not read whole and changed this recently is taken to be
/// still under another writer's hands (one that stalled half-way, on a
/// loaded machine), not damaged: it is waited for, never moved aside. A
/// writer that moved it aside would lose what that writer is putting there.
constexpr qint64 kStillBeingWrittenMs = 10'000;

bool changedWithin(const QString& path, qint64 ms) {
    const QDateTime changed = QFileInfo(path).lastModified();
    return changed.isValid() && std::abs(changed.msecsTo(QDateTime::currentDateTime())) <= ms;
}

/// Pauses before a save that could not be made is tried again.
constexpr int kFirstRetryMs = 50;
constexpr int kLastRetryMs = 2000;

QString megabytes(qint64 bytes) {
    return QString::number(std::ceil(double(bytes) / (1024 * 1024)), 'f', 0);
}

/// Whether `later` holds a change of `key` made since `earlier` was read:
/// a value other than the one read, that a merge of the two keeps.
bool changedSince(const StampedValues& earlier, const StampedValues& later, const QString& key) {
    const QJsonValue value = later.values.value(key);
    if (value == earlier.values.value(key))
        return false;
    const auto oneKey = [&key](const StampedValues& table) {
        StampedValues one;
        if (const auto found = table.values.constFind(key); found != table.values.constEnd())
            one.values.insert(key, found.value());
        if (const auto found = table.stamps.constFind(key); found != table.stamps.constEnd())
            one.stamps.insert(key, found.value());
        return one;
    };
    StampClock scratch;
    return mergeStamped(oneKey(earlier), oneKey(later), scratch, 0).merged.values.value(key) ==
           value;
}

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The keys `keys` of `table`, values and stamps.
StampedValues onlyKeys(const StampedValues& table, const QStringList& keys) {
    StampedValues part;
    for (const QString& key : keys) {
        if (const auto value = table.values.constFind(key); value != table.values.constEnd())
            part.values.insert(key, value.value());
        if (const auto stamp = table.stamps.constFind(key); stamp != table.stamps.constEnd())
            part.stamps.insert(key, stamp.value());
    }
    return part;
}

/// Whether `file` holds all that `adds` adds: merging it in changes no
/// value of those keys (the keys it lacks are none of its business).
bool holdsAll(const StampedValues& file, const StampedValues& adds) {
    QStringList keys = adds.values.keys() + adds.stamps.keys();
    if (keys.isEmpty())
        return true;
    keys.removeDuplicates();
    StampClock scratch;
    return mergeStamped(onlyKeys(file, keys), adds, scratch, nowSeconds()).changed.isEmpty();
}

/// A writer id that no other store is likely to have.
QString newWriterId() {
    const quint64 id = QRandomGenerator::system()->generate64() & 0xffffffffffffULL;
    return QString::number(id, 16).rightJustified(12, u'0');
}

std::optional<QString> textOf(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QString> JsonFileKeyValueStore::Pending::string() const {
    if (value.isUndefined())
        return text;
    return textOf(value);
}

bool JsonFileKeyValueStore::Snapshot::sameFileAs(const Snapshot& other) const {
    return state == other.state && bytes == other.bytes;
}

JsonFileKeyValueStore::HeldFile::HeldFile(HeldFile&& other) noexcept
    : displaced(std::move(other.displaced))
    , leftover(std::move(other.leftover))
    , lock(std::exchange(other.lock, -1))
    , adds(std::move(other.adds)) {}

JsonFileKeyValueStore::HeldFile&
JsonFileKeyValueStore::HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        if (lock >= 0)
            ::close(lock);
        displaced = std::move(other.displaced);
        leftover = std::move(other.leftover);
        lock = std::exchange(other.lock, -1);
        adds = std::move(other.adds);
    }
    return *this;
}

JsonFileKeyValueStore::HeldFile::~HeldFile() {
    // Let go, not removed: a leftover that the next start merges.
    if (lock >= 0)
        ::close(lock);
}

void JsonFileKeyValueStore::HeldFile::remove() {
    if (displaced)
        displaced->removeDisplaced();
    if (!leftover.isEmpty())
        QFile::remove(leftover);
}

JsonFileKeyValueStore::JsonFileKeyValueStore(QString filePath, std::shared_ptr<OutputSink> output,
                                             Limits limits)
    : filePath_(std::move(filePath))
    , output_(std::move(output))
    , limits_(limits) {
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
    clock_.writer = newWriterId();

    // A folder that saves would refuse (another user's, a link that leads
    // nowhere) is not read either, nor is anything in it merged, moved or
    // removed: the store starts with no values, and its saves say why.
    if (const QString problem = folderProblem(); !problem.isEmpty()) {
        output_->printErrorLine(QStringLiteral("loadSyncedValues() %1: %2; starting with no "
                                               "synced values, and changes are not saved")
                                    .arg(filePath_, problem));
        fileKnown_ = true;
        leftoversMerged_ = true;
    } else {
        // One read at once, so the commands can be shown; a file that does not
        // read whole is waited for on the worker, never here. What it read is
        // let go before the worker starts.
        Snapshot found = readOnce(filePath_);
        if (found.state == Snapshot::State::Read) {
            // Taken as it is: the values are what the file holds, and only
            // the counters are read (no value is hashed on the main thread).
            known_ = std::move(found.table);
            for (auto it = known_.stamps.constBegin(); it != known_.stamps.constEnd(); ++it)
                if (const std::optional<ValueStamp> stamp = ValueStamp::parse(it->toString()))
                    clock_.see(stamp->counter);
            knownBytes_ = std::move(found.bytes);
            fileKnown_ = true;
            publishStored(known_.values.keys());
            // Who wrote it is not known (a run of ours killed just after
            // its write, maybe): a leftover it holds all of waits, as beside
            // a write of ours, until it has stood.
            ownVersion_ = knownBytes_;
            versionSeen_ = knownBytes_;
            versionSeenAt_ = steadyMs();
        } else if (found.state == Snapshot::State::Missing) {
            fileKnown_ = true;
        }
    }

    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { requestSave(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { requestRead(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { requestRead(); });
    watchFile();
    worker_.start([this] { startUpOnWorker(); });
}

JsonFileKeyValueStore::~JsonFileKeyValueStore() {
    retry_.stop();
    worker_.waitForDone();
}

QString JsonFileKeyValueStore::defaultFilePath(const Paths& paths) {
    const QString folder = paths.appDataDirectory();
    const QString base = folder.isEmpty()
                             ? QDir(paths.roots().dataHome).filePath(QStringLiteral("Corvane"))
                             : folder;
    return QDir(base).filePath(QStringLiteral("synced-values.json"));
}

QString JsonFileKeyValueStore::folderProblem() const {
    return Paths::ownDirectoryProblem(QFileInfo(filePath_).absolutePath());
}

QString JsonFileKeyValueStore::recoveryFilePath(const QString& filePath) {
    const QFileInfo info(filePath);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".recovery.json"));
}

// --- What the main thread sees --------------------------------------------

std::optional<QString> JsonFileKeyValueStore::string(const QString& key) const {
    QMutexLocker guard(&lock_);
    const auto pending = pending_.constFind(key);
    if (pending != pending_.constEnd())
        return pending->string();
    const auto text = storedTexts_.constFind(key);
    if (text == storedTexts_.constEnd())
        return std::nullopt;
    return *text;
}

std::optional<QString> JsonFileKeyValueStore::storedString(const QString& key) const {
    QMutexLocker guard(&lock_);
    const auto text = storedTexts_.constFind(key);
    if (text == storedTexts_.constEnd())
        return std::nullopt;
    return *text;
}

std::optional<QByteArray> JsonFileKeyValueStore::valueAsJson(const QString& key) const {
    QJsonValue value;
    {
        QMutexLocker guard(&lock_);
        const auto pending = pending_.constFind(key);
        if (pending != pending_.constEnd())
            value = pending->json();
        else if (stored_.contains(key))
            value = stored_.value(key);
        else
            return std::nullopt;
    }
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool JsonFileKeyValueStore::storedValuesKnown() const {
    QMutexLocker guard(&lock_);
    return fileKnown_;
}

bool JsonFileKeyValueStore::hasUnwrittenChange(const QString& key) const {
    QMutexLocker guard(&lock_);
    return pending_.contains(key);
}

void JsonFileKeyValueStore::post(const QString& key, const QString& value,
                                 const Expected& expected) {
    {
        // The text is kept as it is: made into JSON on the worker, never here.
        QMutexLocker guard(&lock_);
        pending_.insert(key,
                        Pending{value, QJsonValue(QJsonValue::Undefined), expected, ++serial_});
    }
    requestSave();
}

bool JsonFileKeyValueStore::setString(const QString& key, const QString& value, QString* failure) {
    quint64 serial = 0;
    {
        QMutexLocker guard(&lock_);
        serial = serial_ + 1;
    }
    post(key, value, Expected::anything());
    waitForWorker();
    QMutexLocker guard(&lock_);
    const auto pending = pending_.constFind(key);
    if (pending == pending_.constEnd() || pending->serial != serial)
        return true;
    if (failure)
        *failure = lastFailure_;
    return false;
}

void JsonFileKeyValueStore::refresh() {
    requestRead();
    waitForWorker();
}

void JsonFileKeyValueStore::waitForWorker() {
    worker_.waitForDone();
    // What the worker told the main thread arrives now, not on a later turn.
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QStringList JsonFileKeyValueStore::finishWrites(QString* error, QString* notKept) {
    retry_.stop();
    waitForWorker();
    if (anythingUnwritten())
        requestSave(); // once more
    waitForWorker();
    QJsonObject values;
    QJsonObject expected;
    QStringList keys;
    {
        QMutexLocker guard(&lock_);
        for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it) {
            keys.append(it.key());
            values.insert(it.key(), it->json());
            if (!it->expected.any)
                expected.insert(it.key(), it->expected.text ? QJsonValue(*it->expected.text)
                                                            : QJsonValue(QJsonValue::Null));
        }
        if (error)
            *error = lastFailure_;
    }
    keys.sort();
    if (keys.isEmpty())
        return keys;
    const QJsonObject recovery{{QStringLiteral("values"), values},
                               {QStringLiteral("expected"), expected}};
    // Nothing goes into a folder the store may not save in.
    QString problem = folderProblem();
    const QString path = recoveryFilePath(filePath_);
    if (problem.isEmpty() && PrivateFile::write(path, QJsonDocument(recovery).toJson(), &problem)) {
        output_->printErrorLine(
            QStringLiteral("saveSyncedValues() %1: %2 not written at quit (%3); kept in %4 and "
                           "written at the next start")
                .arg(filePath_, keys.join(QStringLiteral(", ")), error ? *error : QString(), path));
    } else {
        output_->printErrorLine(
            QStringLiteral("saveSyncedValues() %1: %2 not written at quit (%3), and no recovery "
                           "file could be written (%4)")
                .arg(filePath_, keys.join(QStringLiteral(", ")), error ? *error : QString(),
                     problem));
        if (notKept)
            *notKept = problem.isEmpty() ? QStringLiteral("the recovery file could not be written")
                                         : problem;
    }
    return keys;
}

bool JsonFileKeyValueStore::anythingUnwritten() const {
    QMutexLocker guard(&lock_);
    return !pending_.isEmpty() || fileBehind_;
}

void JsonFileKeyValueStore::requestSave() {
    if (!saveQueued_.exchange(true))
        worker_.start([this] {
            saveQueued_ = false;
            saveOnWorker();
        });
}

void JsonFileKeyValueStore::requestRead() {
    if (!readQueued_.exchange(true))
        worker_.start([this] {
            readQueued_ = false;
            readOnWorker();
        });
}

void JsonFileKeyValueStore::watchFile() {
    // An atomic replace gives the path a new file, which the watcher drops; the
    // folder is watched too so a file that appears (or re-appears) is seen.
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir())
        watcher_.addPath(folder);
    if (!watcher_.files().contains(filePath_) && QFileInfo::exists(filePath_))
        watcher_.addPath(filePath_);
}

void JsonFileKeyValueStore::onMain(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// --- Merging ----------------------------------------------------------------

JsonFileKeyValueStore::Pending JsonFileKeyValueStore::pendingOf(const QJsonValue& value,
                                                                const Expected& expected,
                                                                quint64 serial) {
    // A text is made once, here on the worker, for the main thread's reads.
    if (value.isString())
        return Pending{value.toString(), QJsonValue(QJsonValue::Undefined), expected, serial};
    return Pending{QString(), value, expected, serial};
}

StampedValues JsonFileKeyValueStore::mergedForWrite(const QHash<QString, Pending>& pending,
                                                    QStringList* conflicted) {
    StampedValues merged = known_;
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        const QJsonValue now = known_.values.value(it.key());
        const QJsonValue value = it->json();
        if (value == now)
            continue; // the file holds it already
        if (!it->expected.any && it->expected.text != textOf(now)) {
            // An owner that changes its list again before it hears that its
            // last change was written binds the new change to the value it
            // bound that one to: what that write put there counts as read.
            const auto own = ownWrites_.constFind(it.key());
            const bool onOwnWrite = own != ownWrites_.constEnd() &&
                                    own->boundTo == it->expected.text && own->wrote == textOf(now);
            if (!onOwnWrite) {
                conflicted->append(it.key());
                continue;
            }
        }
        merged.values.insert(it.key(), value);
        merged.stamps.insert(it.key(), clock_.next(value).text());
    }
    conflicted->sort();
    return merged;
}

QStringList JsonFileKeyValueStore::publishStored(const QStringList& changed) {
    QStringList keys;
    QMutexLocker guard(&lock_);
    stored_ = known_.values;
    for (const QString& key : changed) {
        const auto value = stored_.constFind(key);
        if (value != stored_.constEnd() && value->isString())
            storedTexts_.insert(key, value->toString());
        else
            storedTexts_.remove(key);
        const auto pending = pending_.constFind(key);
        if (pending == pending_.constEnd() || !pending->expected.any)
            keys.append(key);
    }
    return keys;
}

void JsonFileKeyValueStore::takeIn(const Snapshot& found) {
    // Merging the same file again changes nothing: our own write, seen by
    // the watcher, is not merged again.
    if (found.bytes == knownBytes_ && !knownBytes_.isEmpty()) {
        {
            QMutexLocker guard(&lock_);
            fileKnown_ = true;
        }
        releaseHeld(found.bytes, found.table);
        return;
    }
    StampedMerge merge = mergeStamped(known_, found.table, clock_, nowSeconds());
    known_ = std::move(merge.merged);
    knownBytes_ = found.bytes;
    // A value of ours that a rewrite from an older read undid is written
    // again at once, not left for the next change to carry.
    {
        QMutexLocker guard(&lock_);
        fileKnown_ = true;
        fileBehind_ = merge.fileBehind;
    }
    const QStringList keys = publishStored(merge.changed);
    if (!keys.isEmpty())
        onMain([this, keys] { emit didChangeExternally(keys); });
    // A save under way writes it (or leaves it to its retry): one asked for
    // from inside it would run the moment it ends, and a writer that keeps
    // changing the file would keep the worker saving without a pause.
    if (merge.fileBehind && !saving_)
        requestSave();
    if (!leftoversMerged_)
        mergeLeftovers();
    releaseHeld(found.bytes, found.table);
}

// --- The worker -------------------------------------------------------------

void JsonFileKeyValueStore::startUpOnWorker() {
    bool known = false;
    {
        QMutexLocker guard(&lock_);
        known = fileKnown_;
    }
    if (!known) {
        const Snapshot found = readSettled(filePath_);
        if (found.state == Snapshot::State::Read) {
            takeIn(found);
        } else if (found.state == Snapshot::State::Missing) {
            takeIn(Snapshot());
        } else if (found.stillChanging) {
            output_->printLine(QStringLiteral("loadSyncedValues() %1: %2; the file is still being "
                                              "written; its values are taken in once it is whole")
                                   .arg(filePath_, found.problem));
            retryRead();
            return;
        } else if (keepAside(found, QStringLiteral("loadSyncedValues()"),
                             QStringLiteral("starting with no synced values"))) {
            takeIn(Snapshot());
        }
    }
    if (!leftoversMerged_ && known)
        mergeLeftovers();
}

void JsonFileKeyValueStore::retryRead() {
    onMain([this] { QTimer::singleShot(100, this, [this] { requestRead(); }); });
}

void JsonFileKeyValueStore::readOnWorker() {
    if (!folderProblem().isEmpty()) {
        onMain([this] { watchFile(); });
        return;
    }
    const Snapshot found = readSettled(filePath_);
    bool known = false;
    {
        QMutexLocker guard(&lock_);
        known = fileKnown_;
    }
    if (found.state == Snapshot::State::Read)
        takeIn(found);
    else if (found.state == Snapshot::State::Missing && !known)
        takeIn(Snapshot());
    else if (found.state == Snapshot::State::Unreadable && !known)
        retryRead();
    // A file missing for a moment is a replace under way; an unreadable one
    // is dealt with by the next save.
    onMain([this] { watchFile(); });
}

void JsonFileKeyValueStore::mergeLeftovers() {
    leftoversMerged_ = true;
    const QStringList paths = AtomicFile::leftovers(filePath_);
    QStringList keys;
    for (const QString& path : paths)
        mergeLeftover(path, &keys);
    const QString recovery = recoveryFilePath(filePath_);
    if (QFileInfo(recovery).isFile() && !QFileInfo(recovery).isSymLink()) {
        const Snapshot found = readOnce(recovery);
        QStringList taken;
        {
            const QJsonObject& stored = stored_; // the worker's own: read without the lock
            QMutexLocker guard(&lock_);
            const QJsonObject values =
                found.table.values.value(QStringLiteral("values")).toObject();
            const QJsonObject expected =
                found.table.values.value(QStringLiteral("expected")).toObject();
            for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
                if (pending_.contains(it.key()))
                    continue;
                const Expected bound = expected.contains(it.key())
                                           ? Expected::stored(textOf(expected.value(it.key())))
                                           : Expected::anything();
                pending_.insert(it.key(), pendingOf(it.value(), bound, ++serial_));
                taken.append(it.key());
                if (stored.value(it.key()) != it.value())
                    keys = sortedUnion(keys, {it.key()});
            }
        }
        if (!taken.isEmpty()) {
            output_->printLine(
                QStringLiteral("loadSyncedValues() %1: %2 value(s) of an earlier write (%3) are "
                               "taken in: %4")
                    .arg(filePath_, QString::number(taken.size()), recovery,
                         taken.join(QStringLiteral(", "))));
            heldLeftovers_.insert(recovery, taken);
        } else if (found.state == Snapshot::State::Read || found.bytes.isEmpty()) {
            QFile::remove(recovery);
        } else {
            // Unreadable: kept as a copy before it goes.
            const QFileInfo info(filePath_);
            const QString copy = PrivateFile::createTimestamped(
                info.path(), info.completeBaseName() + QStringLiteral(".leftover-"),
                QStringLiteral("json"), found.bytes);
            if (copy.isEmpty()) {
                output_->printErrorLine(
                    QStringLiteral("loadSyncedValues() %1: %2 is unreadable and no copy of it "
                                   "could be made; it is left in place")
                        .arg(filePath_, recovery));
            } else {
                output_->printLine(QStringLiteral("loadSyncedValues() %1: %2 is unreadable; kept "
                                                  "in %3")
                                       .arg(filePath_, recovery, copy));
                QFile::remove(recovery);
            }
        }
    }
    if (!keys.isEmpty())
        onMain([this, keys] { emit didChangeExternally(keys); });
    bool behind = false;
    {
        QMutexLocker guard(&lock_);
        behind = fileBehind_ || !pending_.isEmpty();
    }
    if (behind && !saving_)
        requestSave();
}

bool JsonFileKeyValueStore::mergeLeftover(const QString& path, QStringList* keys) {
    // Held locked from here on, so another writer starting meanwhile leaves
    // it to this one; one it holds already is its.
    HeldFile held;
    held.leftover = path;
    held.lock =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held.lock < 0 || ::flock(held.lock, LOCK_EX | LOCK_NB) != 0) {
        held.leftover.clear();
        return false;
    }
    const Snapshot found = readOnce(path);
    const QFileInfo info(filePath_);
    bool differs = false;
    if (found.state == Snapshot::State::Read) {
        // The keys it speaks of, over what the store knows: a value, stamped
        // or new here, and a stamped removal. A key it lacks is no removal
        // (it is an older version, or another writer's), and a value changed
        // without a stamp over one the store knows cannot be told from an
        // older one: that file is kept as a copy.
        StampedValues over = known_;
        const StampedValues& theirs = found.table;
        for (auto it = theirs.values.constBegin(); it != theirs.values.constEnd(); ++it) {
            const QString& key = it.key();
            const QString text = theirs.stamps.value(key).toString();
            const std::optional<ValueStamp> stamp = ValueStamp::parse(text);
            const bool recorded =
                stamp && !stamp->isRemoval() && stamp->digest == ValueStamp::digestOf(it.value());
            const auto ours = known_.values.constFind(key);
            if (ours != known_.values.constEnd() && ours.value() == it.value())
                continue;
            if (!recorded) {
                if (ours != known_.values.constEnd() || known_.stamps.contains(key)) {
                    differs = true;
                    continue;
                }
                over.stamps.remove(key);
            } else {
                over.stamps.insert(key, text);
            }
            over.values.insert(key, it.value());
        }
        for (auto it = theirs.stamps.constBegin(); it != theirs.stamps.constEnd(); ++it) {
            if (theirs.values.contains(it.key()))
                continue;
            const std::optional<ValueStamp> stamp = ValueStamp::parse(it->toString());
            if (!stamp || !stamp->isRemoval())
                continue;
            over.values.remove(it.key());
            over.stamps.insert(it.key(), it.value());
        }
        StampedMerge merge = mergeStamped(known_, over, clock_, nowSeconds());
        known_ = std::move(merge.merged);
        // Stamped as this store's, so a later file without them (and
        // without stamps) does not drop them.
        for (const QString& key : std::as_const(merge.changed)) {
            const auto value = known_.values.constFind(key);
            if (value != known_.values.constEnd() && !known_.stamps.contains(key))
                known_.stamps.insert(key, clock_.next(value.value()).text());
        }
        held.adds = onlyKeys(known_, merge.changed);
        if (!merge.changed.isEmpty()) {
            {
                QMutexLocker guard(&lock_);
                fileBehind_ = true;
            }
            *keys = sortedUnion(*keys, publishStored(merge.changed));
            output_->printLine(
                QStringLiteral("loadSyncedValues() %1: %2 value(s) of an earlier write (%3) are "
                               "taken in: %4")
                    .arg(filePath_, QString::number(merge.changed.size()), path,
                         merge.changed.join(QStringLiteral(", "))));
        }
    } else {
        differs = !found.bytes.isEmpty();
    }
    // What cannot be merged key by key is kept as a copy.
    if (differs) {
        const QString copy = PrivateFile::createTimestamped(
            info.path(), info.completeBaseName() + QStringLiteral(".leftover-"),
            QStringLiteral("json"), found.bytes);
        if (copy.isEmpty()) {
            output_->printErrorLine(
                QStringLiteral("loadSyncedValues() %1: %2 holds values that differ from the "
                               "file's and no copy of it could be made; it is left in place")
                    .arg(filePath_, path));
            held.leftover.clear();
            return false;
        }
        output_->printLine(QStringLiteral("loadSyncedValues() %1: %2 holds values that differ "
                                          "from the file's; kept in %3")
                               .arg(filePath_, path, copy));
    }
    if (found.state != Snapshot::State::Read) {
        held.remove();
        held.leftover.clear();
        return true;
    }
    held_.push_back(std::move(held));
    return true;
}

void JsonFileKeyValueStore::removeMergedLeftovers() {
    QMutexLocker guard(&lock_);
    for (auto it = heldLeftovers_.begin(); it != heldLeftovers_.end();) {
        const bool merged = std::none_of(
            it->begin(), it->end(), [&](const QString& key) { return pending_.contains(key); });
        if (merged) {
            QFile::remove(it.key());
            it = heldLeftovers_.erase(it);
        } else {
            ++it;
        }
    }
}

void JsonFileKeyValueStore::releaseHeld(const QByteArray& bytes, const StampedValues& table) {
    if (held_.empty())
        return;
    const qint64 now = steadyMs();
    if (bytes != versionSeen_) {
        versionSeen_ = bytes;
        versionSeenAt_ = now;
    }
    // Another writer's version that holds them was made from a read that
    // held them: its later writes hold them too. A version of ours may still
    // be written over by a writer that read the file before it; once it has
    // stood a while, no writer that is not stalled is left to.
    const bool lasts = bytes != ownVersion_ || now - versionSeenAt_ >= kSettledMs;
    if (lasts) {
        for (auto it = held_.begin(); it != held_.end();) {
            if (holdsAll(table, it->adds)) {
                it->remove();
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!held_.empty() && !heldCheckQueued_.exchange(true))
        onMain([this] {
            QTimer::singleShot(kSettledMs + 100, this, [this] {
                heldCheckQueued_ = false;
                requestRead();
            });
        });
}

void JsonFileKeyValueStore::saveOnWorker() {
    {
        QMutexLocker guard(&lock_);
        if (pending_.isEmpty() && !fileBehind_)
            return;
    }
    QString error;
    QStringList writtenKeys;
    bool busy = false;
    saving_ = true;
    const bool saved = save(&error, &writtenKeys, &busy);
    saving_ = false;
    QStringList unwritten;
    {
        QMutexLocker guard(&lock_);
        lastFailure_ = saved ? QString() : error;
        if (!saved)
            for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it)
                unwritten.append(it.key());
    }
    unwritten.sort();
    if (!saved) {
        output_->printErrorLine(QStringLiteral("saveSyncedValues() %1: %2").arg(filePath_, error));
        if (!unwritten.isEmpty())
            onMain([this, unwritten, error] { emit notWritten(unwritten, error); });
        if (busy || retryable_)
            onMain([this] {
                retryDelayMs_ = std::clamp(retryDelayMs_ * 2, kFirstRetryMs, kLastRetryMs);
                retry_.start(retryDelayMs_);
            });
    } else {
        onMain([this] { retryDelayMs_ = 0; });
    }
    if (!writtenKeys.isEmpty())
        onMain([this, writtenKeys] { emit written(writtenKeys); });
    onMain([this] { watchFile(); });
}

bool JsonFileKeyValueStore::save(QString* error, QStringList* writtenKeys, bool* busy) {
    retryable_ = false;
    if (!Paths::ensurePrivateDirectory(QFileInfo(filePath_).absolutePath(), error))
        return false;
    int changedUnderUs = 0;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Plan plan;
        switch (readAndMerge(&plan, error)) {
        case PlanState::Busy:
            *busy = true;
            return false;
        case PlanState::Failed:
            return false;
        case PlanState::NothingToWrite:
            noteKept(plan, writtenKeys);
            return true;
        case PlanState::Ready:
            break;
        }
        switch (swapAndReconcile(plan, error, changedUnderUs >= kChecksBeforeExchange)) {
        case SwapState::Kept:
            noteKept(plan, writtenKeys);
            return true;
        case SwapState::FileChanged:
            ++changedUnderUs;
            continue;
        case SwapState::Displaced:
            continue;
        case SwapState::Failed:
            return false;
        }
    }
    // What displaced files changed stays known (and on disk in them) and
    // the pending changes stay pending: all are written by the next try.
    retryable_ = true;
    *error = QStringLiteral("the file kept changing while it was written; the values are kept in "
                            "memory and written shortly");
    return false;
}

void JsonFileKeyValueStore::noteKept(const Plan& plan, QStringList* writtenKeys) {
    {
        QMutexLocker guard(&lock_);
        for (auto it = plan.serials.constBegin(); it != plan.serials.constEnd(); ++it) {
            const auto pending = pending_.constFind(it.key());
            if (pending == pending_.constEnd() || pending->serial != it.value())
                continue;
            pending_.erase(pending);
            writtenKeys->append(it.key());
        }
        fileBehind_ = false;
    }
    if (plan.wrote) {
        known_ = plan.table;
        knownBytes_ = plan.bytes;
    }
    for (auto it = plan.boundTo.constBegin(); it != plan.boundTo.constEnd(); ++it)
        ownWrites_.insert(it.key(),
                          OwnWrite{it.value(), textOf(plan.table.values.value(it.key()))});
    publishStored(plan.serials.keys()); // ours: nothing to tell
    writtenKeys->sort();
    if (plan.wrote)
        releaseHeld(plan.bytes, plan.table);
    removeMergedLeftovers();
}

JsonFileKeyValueStore::PlanState JsonFileKeyValueStore::readAndMerge(Plan* plan, QString* error) {
    Snapshot found = readSettled(filePath_);
    for (int moved = 0; found.state == Snapshot::State::Unreadable; ++moved) {
        if (found.stillChanging) {
            *error = QStringLiteral("another program is still writing the file (%1); the values "
                                    "are kept in memory and written once it is whole")
                         .arg(found.problem);
            return PlanState::Busy;
        }
        if (moved == 3 || !keepAside(found, QStringLiteral("saveSyncedValues()"),
                                     QStringLiteral("writing the values this program knows"))) {
            *error = QStringLiteral("the file is unreadable and no copy of it could be made, so "
                                    "it is not written over; the values are kept in memory until "
                                    "a copy can be made");
            return PlanState::Failed;
        }
        found = readSettled(filePath_);
    }
    // Another device may have written since we last looked: its newer
    // values are merged in. A file that went missing is a replace under way
    // or a removal; the values known are written back.
    if (found.state == Snapshot::State::Read)
        takeIn(found);
    const qint64 now = nowSeconds();
    if (now - lastSweep_ >= 60 * 60) {
        known_.stamps = withoutExpiredRemovals(known_.stamps, now);
        lastSweep_ = now;
    }
    QStringList conflicted;
    QStringList newConflicts;
    QHash<QString, Pending> pending;
    {
        // A copy of its own, made while the main thread cannot change the
        // table: read outside the lock, a shared one would be read while
        // the main thread writes it.
        QMutexLocker guard(&lock_);
        pending = pending_;
        pending.detach();
    }
    plan->table = mergedForWrite(pending, &conflicted);
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        if (conflicted.contains(it.key())) {
            if (reportedConflicts_.value(it.key()) != it->serial)
                newConflicts.append(it.key());
            reportedConflicts_.insert(it.key(), it->serial);
        } else {
            plan->serials.insert(it.key(), it->serial);
            if (!it->expected.any)
                plan->boundTo.insert(it.key(), it->expected.text);
        }
    }
    if (!newConflicts.isEmpty())
        onMain([this, newConflicts] { emit didChangeExternally(newConflicts); });
    plan->found = std::move(found);
    // Stamps alone that the file lacks (of changes it holds already) wait
    // for the next write of a value.
    if (plan->found.state == Snapshot::State::Read &&
        plan->table.values == plan->found.table.values)
        return PlanState::NothingToWrite;
    plan->bytes = QJsonDocument(plan->table.toFile()).toJson(QJsonDocument::Indented);
    if (plan->bytes.size() > limits_.largestFile) {
        *error = QStringLiteral("the synced values would take %1 MB, more than the %2 MB this "
                                "program reads back")
                     .arg(megabytes(plan->bytes.size()), megabytes(limits_.largestFile));
        return PlanState::Failed;
    }
    plan->wrote = true;
    return PlanState::Ready;
}

JsonFileKeyValueStore::SwapState
JsonFileKeyValueStore::swapAndReconcile(const Plan& plan, QString* error, bool noCheck) {
    std::optional<AtomicFile::Replacement> replacement =
        AtomicFile::Replacement::prepare(filePath_, plan.bytes, AtomicFile::Access::Private, error);
    if (!replacement)
        return SwapState::Failed;
    // The new version is on disk already: nothing waits between this last
    // check and the swap. Without the check, only an exchange will do: it
    // keeps the file it takes out of place.
    if (!noCheck && !stillHolds(plan.found))
        return SwapState::FileChanged;
    const bool fileExists = plan.found.state != Snapshot::State::Missing;
    const auto overwrite = noCheck ? AtomicFile::Replacement::Overwrite::Never
                                   : AtomicFile::Replacement::Overwrite::WhereNoExchange;
    switch (replacement->swapIn(fileExists, error, overwrite)) {
    case AtomicFile::Replacement::Swap::Failed:
        return SwapState::Failed;
    case AtomicFile::Replacement::Swap::Raced:
        return SwapState::FileChanged;
    case AtomicFile::Replacement::Swap::Done:
        break;
    }
    if (!replacement->keep(error))
        return SwapState::Failed;
    ownVersion_ = plan.bytes;
    const QString displacedPath = replacement->displacedPath();
    if (displacedPath.isEmpty())
        return SwapState::Kept;
    // Another writer may have replaced or rewritten the file between the
    // check and the swap: its file is the one swapped out, and what it
    // changed is merged into the next write.
    const Snapshot displaced = readSettled(displacedPath);
    if (displaced.sameFileAs(plan.found)) {
        replacement->removeDisplaced();
        return SwapState::Kept;
    }
    if (displaced.state != Snapshot::State::Read) {
        const QFileInfo info(filePath_);
        const QString copy =
            displaced.bytes.isEmpty()
                ? QString()
                : PrivateFile::createTimestamped(
                      info.path(), info.completeBaseName() + QStringLiteral(".broken-"),
                      QStringLiteral("json"), displaced.bytes);
        output_->printLine(QStringLiteral("saveSyncedValues() %1: another writer's file was "
                                          "replaced while unreadable (%2); %3")
                               .arg(filePath_, displaced.problem,
                                    copy.isEmpty() ? QStringLiteral("it held nothing to keep")
                                                   : QStringLiteral("kept in %1").arg(copy)));
        if (!copy.isEmpty() || displaced.bytes.isEmpty())
            replacement->removeDisplaced();
        return SwapState::Kept;
    }
    // The file holds this plan now. The displaced file was made without our
    // write: a change of ours in this plan that it holds otherwise came
    // later, unless it was bound to the value it replaced. Such a change
    // meets theirs as the stored value, and its owner merges the two.
    known_ = plan.table;
    knownBytes_ = plan.bytes;
    StampedValues theirs = displaced.table;
    {
        QMutexLocker guard(&lock_);
        for (auto it = plan.serials.constBegin(); it != plan.serials.constEnd(); ++it) {
            const auto pending = pending_.constFind(it.key());
            if (pending == pending_.constEnd() || pending->serial != it.value())
                continue;
            const QString& key = it.key();
            if (pending->expected.any) {
                theirs.values.insert(key, plan.table.values.value(key));
                theirs.stamps.insert(key, plan.table.stamps.value(key));
                continue;
            }
            const QJsonValue value = displaced.table.values.value(key);
            if (!changedSince(plan.found.table, displaced.table, key)) {
                // Left as we read it, or put back from an older read.
                theirs.values.insert(key, plan.table.values.value(key));
                theirs.stamps.insert(key, plan.table.stamps.value(key));
                continue;
            }
            const ValueStamp later =
                value.isUndefined()
                    ? ValueStamp{clock_.counter + 1, clock_.writer, {}, nowSeconds()}
                    : clock_.next(value);
            clock_.see(later.counter);
            theirs.stamps.insert(key, later.text());
        }
    }
    publishStored(plan.serials.keys()); // ours: nothing to tell
    StampedMerge merge = mergeStamped(known_, theirs, clock_, nowSeconds());
    known_ = std::move(merge.merged);
    // What the displaced file adds, this store writes: stamped, so that a
    // later file without it (and without stamps) does not drop it.
    for (const QString& key : std::as_const(merge.changed)) {
        const auto value = known_.values.constFind(key);
        if (value != known_.values.constEnd() && !known_.stamps.contains(key))
            known_.stamps.insert(key, clock_.next(value.value()).text());
    }
    const bool behind = known_.values != plan.table.values;
    {
        QMutexLocker guard(&lock_);
        fileBehind_ = behind;
    }
    const QStringList keys = publishStored(merge.changed);
    // What it adds stays on disk in it until the file holds that in a
    // version that lasts (see `releaseHeld`).
    HeldFile held;
    held.adds = onlyKeys(known_, merge.changed);
    held.displaced = std::move(replacement);
    if (merge.changed.isEmpty())
        held.remove();
    else
        held_.push_back(std::move(held));
    if (!keys.isEmpty())
        onMain([this, keys] { emit didChangeExternally(keys); });
    return behind ? SwapState::Displaced : SwapState::Kept;
}

bool JsonFileKeyValueStore::keepAside(const Snapshot& broken, const QString& when,
                                      const QString& outcome) {
    // Only the very file found unreadable is moved: one that another writer
    // has put in its place since is read again by the caller.
    if (!readOnce(filePath_).sameFileAs(broken))
        return true;
    const QString backup = PrivateFile::moveAside(filePath_, QStringLiteral("json"));
    if (!backup.isEmpty()) {
        unkeptBrokenFile_.reset();
        output_->printLine(QStringLiteral("%1 %2: %3; moved to %4; %5")
                               .arg(when, filePath_, broken.problem, backup, outcome));
        return true;
    }
    // Said once per broken file; the writes held meanwhile say it each time.
    if (!unkeptBrokenFile_ || !unkeptBrokenFile_->sameFileAs(broken))
        output_->printErrorLine(QStringLiteral("%1 %2: %3; no backup could be made; %4")
                                    .arg(when, filePath_, broken.problem, outcome));
    unkeptBrokenFile_ = broken;
    return false;
}

// --- Reading ----------------------------------------------------------------

JsonFileKeyValueStore::Snapshot JsonFileKeyValueStore::readOnce(const QString& path) const {
    // Anything that is no regular file, or a file far larger than any list of
    // values, counts as unreadable: moved aside like a damaged one.
    Snapshot found;
    RegularFile::Contents file = RegularFile::read(path, limits_.largestFile);
    switch (file.outcome) {
    case RegularFile::Contents::Outcome::Missing:
        return found;
    case RegularFile::Contents::Outcome::Refused:
    case RegularFile::Contents::Outcome::Failed:
        found.state = Snapshot::State::Unreadable;
        found.problem = file.problem;
        found.mayBeHalfWritten = file.outcome == RegularFile::Contents::Outcome::Failed;
        return found;
    case RegularFile::Contents::Outcome::Read:
        break;
    }
    found.bytes = std::move(file.bytes);
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(found.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        found.state = Snapshot::State::Unreadable;
        found.problem = parseError.errorString();
        found.mayBeHalfWritten = true;
    } else if (!document.isObject()) {
        found.state = Snapshot::State::Unreadable;
        found.problem = QStringLiteral("the file holds no JSON object");
    } else {
        found.state = Snapshot::State::Read;
        // The document let go first, so that taking the stamps out of the
        // object copies nothing.
        QJsonObject object = document.object();
        document = QJsonDocument();
        found.table = StampedValues::fromFile(std::move(object));
    }
    return found;
}

bool JsonFileKeyValueStore::stillHolds(const Snapshot& found) const {
    // Bytes only, no parsing: this is the moment just before a swap.
    const RegularFile::Contents file = RegularFile::read(filePath_, limits_.largestFile);
    if (found.state == Snapshot::State::Missing)
        return file.outcome == RegularFile::Contents::Outcome::Missing;
    return file.isRead() && file.bytes == found.bytes;
}

JsonFileKeyValueStore::Snapshot JsonFileKeyValueStore::readSettled(const QString& path) const {
    // On the worker only: the pauses never hold the main thread.
    Snapshot found = readOnce(path);
    if (!limits_.waitForOtherWriters)
        return found;
    for (const int pause : kSettlePausesMs) {
        if (found.state != Snapshot::State::Unreadable || !found.mayBeHalfWritten)
            return found;
        // A broken file already waited for is not waited for again.
        if (unkeptBrokenFile_ && found.sameFileAs(*unkeptBrokenFile_))
            return found;
        QThread::msleep(pause);
        Snapshot again = readOnce(path);
        again.stillChanging =
            again.state == Snapshot::State::Unreadable && again.bytes != found.bytes;
        found = std::move(again);
    }
    if (found.state == Snapshot::State::Unreadable && found.mayBeHalfWritten &&
        changedWithin(path, kStillBeingWrittenMs))
        found.stillChanging = true;
    return found;
}

} // namespace corvane::platform::linux_impl

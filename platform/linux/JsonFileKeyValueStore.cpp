#include "JsonFileKeyValueStore.h"

#include "../AtomicFile.h"
#include "../OutputSink.h"
#include "../Paths.h"
#include "../PrivateFile.h"
#include "../RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <cmath>

namespace corvane::platform::linux_impl {
namespace {

QStringList changedKeys(const QJsonObject& before, const QJsonObject& after) {
    QSet<QString> keys;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            keys.insert(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            keys.insert(it.key());
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted;
}

/// How often a write reads the file again when another writer keeps
/// changing it under its hands before it gives up: the save then fails, its
/// values stay in memory and the next save writes them. Bounded low, as each
/// try reads and writes the whole file on the main thread.
constexpr int kWriteAttempts = 12;

/// How often a write reads the file again because it changed between the
/// read and the swap, before it swaps regardless.
constexpr int kChecksBeforeSwap = 3;

/// Pauses before each new read of a file that may be half-written: about a
/// second in all, most of it for a writer that is slow to finish.
constexpr int kSettlePausesMs[] = {1, 4, 15, 40, 90, 200, 300, 350};

/// Pauses before each new look at a file the watcher found unreadable.
constexpr int kLookAgainPauseMs = 25;
constexpr int kLookAgainTimes = 8;

QString megabytes(qint64 bytes) {
    return QString::number(std::ceil(double(bytes) / (1024 * 1024)), 'f', 0);
}

} // namespace

bool JsonFileKeyValueStore::Snapshot::sameFileAs(const Snapshot& other) const {
    return state == other.state && bytes == other.bytes;
}

JsonFileKeyValueStore::JsonFileKeyValueStore(QString filePath, std::shared_ptr<OutputSink> output,
                                             Limits limits)
    : filePath_(std::move(filePath))
    , output_(std::move(output))
    , limits_(limits) {
    AtomicFile::removeLeftovers(filePath_);

    // At start-up the commands cannot be shown before they are read: a file
    // that may be half-written is waited for here, for about a second at
    // most, and only when it does not read at once.
    const Snapshot found = readSettled(filePath_);
    if (found.state == Snapshot::State::Read)
        values_ = onDisk_ = found.values;
    else if (found.state == Snapshot::State::Unreadable && found.stillChanging)
        output_->printLine(QStringLiteral("loadSyncedValues() %1: %2; the file is still being "
                                          "written; its values are taken in once it is whole")
                               .arg(filePath_, found.problem));
    else if (found.state == Snapshot::State::Unreadable)
        keepAside(found, QStringLiteral("loadSyncedValues()"),
                  QStringLiteral("starting with no synced values"));

    lookAgain_.setSingleShot(true);
    connect(&lookAgain_, &QTimer::timeout, this, [this] { takeInOutsideChanges(); });
    auto onFileEvent = [this] {
        looksAgain_ = 0;
        takeInOutsideChanges();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, onFileEvent);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, onFileEvent);
    watchFile();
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

QString JsonFileKeyValueStore::defaultFilePath(const Paths& paths) {
    const QString folder = paths.appDataDirectory();
    const QString base = folder.isEmpty()
                             ? QDir(paths.roots().dataHome).filePath(QStringLiteral("Corvane"))
                             : folder;
    return QDir(base).filePath(QStringLiteral("synced-values.json"));
}

std::optional<QString> JsonFileKeyValueStore::string(const QString& key) const {
    QMutexLocker guard(&lock_);
    const QJsonValue value = values_.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> JsonFileKeyValueStore::valueAsJson(const QString& key) const {
    QMutexLocker guard(&lock_);
    if (!values_.contains(key))
        return std::nullopt;
    const QByteArray array =
        QJsonDocument(QJsonArray{values_.value(key)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool JsonFileKeyValueStore::setString(const QString& key, const QString& value, QString* failure) {
    {
        QMutexLocker guard(&lock_);
        values_.insert(key, value);
        unsavedKeys_.insert(key);
    }
    QString error;
    const bool saved = save(&error);
    if (!saved) {
        output_->printErrorLine(QStringLiteral("saveSyncedValues() %1: %2").arg(filePath_, error));
        if (failure)
            *failure = error;
    }
    watchFile();
    return saved;
}

bool JsonFileKeyValueStore::save(QString* error) {
    if (!Paths::ensurePrivateDirectory(QFileInfo(filePath_).absolutePath(), error))
        return false;
    Snapshot found = readSettled(filePath_);
    int changedBeforeSwap = 0;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        if (found.state == Snapshot::State::Unreadable && found.stillChanging) {
            *error = QStringLiteral("another program is still writing the file (%1); the "
                                    "values are kept in memory and written with the next change")
                         .arg(found.problem);
            return false;
        }
        if (found.state == Snapshot::State::Unreadable) {
            if (!keepAside(found, QStringLiteral("saveSyncedValues()"),
                           QStringLiteral("writing the values this program knows"))) {
                *error = QStringLiteral("the file is unreadable and no copy of it could be made, "
                                        "so it is not written over; the values are kept in "
                                        "memory until a copy can be made");
                return false;
            }
            found = readSettled(filePath_);
            continue;
        }
        // Another device may have written since we last looked: what the
        // file holds now is what this write keeps.
        if (found.state == Snapshot::State::Read)
            takeIn(found.values);

        QJsonObject values;
        {
            QMutexLocker guard(&lock_);
            values = values_;
        }
        const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Indented);
        if (bytes.size() > limits_.largestFile) {
            *error = QStringLiteral("the synced values would take %1 MB, more than the %2 MB "
                                    "this program reads back")
                         .arg(megabytes(bytes.size()), megabytes(limits_.largestFile));
            return false;
        }
        // The first try is on disk before it is swapped in; a try after a race
        // with another writer is synced only once it stays, or a writer that
        // changes the file every few milliseconds would win every race.
        const auto sync = attempt == 0 ? AtomicFile::Replacement::Sync::BeforeSwap
                                       : AtomicFile::Replacement::Sync::OnKeep;
        std::optional<AtomicFile::Replacement> replacement = AtomicFile::Replacement::prepare(
            filePath_, bytes, AtomicFile::Access::Private, error, sync);
        if (!replacement)
            return false;
        // Still the file that was read? Otherwise take in what it is now. A
        // writer that changes the file faster than this can check is not
        // waited for again and again: the swap below keeps what it wrote.
        if (!stillHolds(found) && ++changedBeforeSwap <= kChecksBeforeSwap) {
            found = readSettled(filePath_);
            continue;
        }
        const auto swap = replacement->swapIn(found.state == Snapshot::State::Read, error);
        if (swap == AtomicFile::Replacement::Swap::Failed)
            return false;
        if (swap == AtomicFile::Replacement::Swap::Raced) {
            found = readSettled(filePath_);
            continue;
        }
        onDisk_ = values;

        // Another writer may have replaced or rewritten the file between the
        // check and the swap: its file is the one swapped out. What it changed
        // from the file we read is taken in, and when that is anything we do
        // not have, written again over ours, which is in place now.
        const QString displacedPath = replacement->displacedPath();
        const Snapshot displaced = displacedPath.isEmpty() ? found : readSettled(displacedPath);
        bool complete = displaced.sameFileAs(found);
        if (!complete && displaced.state == Snapshot::State::Read) {
            takeIn(displaced.values, &found.values);
            QMutexLocker guard(&lock_);
            complete = values_ == values;
        } else if (!complete) {
            if (displaced.state == Snapshot::State::Unreadable)
                keepDisplacedAside(displacedPath, displaced.problem);
            complete = true;
        }
        if (complete) {
            if (!replacement->keep(error)) {
                onDisk_ = found.values; // the old file is back
                return false;
            }
            QMutexLocker guard(&lock_);
            unsavedKeys_.clear();
            return true;
        }
        found = Snapshot();
        found.state = Snapshot::State::Read;
        found.bytes = bytes;
        found.values = values;
    }
    *error = QStringLiteral("the file kept changing while it was written");
    return false;
}

void JsonFileKeyValueStore::keepDisplacedAside(const QString& displacedPath,
                                               const QString& problem) {
    const QFileInfo info(filePath_);
    const QString backup = PrivateFile::unusedTimestampedPath(
        info.path(), info.completeBaseName() + QStringLiteral(".broken-"), QStringLiteral("json"));
    const bool kept = !backup.isEmpty() && QFile::rename(displacedPath, backup);
    output_->printLine(QStringLiteral("saveSyncedValues() %1: another writer's file was replaced "
                                      "while unreadable (%2); %3")
                           .arg(filePath_, problem,
                                kept ? QStringLiteral("moved to %1").arg(backup)
                                     : QStringLiteral("no backup could be made")));
}

void JsonFileKeyValueStore::refresh() {
    takeInOutsideChanges();
}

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
    const QJsonDocument document = QJsonDocument::fromJson(found.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        found.state = Snapshot::State::Unreadable;
        found.problem = parseError.errorString();
        found.mayBeHalfWritten = true;
    } else if (!document.isObject()) {
        found.state = Snapshot::State::Unreadable;
        found.problem = QStringLiteral("the file holds no JSON object");
    } else {
        found.state = Snapshot::State::Read;
        found.values = document.object();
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
    return found;
}

void JsonFileKeyValueStore::takeIn(const QJsonObject& current, const QJsonObject* base) {
    // Only what changed in the file since `base` is taken: a key this store
    // changed and has not written yet keeps our value, whatever the file says.
    const QJsonObject since = base ? *base : onDisk_;
    if (!base)
        onDisk_ = current;
    QStringList keys;
    {
        QMutexLocker guard(&lock_);
        QJsonObject values = values_;
        auto takeKey = [&](const QString& key) {
            if (unsavedKeys_.contains(key)) // ours are newer
                return;
            const QJsonValue now = current.value(key);
            if (now == since.value(key)) // not changed from outside
                return;
            if (now.isUndefined())
                values.remove(key);
            else
                values.insert(key, now);
        };
        for (auto it = current.begin(); it != current.end(); ++it)
            takeKey(it.key());
        for (auto it = since.begin(); it != since.end(); ++it)
            if (!current.contains(it.key()))
                takeKey(it.key());
        keys = changedKeys(values_, values);
        if (keys.isEmpty())
            return;
        values_ = values;
    }
    emit didChangeExternally(keys);
}

void JsonFileKeyValueStore::takeInOutsideChanges() {
    watchFile();
    const Snapshot found = readOnce(filePath_);
    if (found.state == Snapshot::State::Read) {
        lookAgain_.stop();
        takeIn(found.values);
        return;
    }
    // Missing or half-written in the middle of another writer's save: its
    // next change is seen by the watcher; a half-written file is looked at
    // again shortly too, in case that change is missed.
    if (found.mayBeHalfWritten && looksAgain_ < kLookAgainTimes) {
        ++looksAgain_;
        lookAgain_.start(std::chrono::milliseconds(kLookAgainPauseMs * looksAgain_));
    }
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

} // namespace corvane::platform::linux_impl

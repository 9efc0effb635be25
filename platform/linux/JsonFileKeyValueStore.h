#pragma once

#include "../SyncedKeyValueStore.h"

#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>

namespace corvane::platform {
class OutputSink;
class Paths;
} // namespace corvane::platform

namespace corvane::platform::linux_impl {

/// The synced key-value store of a Linux desktop: one JSON object in a file of
/// the application's private data folder, which a sync tool (or a second copy
/// of the program) may share between machines.
///
/// Every write replaces the file atomically (mode 0600) with what the file
/// holds now plus the keys set here, so a write never undoes another key's
/// outside change; for the same key the last whole write wins. The file is
/// read again just before it is replaced and swapped out in one step, and
/// when another writer got in between, its file is merged and the write made
/// again. The file is watched; when it changes from outside, the values are
/// re-read and `didChangeExternally` names the keys whose values differ from
/// what this store last knew (added, changed or removed). Our own writes post
/// nothing.
///
/// A file that does not read as a JSON object may be half-written by another
/// writer: it is read again a few times over about a second before it counts
/// as broken, and not while its bytes keep changing. A missing or unreadable file seen while
/// watching is taken as a transient state of the sync tool and looked at again shortly. A file that
/// stays unreadable at start-up, or when a write is about to replace it, is
/// moved aside to a timestamped copy next to it (one printed line); while no
/// copy of it can be made, writes are held in memory and fail, so no write of
/// ours destroys it. Temporary files of writes cut short are removed at start.
///
/// Lives on the main thread; `string` is safe from any thread.
class JsonFileKeyValueStore final : public SyncedKeyValueStore {
    Q_OBJECT
public:
    /// A larger file is no values of ours: it is read as unreadable, and a
    /// write that would make one is refused.
    static constexpr qint64 kLargestFile = 64 * 1024 * 1024;

    /// What tests and fuzzing change; the program keeps the defaults.
    struct Limits {
        /// The largest file read, and written.
        qint64 largestFile = kLargestFile;
        /// Whether an unreadable file is read again for about a second, in
        /// case another writer is half-way through it.
        bool waitForOtherWriters = true;
    };

    /// Loads `filePath` (when it exists) and starts watching it. Problems are
    /// printed to `output`.
    JsonFileKeyValueStore(QString filePath, std::shared_ptr<OutputSink> output)
        : JsonFileKeyValueStore(std::move(filePath), std::move(output), Limits()) {}
    JsonFileKeyValueStore(QString filePath, std::shared_ptr<OutputSink> output, Limits limits);

    /// "synced-values.json" in the application's private data folder.
    static QString defaultFilePath(const Paths& paths);

    QString filePath() const { return filePath_; }

    std::optional<QString> string(const QString& key) const override;
    std::optional<QByteArray> valueAsJson(const QString& key) const override;
    bool setString(const QString& key, const QString& value, QString* error = nullptr) override;
    /// Re-reads the file now instead of waiting for the watcher.
    void refresh() override;

private:
    /// What a file held when it was read.
    struct Snapshot {
        enum class State { Read, Missing, Unreadable } state = State::Missing;
        QByteArray bytes; // as read (when it could be)
        QJsonObject values;
        QString problem; // why it is unreadable
        /// Whether reading it again may give something else: a file that is no
        /// JSON object may be between the halves of another writer's rewrite.
        bool mayBeHalfWritten = false;
        /// Unreadable, and its bytes changed while it was waited for: another
        /// writer is still at work on it, so it is not (yet) a broken file.
        bool stillChanging = false;
        /// The same outcome and the same bytes.
        bool sameFileAs(const Snapshot& other) const;
    };

    Snapshot readOnce(const QString& path) const;
    /// Whether the file still holds what `found` read.
    bool stillHolds(const Snapshot& found) const;
    /// `readOnce`, and while the file may be half-written, again a few times
    /// over about a second.
    Snapshot readSettled(const QString& path) const;
    /// Takes in what `current` changed from `base`, keeping the keys set here
    /// that are not yet on disk, and posts the keys whose values changed.
    /// Without `base`, `current` is what the file holds now and is compared
    /// with what it held when we last looked.
    void takeIn(const QJsonObject& current, const QJsonObject* base = nullptr);
    /// Writes the values with the file's current ones merged in.
    bool save(QString* error);
    /// Moves the unreadable file aside and prints one line; `when` names the
    /// moment ("loadSyncedValues()", "saveSyncedValues()"). False when no copy
    /// could be made: the file must then not be written over.
    bool keepAside(const Snapshot& broken, const QString& when, const QString& outcome);
    /// Keeps a half-written file of another writer that a swap took out of
    /// place, under a timestamped name.
    void keepDisplacedAside(const QString& displacedPath, const QString& problem);
    void takeInOutsideChanges();
    void watchFile();

    QString filePath_;
    std::shared_ptr<OutputSink> output_;
    Limits limits_;
    QFileSystemWatcher watcher_;
    QTimer lookAgain_;   // re-reads a file the watcher found unreadable
    int looksAgain_ = 0; // how many times it did since the file was last read
    // An unreadable file that could not be moved aside: held until a copy can
    // be made, and not waited on again while it stays the same.
    std::optional<Snapshot> unkeptBrokenFile_;
    mutable QMutex lock_;
    QJsonObject values_; // the values as this store knows them (under lock_)
    QJsonObject onDisk_; // what the file held when we last read or wrote it
    // Keys set here whose write has not reached the file (it failed, or is
    // under way): the file's values for them must not replace ours when it is
    // read again; the next write carries them (under lock_).
    QSet<QString> unsavedKeys_;
};

} // namespace corvane::platform::linux_impl

#pragma once

#include "../AtomicFile.h"
#include "../SyncedKeyValueStore.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::platform {
class OutputSink;
class Paths;
} // namespace corvane::platform

namespace corvane::platform::linux_impl {

/// The synced key-value store of a Linux desktop: one JSON object in a file of
/// the application's private data folder, which a sync tool (or a second copy
/// of the program) may share between machines.
///
/// A change made here is pending until it is on disk: reads give it at once,
/// and it survives every read of the file (the file's value for a key with a
/// pending change does not replace it). All file work runs on a worker of its
/// own, one job at a time; the main thread only hands changes over.
///
/// A save reads the file (waiting on the worker while another writer is
/// half-way through it), merges its keys with the pending changes, writes
/// the result beside it (synced) and swaps it in in one step while the file
/// is still the one read. The file a swap took out of place is read: when
/// another writer put it there after our read, what it changed is carried
/// into the next write, and it stays on disk until that write is kept, so a
/// kill never loses it: the next start merges such leftovers (and a recovery
/// file written at quit) before it removes anything. A change posted with an
/// expected value is written only while the file still holds that value;
/// otherwise `didChangeExternally` names the key so its owner can merge.
///
/// A file that stays unreadable is moved aside to a timestamped copy next to
/// it (one printed line) before anything is written over it; while no copy of
/// it can be made, nothing is written.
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
    ~JsonFileKeyValueStore() override;

    /// "synced-values.json" in the application's private data folder.
    static QString defaultFilePath(const Paths& paths);
    /// Where changes that could not be written at quit are kept: beside the
    /// file, "<base name>.recovery.json".
    static QString recoveryFilePath(const QString& filePath);

    QString filePath() const { return filePath_; }

    std::optional<QString> string(const QString& key) const override;
    std::optional<QString> storedString(const QString& key) const override;
    std::optional<QByteArray> valueAsJson(const QString& key) const override;
    bool storedValuesKnown() const override;
    bool setString(const QString& key, const QString& value, QString* error = nullptr) override;
    void post(const QString& key, const QString& value, const Expected& expected) override;
    bool hasUnwrittenChange(const QString& key) const override;
    QStringList finishWrites(QString* error, QString* notKept) override;
    /// Re-reads the file now (on the worker, waiting for it).
    void refresh() override;
    /// Waits until the worker has done what it was given so far.
    void waitForWorker();

private:
    /// A change not on disk yet: a text posted here (kept as it was handed
    /// over, so posting costs the main thread nothing), or a value of any
    /// kind taken from a leftover file.
    struct Pending {
        QString text;
        QJsonValue value; // undefined for a posted text
        Expected expected;
        quint64 serial = 0;
        QJsonValue json() const { return value.isUndefined() ? QJsonValue(text) : value; }
        std::optional<QString> string() const;
    };
    struct Carried {
        QJsonValue ours;   // what our write put there
        QJsonValue theirs; // what the displaced file held instead
    };
    /// The values a write puts in the file: `file` (what it holds now), with
    /// the changes of displaced files not yet on disk (`carried`: the value
    /// they had in place of ours) and the pending changes on top. A pending
    /// change whose expected value is no longer what the file (with carried
    /// changes) holds is left out and its key put in `*conflicted`.
    static Pending pendingOf(const QJsonValue& value, const Expected& expected, quint64 serial);
    static QJsonObject storedValues(const QJsonObject& file,
                                    const QHash<QString, Carried>& carried);
    static QJsonObject mergedForWrite(const QJsonObject& stored,
                                      const QHash<QString, Pending>& pending,
                                      QStringList* conflicted);

    /// What a file held when it was read.
    struct Snapshot {
        enum class State { Read, Missing, Unreadable } state = State::Missing;
        QByteArray bytes; // as read (when it could be)
        QJsonObject values;
        QString problem; // why it is unreadable
        bool mayBeHalfWritten = false;
        bool stillChanging = false;
        bool sameFileAs(const Snapshot& other) const;
    };
    /// What the reading-and-merging half of a save gives the swapping half.
    struct Plan {
        Snapshot found;
        QJsonObject values;
        QByteArray bytes;
        QHash<QString, quint64> serials; // the pending changes it writes
        bool wrote = false;              // false: the file held it all already
    };
    /// A value of ours written, what the file held before it, and which of
    /// our writes put it there (they count up).
    struct RecentWrite {
        QJsonValue before;
        QJsonValue ours;
        quint64 generation = 0;
    };

    enum class PlanState { Ready, NothingToWrite, Busy, Failed };
    enum class SwapState { Kept, FileChanged, Displaced, Failed };

    Snapshot readOnce(const QString& path) const;
    Snapshot readSettled(const QString& path) const;
    bool stillHolds(const Snapshot& found) const;

    // The worker's side.
    void startUpOnWorker();
    void readOnWorker();
    void saveOnWorker();
    bool save(QString* error, QStringList* writtenKeys, bool* busy);
    /// Reads the file, takes in what changed outside, and merges.
    PlanState readAndMerge(Plan* plan, QString* error);
    /// Writes the plan, swaps it in and reconciles with what it displaced.
    SwapState swapAndReconcile(const Plan& plan, QString* error);
    /// Takes in the file's values: posts the keys whose values changed.
    void takeIn(const QJsonObject& file);
    /// Makes what the file holds now (`file_` with `carried_`) what the main
    /// thread reads. The keys whose stored value differs from `before` and
    /// that a reader should look at again: those without a pending change,
    /// and those whose pending change is bound to the stored value.
    QStringList publishStored(const QJsonObject& before);
    bool keepAside(const Snapshot& broken, const QString& when, const QString& outcome);
    void noteKept(const Plan& plan, QStringList* writtenKeys);
    /// Keeps what the plan's swap put in the file, so that a rewrite from an
    /// older read that undoes it is told from a change made on purpose.
    void rememberWritten(const Plan& plan);
    /// The keys of values of ours that `file` undid by a rewrite from a read
    /// made before our write; our writes it changed on purpose are forgotten.
    QStringList undoneByOlderRead(const QJsonObject& file);
    void mergeLeftovers();
    void removeMergedLeftovers();
    void retryRead();
    bool anythingUnwritten() const;
    void onMain(std::function<void()> work);

    void requestSave();
    void requestRead();
    void watchFile();

    const QString filePath_;
    std::shared_ptr<OutputSink> output_;
    const Limits limits_;
    QFileSystemWatcher watcher_;
    QTimer retry_;
    int retryDelayMs_ = 0;
    QThreadPool worker_;
    std::atomic<bool> saveQueued_{false};
    std::atomic<bool> readQueued_{false};

    mutable QMutex lock_;
    // Under lock_ (the worker alone writes the stored values, and reads them
    // without it): what the main thread reads. Nothing under it takes longer
    // than a copy of a few small tables.
    QJsonObject stored_;                  // the file's values with carried changes
    QHash<QString, QString> storedTexts_; // the text values of stored_, as read
    bool carrying_ = false;               // carried_ is not empty
    bool fileKnown_ = false;
    QHash<QString, Pending> pending_;
    quint64 serial_ = 0;
    QString lastFailure_;

    // Worker only (and the constructor, before the worker starts):
    QJsonObject file_; // what the file held when last read or written
    QHash<QString, Carried> carried_;
    std::optional<Snapshot> unkeptBrokenFile_;
    // Displaced files whose changes are carried, and leftovers of earlier
    // runs (and the recovery file) whose values are pending: removed once a
    // write holding what they hold is kept.
    std::vector<AtomicFile::Replacement> heldDisplaced_;
    QHash<QString, QStringList> heldLeftovers_; // path -> keys taken from it
    QHash<QString, quint64> reportedConflicts_;
    QHash<QString, RecentWrite> recentWrites_;
    quint64 writeGeneration_ = 0;
    bool leftoversMerged_ = false;
    bool retryable_ = false;
};

} // namespace corvane::platform::linux_impl

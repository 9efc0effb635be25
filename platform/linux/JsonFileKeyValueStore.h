#pragma once

#include "../AtomicFile.h"
#include "../SyncedKeyValueStore.h"
#include "SyncedValueStamps.h"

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
/// Every value in the file carries a stamp (see `ValueStamp`), and every
/// read merges the file into what the store knows key by key, the later
/// stamp winning: a rewrite from an older read loses, a change made after
/// reading ours stands, and two stores on one file agree after one write
/// each. A save reads the file (waiting on the worker while another writer is
/// half-way through it), merges it, stamps the pending changes, writes the
/// result beside it (synced) and swaps it in in one step while the file is
/// still the one read; after a few tries that found the file changed, it
/// swaps by exchange without that check. A save that another writer keeps
/// from lasting gives up after its tries and is tried again after a pause,
/// which grows while it keeps failing: nothing read during a save asks for
/// another at once, so a writer that never lets up never keeps the worker
/// (or a caller waiting for it) busy. The file a swap took out of place
/// is read and merged: when another writer put it there after our read, what
/// it changed goes into the next write. It stays on disk (held, so no other
/// writer's clean-up takes it) until the file holds what it adds in a
/// version that lasts: one another writer made from a read of it, or one
/// that stood `kSettledMs`; a version of ours alone could still be written
/// over by a writer that read the file before it. So a kill never loses it:
/// the next start merges such leftovers by their stamps (and a recovery file
/// written at quit) and holds them by the same rule. A change posted with an
/// expected value is written only while
/// the file still holds that value; otherwise `didChangeExternally` names
/// the key so its owner can merge.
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
    /// How long a version of the file that holds what a displaced file or a
    /// leftover adds must stand before that file goes, when the version is
    /// one this store wrote (or found at start): past the time any writer
    /// that is not stalled takes from its read to its write.
    static constexpr int kSettledMs = 2000;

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
    static Pending pendingOf(const QJsonValue& value, const Expected& expected, quint64 serial);
    /// What a write puts in the file: the values known, with the pending
    /// changes on top, each stamped anew. A pending change whose expected
    /// value is no longer the one known is left out and its key put in
    /// `*conflicted`.
    StampedValues mergedForWrite(const QHash<QString, Pending>& pending, QStringList* conflicted);

    /// What a file held when it was read.
    struct Snapshot {
        enum class State { Read, Missing, Unreadable } state = State::Missing;
        QByteArray bytes; // as read (when it could be)
        StampedValues table;
        QString problem; // why it is unreadable
        bool mayBeHalfWritten = false;
        bool stillChanging = false;
        bool sameFileAs(const Snapshot& other) const;
    };
    /// What the reading-and-merging half of a save gives the swapping half.
    struct Plan {
        Snapshot found;
        StampedValues table;
        QByteArray bytes;
        QHash<QString, quint64> serials; // the pending changes it writes
        /// Of those, the ones bound to a stored value: that value.
        QHash<QString, std::optional<QString>> boundTo;
        bool wrote = false; // false: the file held it all already
    };
    enum class PlanState { Ready, NothingToWrite, Busy, Failed };
    enum class SwapState { Kept, FileChanged, Displaced, Failed };

    /// Why the file's folder may not be read from (see
    /// `Paths::ownDirectoryProblem`); empty when it may.
    QString folderProblem() const;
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
    /// Writes the plan, swaps it in and merges what it displaced. `noCheck`:
    /// swap by exchange whatever the file holds now (never by writing over).
    SwapState swapAndReconcile(const Plan& plan, QString* error, bool noCheck);
    /// Merges a file read into what the store knows, and tells the main
    /// thread of the keys whose values changed.
    void takeIn(const Snapshot& found);
    /// Makes the known values what the main thread reads (`changed`: the
    /// keys whose values changed). The keys a reader should look at again:
    /// those without a pending change, and those whose pending change is
    /// bound to the stored value.
    QStringList publishStored(const QStringList& changed);
    bool keepAside(const Snapshot& broken, const QString& when, const QString& outcome);
    void noteKept(const Plan& plan, QStringList* writtenKeys);
    void mergeLeftovers();
    bool mergeLeftover(const QString& path, QStringList* keys);
    void removeMergedLeftovers();
    /// Removes the held files that `table` (the file as it is, `bytes`)
    /// holds all of, when that version lasts (see the class comment); while
    /// any stay held, looks again once `kSettledMs` has passed.
    void releaseHeld(const QByteArray& bytes, const StampedValues& table);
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
    QJsonObject stored_;                  // the values known (known_.values)
    QHash<QString, QString> storedTexts_; // the text values of stored_, as read
    bool fileBehind_ = false;             // known_ holds values the file lacks
    bool fileKnown_ = false;
    QHash<QString, Pending> pending_;
    quint64 serial_ = 0;
    QString lastFailure_;

    // Worker only (and the constructor, before the worker starts):
    // What the file holds, merged with what displaced files and stale
    // rewrites would have lost; the bytes last merged or written.
    StampedValues known_;
    QByteArray knownBytes_;
    StampClock clock_;
    qint64 lastSweep_ = 0;
    std::optional<Snapshot> unkeptBrokenFile_;
    // Files beside the file whose additions this store carries: displaced
    // files and leftovers of earlier runs, held (locked) until `releaseHeld`
    // finds them in a version that lasts.
    struct HeldFile {
        HeldFile() = default;
        HeldFile(HeldFile&& other) noexcept;
        HeldFile& operator=(HeldFile&& other) noexcept;
        ~HeldFile();
        std::optional<AtomicFile::Replacement> displaced;
        QString leftover; // the path of a leftover
        int lock = -1;    // a leftover's, held open and locked
        StampedValues adds;
        void remove();
    };
    std::vector<HeldFile> held_;
    QByteArray ownVersion_;    // the bytes of our last swap, or of the file found at start
    QByteArray versionSeen_;   // the file as last seen
    qint64 versionSeenAt_ = 0; // since when (a steady clock, ms)
    std::atomic<bool> heldCheckQueued_{false};
    // The recovery file, whose values are pending: removed once they are
    // written.
    QHash<QString, QStringList> heldLeftovers_; // path -> keys taken from it
    QHash<QString, quint64> reportedConflicts_;
    /// The last bound change of each key this store wrote: the stored value
    /// it was bound to, and what it wrote.
    struct OwnWrite {
        std::optional<QString> boundTo;
        std::optional<QString> wrote;
    };
    QHash<QString, OwnWrite> ownWrites_;
    bool leftoversMerged_ = false;
    bool retryable_ = false;
    /// A save is under way: what it reads it writes, so it asks for none.
    bool saving_ = false;
};

} // namespace corvane::platform::linux_impl

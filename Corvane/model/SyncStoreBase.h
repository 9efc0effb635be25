#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class SyncedKeyValueStore;
}

namespace corvane {

/// The part of every `SyncStore` that does not depend on its item type: the
/// key under which the list is kept in the synced key-value store, the
/// store's notification, the change signals, and the handling of changes that
/// other devices make.
class SyncStoreBase : public QObject {
    Q_OBJECT
public:
    ~SyncStoreBase() override;

    /// The synced key-value store key that holds the list, fixed at creation.
    const QString& keyValueStoreKey() const { return keyValueStoreKey_; }

    /// The name of the store's notification ("searchCommandStoreDidUpdate"),
    /// fixed at creation; `storeDidUpdate` is its signal.
    const QString& notification() const { return notification_; }

    /// Handler of the key-value store's external-change notification; safe on
    /// any thread. When `changedKeys` holds `keyValueStoreKey()` exactly,
    /// `reloadFromStore` is queued on the main thread; a change of other keys
    /// only is ignored. A store destroyed before the queued reload runs is not
    /// reloaded.
    void updateFromRemote(const QStringList& changedKeys);

    /// Replaces the list with what the key-value store now holds, then emits
    /// `storeDidUpdate`. Main thread only.
    virtual void reloadFromStore() = 0;

    /// Why the last change of the list is not stored.
    struct SaveFailure {
        enum class Kind {
            /// The write failed (a full disk, a file-size limit): the change is
            /// in the list and is written with the next write that succeeds,
            /// this store's or the other one's on the same key-value store.
            NotWritten,
            /// The change was refused before anything was written (the list
            /// would be longer than any list the reader accepts).
            Refused,
        };
        Kind kind;
        QString reason; ///< the system's or the store's description, English
        bool operator==(const SaveFailure&) const = default;
    };

    /// None while every change of the list is stored; otherwise why the last
    /// one is not. Only this list's own write clears it. `saveFailureChanged`
    /// tells of every change.
    const std::optional<SaveFailure>& saveFailure() const { return saveFailure_; }

    /// Whether a change of this list was handed over and is not on disk yet;
    /// `listWritten` or `saveFailureChanged` tells when that changes.
    bool isWritingList() const;

    /// The names of the commands whose change is not on disk yet (none while
    /// all are).
    virtual QStringList unwrittenItemNames() const = 0;

    /// What `finishWritesAtQuit` could not put on disk.
    struct UnsavedAtQuit {
        /// Commands whose change is lost: neither written nor kept anywhere.
        struct Lost {
            QStringList names;
            QString reason; ///< why it could not be kept, English
            bool operator==(const Lost&) const = default;
        };
        /// Commands whose change is kept in the recovery file and written at
        /// the next start.
        QStringList kept;
        /// The lost changes, one entry per reason.
        QList<Lost> lost;
        bool isEmpty() const { return kept.isEmpty() && lost.isEmpty(); }
    };

    /// At quit: drops the imports under way (`stopImports`), so that quit
    /// never waits on one and none adds anything once the writes are done;
    /// then writes what is still unwritten once more, waiting for it.
    /// For each list still not on disk, one line on the error stream naming
    /// its commands and whether they are kept: what the key-value store could
    /// put in its recovery file is taken in at the next start; a change that
    /// could not go there either (a full disk), or that was never handed over
    /// (a damaged stored list not copied yet), is lost. Empty when everything
    /// is on disk.
    static UnsavedAtQuit finishWritesAtQuit(const QList<SyncStoreBase*>& stores);

signals:
    /// The list of items changed (a load, an edit, an import, a reload).
    void itemsChanged();
    /// The item chosen for editing from a command table's context menu changed.
    void editingItemWithContextMenuChanged();
    /// The item chosen for editing from the toolbar under a command table changed.
    void editingItemWithToolbarChanged();
    /// The store's notification (`notification()`): the list was reloaded
    /// because another device changed it. Emitted once per reload, after
    /// `itemsChanged`.
    void storeDidUpdate();
    /// `saveFailure()` changed: a save failed, or one succeeded after a failure.
    void saveFailureChanged();
    /// An export the user confirmed was written whole to the file at `path`.
    void exported(const QString& path);
    /// The list's changes so far are on disk.
    void listWritten();

protected:
    /// Stores the key and the notification name; the key-value store is the
    /// one installed now, kept for the life of the store. Nothing is loaded or
    /// observed until `startObservingRemoteChanges`.
    SyncStoreBase(QString keyValueStoreKey, QString notification);

    /// Starts handling the key-value store's external changes.
    void startObservingRemoteChanges();

    /// The key-value store this store reads and writes.
    platform::SyncedKeyValueStore& keyValueStore() const { return *keyValueStore_; }

    /// Keeps stored text that could not be decoded: it is copied to
    /// "<key>.unreadable-<UTC time>.json" in the application's private data
    /// folder (unless an identical copy is already there) and one line naming
    /// the problem and the copy is printed, so that the next save, which
    /// replaces the stored list, loses nothing without a trace. While no copy
    /// could be made, the stored list is not written over (`takeOwedCopy`).
    void keepUnreadableText(const QString& text, const QString& problem);

    /// Keeps a stored value that is there but gives no usable text (a value of
    /// another type, text without a UTF-8 form) the same way, in its JSON form
    /// (`SyncedKeyValueStore::valueAsJson`); the list shown meanwhile is the
    /// default one. Nothing happens when the key holds nothing.
    void keepUnusableValue(const QString& problem);

    /// Tries again to copy a damaged stored list that could not be copied
    /// when it was read (a full disk); true when no such copy is owed any
    /// more. A save must not replace the stored list while one is.
    bool takeOwedCopy();

    /// A write of this list succeeded: its failure is gone.
    void noteWritten();
    /// The key-value store wrote this list's text: what it holds now.
    virtual void noteStored() = 0;
    /// The key-value store could not keep the list on disk: records it and
    /// prints one line on the error stream.
    void noteNotWritten(const QString& reason);
    /// A change was refused: records it, prints one line on the error stream.
    void noteRefused(const QString& reason);

    /// Runs `work` on a worker of this store's own, one piece of work at a
    /// time; the store waits for it when it is destroyed.
    void runInBackground(std::function<void()> work);

    /// Set once the imports under way now are dropped (`stopImports`). An
    /// import takes the flag when it starts, its reading on the worker stops
    /// at the flag's next check, and what it read is not taken in.
    using ImportStop = std::shared_ptr<const std::atomic<bool>>;
    /// The flag of the imports that start now.
    ImportStop importStop() const { return importStop_; }
    /// Prints one line: the import of the file at `path` was dropped at quit
    /// and added nothing. Safe on any thread.
    void reportDroppedImport(const QString& path) const;

    /// Prints one line: `count` items of the list read had an identifier an
    /// earlier item already had, got a fresh one and the list is written back.
    void reportFreshIdentifiers(int count) const;

private:
    /// Copies `bytes` aside (see `keepUnreadableText`) and prints one line:
    /// the problem, what the list starts as (`outcome`) and where the copy is.
    void keepAside(const QByteArray& bytes, const QString& problem, const QString& outcome);
    /// Writes `bytes` to a copy of their own (or finds an identical one): its
    /// path, empty when none could be made.
    QString copyAside(const QByteArray& bytes) const;

    void setSaveFailure(std::optional<SaveFailure> failure);

    /// Drops every import under way: sets their flag and gives the imports
    /// that start later a flag of their own. Stored-list reads and saves go
    /// on as they are. Called at quit and when the store is destroyed, before
    /// anything waits for the worker.
    void stopImports();

    const QString keyValueStoreKey_;
    const QString notification_;
    std::shared_ptr<platform::SyncedKeyValueStore> keyValueStore_;
    std::optional<SaveFailure> saveFailure_;
    // A damaged stored value whose copy could not be made yet: until it is
    // copied, no save replaces it.
    std::optional<QByteArray> owedCopy_;
    std::shared_ptr<std::atomic<bool>> importStop_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool worker_;
};

} // namespace corvane

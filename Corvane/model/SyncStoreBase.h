#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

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
    /// any thread. When `userInfo` is a map whose changed-keys member is a list
    /// of texts that holds `keyValueStoreKey()` exactly, `reloadFromStore` is
    /// queued on the main thread; any other payload (none, another shape,
    /// only other keys) is ignored. A store destroyed before the queued reload
    /// runs is not reloaded.
    void updateFromRemote(const QVariant& userInfo);

    /// Replaces the list with what the key-value store now holds, then emits
    /// `storeDidUpdate`. Main thread only.
    virtual void reloadFromStore() = 0;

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
    /// replaces the stored list, loses nothing without a trace.
    void keepUnreadableText(const QString& text, const QString& problem) const;

private:
    const QString keyValueStoreKey_;
    const QString notification_;
    std::shared_ptr<platform::SyncedKeyValueStore> keyValueStore_;
};

} // namespace corvane

#pragma once

#include <QObject>
#include <QReadWriteLock>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <mutex>

namespace corvane::platform {

/// Where a `UserDefaults` keeps its persistent domain. The Linux storage is an
/// XML property list; without storage the defaults live in memory only.
class DefaultsStorage {
public:
    virtual ~DefaultsStorage() = default;
    /// The stored domain; an unreadable store gives an empty map. An entry
    /// without a property-list form (`PropertyList::normalized`) is left out
    /// only once the storage has kept it elsewhere and said so.
    virtual QVariantMap load() = 0;
    /// Replaces the stored domain atomically. False when it could not be
    /// written, with the reason, worded for the user, in `problem`.
    virtual bool save(const QVariantMap& domain, QString& problem) = 0;
};

/// The user's preferences: typed property-list values under text keys.
///
/// Values are QVariants of the property-list types: bool, qint64 (quint64 for
/// integers above INT64_MAX), double, QString, QDateTime (UTC), QByteArray,
/// QVariantList and QVariantMap. Written values are normalised to these types
/// (`PropertyList::normalized`), so a value reads back with the same type
/// before and after a reload. A read looks in the persistent domain first,
/// then in the registration domain.
///
/// Safe from any thread. Every change is saved at once, in the order of the
/// changes, outside the lock that readers take. `valueChanged` is always
/// delivered on the main thread: directly when the change is made there,
/// queued otherwise.
///
/// A save that fails (a full disk, a file-size limit) keeps the change in
/// memory, where it reads as made, and the next save that succeeds writes it
/// with the rest. Until then `lastSaveProblem` says why, so that where the
/// user made the change can tell them it is not saved yet.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    /// In-memory defaults when `storage` is null (the test double); otherwise
    /// the persistent domain is loaded from `storage` here.
    explicit UserDefaults(std::unique_ptr<DefaultsStorage> storage = nullptr);
    ~UserDefaults() override;

    /// The persistent value, else the registered default, else an invalid QVariant.
    QVariant value(const QString& key) const;
    /// The persistent value only.
    QVariant persistentValue(const QString& key) const;
    /// The whole persistent domain.
    QVariantMap persistentDomain() const;

    /// Stores `value` and saves the domain; an invalid QVariant removes the
    /// entry. False, storing nothing, when `value` has no property-list form
    /// (another type, an invalid date, text holding U+0000).
    bool setValue(const QString& key, const QVariant& value);
    /// Removes the persistent entry and saves the domain.
    void removeValue(const QString& key);

    /// Adds entries to the registration domain (never saved). Values without
    /// a property-list form are skipped.
    void registerDefaults(const QVariantMap& defaults);
    /// The registration domain.
    QVariantMap registeredDefaults() const;

    /// Why the last save failed; empty when it succeeded (or none was needed).
    QString lastSaveProblem() const;

signals:
    /// A key's persistent value was set or removed. Emitted on the main thread.
    void valueChanged(const QString& key);
    /// A save failed: the changes since the last good save live in memory only.
    /// Emitted on the main thread, once per failed save.
    void saveFailed(const QString& problem);
    /// A save succeeded after one that failed: every change is on disk again.
    /// Emitted on the main thread.
    void saveProblemCleared();

private:
    void persist();
    void notifyChanged(const QString& key);
    void recordSaveOutcome(bool saved, const QString& problem);
    /// Runs `emitter` on the main thread: at once there, queued otherwise.
    template <typename Emitter> void onMainThread(Emitter emitter);

    std::unique_ptr<DefaultsStorage> storage_;
    mutable QReadWriteLock lock_;
    QVariantMap persistent_;
    QVariantMap registered_;
    quint64 generation_ = 0; // bumped by each change of persistent_ (under lock_)

    std::mutex saveLock_;         // one save at a time
    quint64 savedGeneration_ = 0; // the generation on disk (under saveLock_)

    mutable std::mutex problemLock_; // not held during a save, so readers never wait for the disk
    QString saveProblem_;            // under problemLock_
};

} // namespace corvane::platform

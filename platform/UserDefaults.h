#pragma once

#include <QObject>
#include <QReadWriteLock>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace corvane::platform {

/// Where a `UserDefaults` keeps its persistent domain. The Linux storage is an
/// XML property list; without storage the defaults live in memory only.
class DefaultsStorage {
public:
    virtual ~DefaultsStorage() = default;
    /// The stored domain; an unreadable store gives an empty map.
    virtual QVariantMap load() = 0;
    /// Replaces the stored domain atomically. False when it could not be written.
    virtual bool save(const QVariantMap& domain) = 0;
};

/// The user's preferences: typed property-list values under text keys.
///
/// Values are QVariants of the property-list types: bool, qint64, double,
/// QString, QDateTime (UTC), QByteArray, QVariantList and QVariantMap. A read
/// looks in the persistent domain first, then in the registration domain.
/// Safe from any thread; `valueChanged` is always delivered on the main thread.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    /// In-memory defaults when `storage` is null (the test double).
    explicit UserDefaults(std::unique_ptr<DefaultsStorage> storage = nullptr);
    ~UserDefaults() override;

    /// The persistent value, else the registered default, else an invalid QVariant.
    QVariant value(const QString& key) const;
    /// The persistent value only.
    QVariant persistentValue(const QString& key) const;
    /// The whole persistent domain.
    QVariantMap persistentDomain() const;

    /// Stores `value` (a property-list type) and saves the domain.
    void setValue(const QString& key, const QVariant& value);
    /// Removes the persistent entry and saves the domain.
    void removeValue(const QString& key);

    /// Adds entries to the registration domain (never saved).
    void registerDefaults(const QVariantMap& defaults);
    /// The registration domain.
    QVariantMap registeredDefaults() const;

signals:
    /// A key's effective value may have changed. Emitted on the main thread.
    void valueChanged(const QString& key);

private:
    void notifyChanged(const QString& key);

    std::unique_ptr<DefaultsStorage> storage_;
    mutable QReadWriteLock lock_;
    QVariantMap persistent_;
    QVariantMap registered_;
};

} // namespace corvane::platform

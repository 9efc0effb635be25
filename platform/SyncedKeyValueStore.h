#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace corvane::platform {

/// A small store of values under text keys that the user's devices share: what
/// one copy of the program writes, the others see after the store has synced.
/// The program keeps its user-made commands in it, each list as one text.
///
/// Reads and writes are meant for the main thread. Writing never waits for the
/// values to reach other devices.
class SyncedKeyValueStore : public QObject {
    Q_OBJECT
public:
    /// The member of an external change's user information that lists the
    /// changed keys ("NSUbiquitousKeyValueStoreChangedKeysKey").
    static QString changedKeysKey();

    /// The text under `key`; none when the key holds nothing or a value that is
    /// not text.
    virtual std::optional<QString> string(const QString& key) const = 0;
    /// Puts `value` under `key`, replacing what was there. A write that cannot be
    /// kept is reported by the store itself; the caller is not told.
    virtual void setString(const QString& key, const QString& value) = 0;

signals:
    /// Values were changed from outside this copy of the program (another
    /// device, a sync tool). `userInfo` is the change's user information as it
    /// arrived: normally a QVariantMap whose `changedKeysKey()` member is a
    /// QStringList of the changed keys, but observers must check its shape (it
    /// may be missing or of another type). May be emitted on any thread; the
    /// values are already readable when it is.
    void didChangeExternally(const QVariant& userInfo);

protected:
    using QObject::QObject;
};

} // namespace corvane::platform

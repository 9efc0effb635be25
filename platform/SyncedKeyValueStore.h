#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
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
    /// The text under `key`; none when the key holds nothing or a value that is
    /// not text.
    virtual std::optional<QString> string(const QString& key) const = 0;
    /// Whatever `key` holds, text or not, as compact JSON text (a text value is
    /// a JSON string), so that a value `string` cannot give can still be kept
    /// somewhere; none when the key holds nothing.
    virtual std::optional<QByteArray> valueAsJson(const QString& key) const = 0;
    /// Puts `value` under `key`, replacing what was there. False, with the reason
    /// in `*error` (when given), when the value could not be kept on disk (a full
    /// disk, a file-size limit): the value is still read back from memory and is
    /// written with the next write that succeeds.
    [[nodiscard]] virtual bool setString(const QString& key, const QString& value,
                                         QString* error = nullptr) = 0;
    /// Takes in what was changed from outside since the store last looked,
    /// posting `didChangeExternally` for the keys that changed, so the reads
    /// that follow give the newest values. Nothing where they always do.
    virtual void refresh() {}

signals:
    /// Values were changed from outside this copy of the program (another
    /// device, a sync tool): `changedKeys` lists the keys whose values changed.
    /// May be emitted on any thread; the values are already readable when it is.
    void didChangeExternally(const QStringList& changedKeys);

protected:
    using QObject::QObject;
};

} // namespace corvane::platform

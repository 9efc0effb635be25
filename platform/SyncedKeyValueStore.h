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
    /// What a writer believed the stored value to be when it made its change:
    /// `any` writes whatever is stored; otherwise the change is written only
    /// while the store still holds `text` (none: nothing) under the key, and
    /// when it does not, the change stays unwritten and `didChangeExternally`
    /// names the key, so the writer can merge and post again.
    struct Expected {
        bool any = true;
        std::optional<QString> text;
        static Expected anything() { return {}; }
        static Expected stored(std::optional<QString> text) { return {false, std::move(text)}; }
    };

    /// The text under `key`, with a change of ours not yet written in place;
    /// none when the key holds nothing or a value that is not text.
    virtual std::optional<QString> string(const QString& key) const = 0;
    /// The text under `key` as last read from where the values are kept,
    /// without a change of ours not yet written.
    virtual std::optional<QString> storedString(const QString& key) const { return string(key); }
    /// Whatever `key` holds, text or not, as compact JSON text (a text value is
    /// a JSON string), so that a value `string` cannot give can still be kept
    /// somewhere; none when the key holds nothing.
    virtual std::optional<QByteArray> valueAsJson(const QString& key) const = 0;
    /// Whether the values were ever read whole (or found to be none): until
    /// then what `storedString` gives is no more than a guess.
    virtual bool storedValuesKnown() const { return true; }
    /// Puts `value` under `key` and writes it, waiting for the write. False,
    /// with the reason in `*error` (when given), when the value could not be
    /// kept on disk (a full disk, a file-size limit): the value is still read
    /// back from memory and is written with the next write that succeeds.
    [[nodiscard]] virtual bool setString(const QString& key, const QString& value,
                                         QString* error = nullptr) = 0;
    /// Puts `value` under `key` at once and writes it without waiting (on the
    /// main thread nothing touches the disk); `written` or `notWritten` tells
    /// how that went.
    virtual void post(const QString& key, const QString& value, const Expected& /*expected*/) {
        QString error;
        if (setString(key, value, &error))
            emit written({key});
        else
            emit notWritten({key}, error);
    }
    /// Whether a change of `key` made here is not on disk yet.
    virtual bool hasUnwrittenChange(const QString& /*key*/) const { return false; }
    /// Writes what is still unwritten, waiting for it (at quit). What remains
    /// unwritten is kept in a recovery file beside the values when that can be
    /// written, and taken in again at the next start. The keys still not on
    /// disk, with the reason in `*error`; when they could not be kept in a
    /// recovery file either, why not in `*notKept` (left empty when kept).
    virtual QStringList finishWrites(QString* /*error*/, QString* /*notKept*/) { return {}; }
    /// Takes in what was changed from outside since the store last looked,
    /// posting `didChangeExternally` for the keys that changed, so the reads
    /// that follow give the newest values. Nothing where they always do.
    virtual void refresh() {}

signals:
    /// Values were changed from outside this copy of the program (another
    /// device, a sync tool): `changedKeys` lists the keys whose values changed.
    /// May be emitted on any thread; the values are already readable when it is.
    void didChangeExternally(const QStringList& changedKeys);
    /// The changes posted under `keys` are on disk. On the main thread.
    void written(const QStringList& keys);
    /// The changes posted under `keys` could not be written (yet), for
    /// `reason`; they stay in memory and are tried again. On the main thread.
    void notWritten(const QStringList& keys, const QString& reason);

protected:
    using QObject::QObject;
};

} // namespace corvane::platform

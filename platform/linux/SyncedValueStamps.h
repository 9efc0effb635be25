#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform::linux_impl {

/// Which write made a value of the synced-values file. Kept in the file
/// beside the values (under `kMember`), one text per key, so that every
/// writer that knows stamps can tell a newer change from an older one by
/// what the file holds, not by when it saw it:
///   "<counter>/<writer>/<digest>"           a value
///   "<counter>/<writer>/-/<unix seconds>"   a removal (kept `kRemovalDays`
///                                           either side of its date)
/// The counter is a Lamport clock: a writer stamps its change past every
/// stamp it has read. The digest is that of the value the stamp was made
/// for: a writer that keeps the stamps but changes a value (a hand edit,
/// an earlier version of this program, another tool) shows by the mismatch
/// that the value is a change of its own.
struct ValueStamp {
    static constexpr QLatin1StringView kMember{"_stamps"};
    static constexpr qint64 kRemovalDays = 30;
    /// The largest counter a stamp may carry: far past any a clock reaches
    /// by counting changes, and far short of what a counter's text can
    /// spell. A larger one is damage.
    static constexpr quint64 kLargestCounter = quint64(1) << 62;

    quint64 counter = 0;
    QString writer;
    QString digest;       // of the value; empty for a removal
    qint64 removedAt = 0; // seconds since the epoch, for a removal

    bool isRemoval() const { return digest.isEmpty(); }
    /// Later in the order every writer agrees on: the counter, then the
    /// writer (then the digest, for changes made without stamps).
    bool laterThan(const ValueStamp& other) const;
    QString text() const;
    /// None for a text that is no stamp (written by hand, damaged).
    static std::optional<ValueStamp> parse(const QString& text);
    /// A digest of `value` that every process computes alike.
    static QString digestOf(const QJsonValue& value);
};

/// The values of the synced-values file and their stamps (key -> stamp text).
struct StampedValues {
    QJsonObject values;
    QJsonObject stamps;

    /// Splits what a file holds into its values and its stamps (a stamps
    /// member that is no object holds none).
    static StampedValues fromFile(QJsonObject file);
    /// What a file holds: the values, and the stamps beside them.
    QJsonObject toFile() const;
    bool operator==(const StampedValues& other) const = default;
};

/// The clock a writer stamps its changes with.
struct StampClock {
    quint64 counter = 0;
    QString writer;
    void see(quint64 seen) { counter = std::max(counter, seen); }
    ValueStamp next(const QJsonValue& value) {
        return ValueStamp{++counter, writer, ValueStamp::digestOf(value), 0};
    }
    bool operator==(const StampClock& other) const = default;
};

/// The outcome of merging a file into what a writer knows.
struct StampedMerge {
    StampedValues merged;
    /// Keys whose value in `merged` differs from the one known before.
    QStringList changed;
    /// The merge keeps a value the file does not hold: a write is due.
    bool fileBehind = false;
};

/// Merges `file` into `known`, key by key: the value with the later stamp
/// wins. A value in the file that its stamp does not record (no stamp, or
/// one made for another value) is a change made without stamps and stands
/// unless ours is later than the stamp it replaced; so does a removal whose
/// stamp stays. A key missing from the file with no stamp keeps a value a
/// writer that stamps put there. The same value on both sides keeps the
/// later of the two stamps. The merge is the same, values and stamps,
/// whichever way round two stamped files are merged, and merging a file
/// again changes nothing.
///
/// `Shortcuts` skips keys whose value and stamp agree and the passes that
/// find nothing; `Literal` looks at every key (for tests that hold the two
/// equal). `clock` must be past every stamp `known` holds; it is advanced
/// past every stamp read.
enum class MergeMode { Shortcuts, Literal };
StampedMerge mergeStamped(const StampedValues& known, const StampedValues& file, StampClock& clock,
                          qint64 now, MergeMode mode = MergeMode::Shortcuts);

/// `stamps` without removals dated more than `kRemovalDays` before `now`,
/// or (a damaged date) more than that after it. One pass.
QJsonObject withoutExpiredRemovals(const QJsonObject& stamps, qint64 now);

} // namespace corvane::platform::linux_impl

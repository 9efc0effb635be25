#include "SyncedValueStamps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace corvane::platform::linux_impl {
namespace {

/// FNV-1a, 64 bits: the same in every process and on every machine, unlike
/// Qt's seeded hashes.
quint64 fnv1a(const char* data, qsizetype size, quint64 hash = 14695981039346656037ULL) {
    for (qsizetype i = 0; i < size; ++i) {
        hash ^= quint8(data[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool isDecimal(QStringView text) {
    if (text.isEmpty() || text.size() > 19)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

/// The writer of a change made without stamps, as every writer that reads
/// it stamps it: before any real writer at the same counter.
const QString kWithoutStamps = QStringLiteral("0");

/// What one key's merge keeps.
struct KeyOutcome {
    QJsonValue value; // undefined: no value
    QString stamp;    // empty: no stamp
    bool fileBehind = false;
};

/// The merge of one key: ours (`kv`, `ks`) against the file's (`fv`, `fs`).
KeyOutcome mergeKey(const QJsonValue& kv, const QString& ks, const QJsonValue& fv,
                    const QString& fs, StampClock& clock, qint64 now) {
    const std::optional<ValueStamp> fileStamp = ValueStamp::parse(fs);
    if (fileStamp)
        clock.see(fileStamp->counter);
    const bool fileHasValue = !fv.isUndefined();
    const bool recorded = fileStamp && fileStamp->isRemoval() != fileHasValue &&
                          (!fileHasValue || fileStamp->digest == ValueStamp::digestOf(fv));
    const std::optional<ValueStamp> ours = ValueStamp::parse(ks);
    if (fv == kv) {
        // The same value on both sides keeps the later stamp, whichever side
        // holds it: an older copy put back must not pull the stamp back, or
        // a copy older still would win over the value next.
        if (!recorded)
            return KeyOutcome{kv, ks};
        const bool oursRecords = ours && ours->isRemoval() == kv.isUndefined() &&
                                 (kv.isUndefined() || ours->digest == fileStamp->digest);
        return oursRecords && ours->laterThan(*fileStamp) ? KeyOutcome{kv, ks} : KeyOutcome{fv, fs};
    }
    if (recorded) {
        if (!ours || fileStamp->laterThan(*ours))
            return KeyOutcome{fv, fs};
        return KeyOutcome{kv, ks, true}; // from an older read: ours stands
    }
    // A key the file lacks, stamp and all, keeps a stamped value: the file
    // was written from a read older than it, or by a writer that drops
    // stamps, and neither tells a removal. Where neither side has a stamp
    // (files of an earlier version, hand edits), the file says.
    if (!fileStamp && !ours)
        return KeyOutcome{fv, QString()};
    if (!fileHasValue && !fileStamp)
        return KeyOutcome{kv, ks, true};
    // A change made without stamps (a value it put there, or a removal of a
    // value whose stamp it left) counts as made just after the stamp it
    // replaced, so every writer that reads it stamps it alike, and a later
    // change of ours still stands over it.
    const std::optional<ValueStamp>& replaced = fileStamp ? fileStamp : ours;
    const ValueStamp adopted{(replaced ? replaced->counter : 0) + 1, kWithoutStamps,
                             fileHasValue ? ValueStamp::digestOf(fv) : QString(),
                             fileHasValue ? 0 : now};
    clock.see(adopted.counter);
    if (ours && ours->laterThan(adopted))
        return KeyOutcome{kv, ks, true};
    return KeyOutcome{fv, adopted.text()};
}

void setOrRemove(QJsonObject& object, const QString& key, const QJsonValue& value) {
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
}

void setOrRemove(QJsonObject& object, const QString& key, const QString& text) {
    if (text.isEmpty())
        object.remove(key);
    else
        object.insert(key, text);
}

/// Puts one key's outcome into `result` (which starts as the file's).
void apply(StampedMerge& result, const QString& key, const KeyOutcome& outcome,
           const QJsonValue& kv, const QJsonValue& fv, const QString& fs) {
    if (outcome.value != fv)
        setOrRemove(result.merged.values, key, outcome.value);
    if (outcome.stamp != fs)
        setOrRemove(result.merged.stamps, key, outcome.stamp);
    if (outcome.value != kv)
        result.changed.append(key);
    result.fileBehind = result.fileBehind || outcome.fileBehind;
}

QString textAt(const QJsonObject& object, const QString& key) {
    return object.value(key).toString();
}

StampedMerge mergeLiteral(const StampedValues& known, const StampedValues& file, StampClock& clock,
                          qint64 now) {
    QSet<QString> keys;
    for (const QJsonObject* table : {&known.values, &known.stamps, &file.values, &file.stamps})
        for (auto it = table->constBegin(); it != table->constEnd(); ++it)
            keys.insert(it.key());
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    StampedMerge result{file, {}, false};
    for (const QString& key : sorted) {
        const QJsonValue kv = known.values.value(key);
        const QJsonValue fv = file.values.value(key);
        const QString fs = textAt(file.stamps, key);
        apply(result, key, mergeKey(kv, textAt(known.stamps, key), fv, fs, clock, now), kv, fv, fs);
    }
    result.changed.sort();
    return result;
}

} // namespace

bool ValueStamp::laterThan(const ValueStamp& other) const {
    if (counter != other.counter)
        return counter > other.counter;
    if (writer != other.writer)
        return writer > other.writer;
    // Two changes made without stamps over the same stamp, on two machines:
    // any order will do, as long as every writer keeps the same one.
    if (digest != other.digest)
        return digest > other.digest;
    return removedAt > other.removedAt;
}

QString ValueStamp::text() const {
    if (isRemoval())
        return QStringLiteral("%1/%2/-/%3").arg(counter).arg(writer).arg(removedAt);
    return QStringLiteral("%1/%2/%3").arg(counter).arg(writer, digest);
}

std::optional<ValueStamp> ValueStamp::parse(const QString& text) {
    if (text.isEmpty() || text.size() > 128)
        return std::nullopt;
    const QList<QStringView> parts = QStringView(text).split(u'/');
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    if (!isDecimal(parts[0]) || parts[1].isEmpty() || parts[2].isEmpty())
        return std::nullopt;
    bool ok = false;
    ValueStamp stamp;
    stamp.counter = parts[0].toULongLong(&ok);
    // A counter past the bound is damage, never a clock's: read as no stamp,
    // it moves no clock, so the stamps written after it still read.
    if (!ok || stamp.counter > kLargestCounter)
        return std::nullopt;
    stamp.writer = parts[1].toString();
    if (parts.size() == 4) {
        if (parts[2] != u"-" || !isDecimal(parts[3]))
            return std::nullopt;
        stamp.removedAt = parts[3].toLongLong(&ok);
        return ok ? std::optional(stamp) : std::nullopt;
    }
    if (parts[2] == u"-")
        return std::nullopt;
    stamp.digest = parts[2].toString();
    return stamp;
}

QString ValueStamp::digestOf(const QJsonValue& value) {
    quint64 hash = 0;
    if (value.isString()) {
        // Texts (nearly every value) are hashed as they are, without JSON.
        const QString text = value.toString();
        hash = fnv1a("s", 1);
        hash = fnv1a(reinterpret_cast<const char*>(text.utf16()), text.size() * 2, hash);
    } else {
        const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        hash = fnv1a(json.constData(), json.size(), fnv1a("j", 1));
    }
    return QString::number(hash, 16).rightJustified(16, u'0');
}

StampedValues StampedValues::fromFile(QJsonObject file) {
    const QString member(ValueStamp::kMember);
    const auto stamps = file.constFind(member);
    if (stamps == file.constEnd())
        return StampedValues{std::move(file), {}};
    QJsonObject table = stamps->toObject();
    file.remove(member);
    return StampedValues{std::move(file), std::move(table)};
}

QJsonObject StampedValues::toFile() const {
    if (stamps.isEmpty())
        return values;
    QJsonObject file = values;
    file.insert(QString(ValueStamp::kMember), stamps);
    return file;
}

StampedMerge mergeStamped(const StampedValues& known, const StampedValues& file, StampClock& clock,
                          qint64 now, MergeMode mode) {
    if (mode == MergeMode::Literal)
        return mergeLiteral(known, file, clock, now);
    // The file's tables are the start: most keys agree with it.
    StampedMerge result{file, {}, false};
    qsizetype knownFound = 0;      // keys of ours the file holds
    qsizetype knownStamped = 0;    // of which have a stamp of ours
    qsizetype fileValueStamps = 0; // stamps of the file that go with a value of it
    for (auto it = file.values.constBegin(); it != file.values.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue fv = it.value();
        const auto kvAt = known.values.constFind(key);
        const QJsonValue kv =
            kvAt == known.values.constEnd() ? QJsonValue(QJsonValue::Undefined) : kvAt.value();
        knownFound += kvAt != known.values.constEnd();
        const auto fsAt = file.stamps.constFind(key);
        const QString fs = fsAt == file.stamps.constEnd() ? QString() : fsAt->toString();
        fileValueStamps += fsAt != file.stamps.constEnd();
        const QString ks = textAt(known.stamps, key);
        knownStamped += kvAt != known.values.constEnd() && !ks.isEmpty();
        // Value and stamp alike: ours is the file's, and its stamp already
        // counted on the clock.
        if (fs == ks && fv == kv)
            continue;
        apply(result, key, mergeKey(kv, ks, fv, fs, clock, now), kv, fv, fs);
    }
    // Keys of ours the file lacks.
    if (knownFound < known.values.size()) {
        for (auto it = known.values.constBegin(); it != known.values.constEnd(); ++it) {
            const QString key = it.key();
            if (file.values.contains(key))
                continue;
            const QString ks = textAt(known.stamps, key);
            knownStamped += !ks.isEmpty();
            const QString fs = textAt(file.stamps, key);
            const QJsonValue none(QJsonValue::Undefined);
            apply(result, key, mergeKey(it.value(), ks, none, fs, clock, now), it.value(), none,
                  fs);
        }
    }
    // Removals: stamps without a value, the file's and then ours.
    const QJsonValue none(QJsonValue::Undefined);
    if (fileValueStamps < file.stamps.size()) {
        for (auto it = file.stamps.constBegin(); it != file.stamps.constEnd(); ++it) {
            const QString key = it.key();
            if (file.values.contains(key) || known.values.contains(key))
                continue;
            const QString fs = it->toString();
            const QString ks = textAt(known.stamps, key);
            if (fs == ks)
                continue;
            apply(result, key, mergeKey(none, ks, none, fs, clock, now), none, none, fs);
        }
    }
    if (knownStamped < known.stamps.size()) {
        for (auto it = known.stamps.constBegin(); it != known.stamps.constEnd(); ++it) {
            const QString key = it.key();
            if (known.values.contains(key) || file.values.contains(key) ||
                file.stamps.contains(key))
                continue;
            apply(result, key, mergeKey(none, it->toString(), none, QString(), clock, now), none,
                  none, QString());
        }
    }
    result.changed.sort();
    return result;
}

QJsonObject withoutExpiredRemovals(const QJsonObject& stamps, qint64 now) {
    // A removal is remembered `kRemovalDays` from its date; one dated further
    // ahead than that is a damaged date, not a removal to keep for ever.
    const qint64 window = ValueStamp::kRemovalDays * 24 * 60 * 60;
    const auto expired = [&](const QJsonValue& value) {
        const QString text = value.toString();
        if (!text.contains(QStringLiteral("/-/")))
            return false;
        const std::optional<ValueStamp> stamp = ValueStamp::parse(text);
        return stamp && stamp->isRemoval() &&
               (stamp->removedAt < now - window || stamp->removedAt > now + window);
    };
    auto it = stamps.constBegin();
    while (it != stamps.constEnd() && !expired(it.value()))
        ++it;
    if (it == stamps.constEnd())
        return stamps;
    // One pass that builds the kept table in key order (each insert lands at
    // the end), instead of removing keys one by one, each of which moves
    // every key after it.
    QJsonObject kept;
    for (auto keep = stamps.constBegin(); keep != it; ++keep)
        kept.insert(keep.key(), keep.value());
    for (++it; it != stamps.constEnd(); ++it)
        if (!expired(it.value()))
            kept.insert(it.key(), it.value());
    return kept;
}

} // namespace corvane::platform::linux_impl

// The merge of two versions of the synced-values file by their stamps: the
// rules one key follows against each kind of other writer, the properties
// that let two writers agree (the same result whichever way round, nothing
// new from merging again), and the merge's shortcuts held equal to looking
// at every key.

#include "platform/linux/SyncedValueStamps.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>
#include <tuple>

using corvane::platform::linux_impl::MergeMode;
using corvane::platform::linux_impl::mergeStamped;
using corvane::platform::linux_impl::StampClock;
using corvane::platform::linux_impl::StampedMerge;
using corvane::platform::linux_impl::StampedValues;
using corvane::platform::linux_impl::ValueStamp;
using corvane::platform::linux_impl::withoutExpiredRemovals;

namespace {

constexpr qint64 kNow = 1'800'000'000;

QString stampOf(quint64 counter, const QString& writer, const QJsonValue& value) {
    return ValueStamp{counter, writer, ValueStamp::digestOf(value), 0}.text();
}

QString removalOf(quint64 counter, const QString& writer, qint64 at = kNow) {
    return ValueStamp{counter, writer, QString(), at}.text();
}

/// One writer's table with one key `k`: a value (undefined: none) and a stamp
/// text (empty: none).
StampedValues tableWith(const QJsonValue& value, const QString& stamp) {
    StampedValues table;
    if (!value.isUndefined())
        table.values.insert(QStringLiteral("k"), value);
    if (!stamp.isEmpty())
        table.stamps.insert(QStringLiteral("k"), stamp);
    return table;
}

/// A writer's changes: keys set, removed (leaving or dropping the stamp),
/// changed without a stamp, or rewritten from an older table.
StampedValues randomStep(const StampedValues& from, const StampedValues& older, StampClock& clock,
                         QRandomGenerator& random) {
    StampedValues next = from;
    const int changes = int(random.bounded(4));
    for (int i = 0; i < changes; ++i) {
        const QString key = QStringLiteral("k%1").arg(random.bounded(6));
        const QJsonValue value = QStringLiteral("v%1").arg(random.bounded(5));
        switch (random.bounded(6)) {
        case 0: // a stamped change
            next.values.insert(key, value);
            next.stamps.insert(key, clock.next(value).text());
            break;
        case 1: // a change without a stamp
            next.values.insert(key, value);
            break;
        case 2: // a removal that leaves the stamp
            next.values.remove(key);
            break;
        case 3: // a removal of value and stamp
            next.values.remove(key);
            next.stamps.remove(key);
            break;
        case 4: // a stamped removal
            next.values.remove(key);
            next.stamps.insert(key, ValueStamp{++clock.counter, clock.writer, {}, kNow}.text());
            break;
        default: // a rewrite from an older read
            next.values.insert(key, older.values.value(key));
            if (older.values.value(key).isUndefined())
                next.values.remove(key);
            if (older.stamps.contains(key))
                next.stamps.insert(key, older.stamps.value(key));
            else
                next.stamps.remove(key);
        }
    }
    return next;
}

/// `table` with a stamp of `clock`'s for every value that has none.
StampedValues stampEverything(StampedValues table, StampClock& clock) {
    const QJsonObject values = table.values;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (!table.stamps.contains(it.key()))
            table.stamps.insert(it.key(), clock.next(it.value()).text());
    return table;
}

} // namespace

class SyncedValueStampsTest : public QObject {
    Q_OBJECT
private slots:
    void stampTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("a value") << "12/a1b2c3/0123456789abcdef" << true;
        QTest::newRow("a removal") << "12/a1b2c3/-/1800000000" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no counter") << "/a1b2c3/0123" << false;
        QTest::newRow("counter past 64 bits") << "99999999999999999999/a/0123" << false;
        QTest::newRow("negative counter") << "-1/a/0123" << false;
        QTest::newRow("no writer") << "12//0123" << false;
        QTest::newRow("a removal without a time") << "12/a/-" << false;
        QTest::newRow("a removal with a bad time") << "12/a/-/x" << false;
        QTest::newRow("too many parts") << "12/a/b/c/d" << false;
        QTest::newRow("far too long") << QStringLiteral("1/%1/0").arg(QString(200, u'w')) << false;
    }
    void stampTexts() {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        const std::optional<ValueStamp> stamp = ValueStamp::parse(text);
        QCOMPARE(stamp.has_value(), reads);
        if (stamp)
            QCOMPARE(stamp->text(), text);
    }

    void digestsAreStableAndTellValuesApart() {
        // The same in every process: a fixed value has a fixed digest.
        QCOMPARE(ValueStamp::digestOf(QStringLiteral("a")), ValueStamp::digestOf(QJsonValue("a")));
        QCOMPARE(ValueStamp::digestOf(QStringLiteral("")).size(), 16);
        const QList<QJsonValue> values{QStringLiteral("1"),
                                       1,
                                       QJsonValue(true),
                                       QStringLiteral(""),
                                       QJsonValue(QJsonValue::Null),
                                       QJsonArray{1},
                                       QStringLiteral("[1]")};
        for (int i = 0; i < values.size(); ++i)
            for (int j = i + 1; j < values.size(); ++j)
                QVERIFY2(ValueStamp::digestOf(values[i]) != ValueStamp::digestOf(values[j]),
                         qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }

    // One key, ours against the file's: which value stays, and whether the
    // file must be written again to hold it.
    void oneKey_data() {
        QTest::addColumn<QJsonValue>("ours");
        QTest::addColumn<QString>("ourStamp");
        QTest::addColumn<QJsonValue>("file");
        QTest::addColumn<QString>("fileStamp");
        QTest::addColumn<QJsonValue>("kept");
        QTest::addColumn<bool>("fileBehind");
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonValue v0(QStringLiteral("v0")), v1(QStringLiteral("v1"));
        const QString a = QStringLiteral("aaaa"), b = QStringLiteral("bbbb");
        QTest::newRow("a later stamped change stands")
            << v0 << stampOf(3, a, v0) << v1 << stampOf(4, b, v1) << v1 << false;
        QTest::newRow("a rewrite from an older read loses")
            << v1 << stampOf(4, a, v1) << v0 << stampOf(3, b, v0) << v1 << true;
        QTest::newRow("the same counter: the writer decides")
            << v0 << stampOf(4, a, v0) << v1 << stampOf(4, b, v1) << v1 << false;
        QTest::newRow("the same counter, the other way round")
            << v1 << stampOf(4, b, v1) << v0 << stampOf(4, a, v0) << v1 << true;
        QTest::newRow("a value changed under our stamp stands")
            << v0 << stampOf(9, a, v0) << v1 << stampOf(9, a, v0) << v1 << false;
        QTest::newRow("a value added without a stamp stands")
            << none << QString() << v1 << QString() << v1 << false;
        QTest::newRow("a change without stamps on an older read of ours loses")
            << QJsonValue(QStringLiteral("v2")) << stampOf(9, a, QStringLiteral("v2")) << v1
            << stampOf(3, a, v0) << QJsonValue(QStringLiteral("v2")) << true;
        QTest::newRow("a value changed without any stamp stands")
            << v0 << stampOf(2, a, v0) << v1 << QString() << v1 << false;
        QTest::newRow("a removal that left the stamp stands")
            << v0 << stampOf(9, a, v0) << none << stampOf(9, a, v0) << none << false;
        QTest::newRow("a later stamped removal stands")
            << v0 << stampOf(3, a, v0) << none << removalOf(4, b) << none << false;
        QTest::newRow("an older stamped removal loses")
            << v0 << stampOf(5, a, v0) << none << removalOf(4, b) << v0 << true;
        QTest::newRow("a key missing without a stamp keeps ours")
            << v0 << stampOf(5, a, v0) << none << QString() << v0 << true;
        QTest::newRow("a key a stamped peer wrote, missing, keeps its value")
            << v0 << stampOf(5, b, v0) << none << QString() << v0 << true;
        // Files of an earlier version, or hand edits: as the file says.
        QTest::newRow("a key without any stamp, gone, is gone")
            << v0 << QString() << none << QString() << none << false;
        QTest::newRow("a value back over a removal, without a stamp, stands")
            << none << removalOf(5, a) << v1 << removalOf(5, a) << v1 << false;
        QTest::newRow("a damaged stamp counts as none")
            << v0 << stampOf(5, a, v0) << v1 << QStringLiteral("x/y") << v1 << false;
        QTest::newRow("a counter past the bound counts as none")
            << v0 << stampOf(5, a, v0) << v1 << stampOf(9999999999999999999ULL, b, v1) << v1
            << false;
    }
    void oneKey() {
        QFETCH(QJsonValue, ours);
        QFETCH(QString, ourStamp);
        QFETCH(QJsonValue, file);
        QFETCH(QString, fileStamp);
        QFETCH(QJsonValue, kept);
        QFETCH(bool, fileBehind);
        for (const MergeMode mode : {MergeMode::Shortcuts, MergeMode::Literal}) {
            StampClock clock{20, QStringLiteral("cccc")};
            const StampedMerge merge = mergeStamped(tableWith(ours, ourStamp),
                                                    tableWith(file, fileStamp), clock, kNow, mode);
            QCOMPARE(merge.merged.values.value(QStringLiteral("k")), kept);
            QCOMPARE(merge.fileBehind, fileBehind);
            QCOMPARE(merge.changed.contains(QStringLiteral("k")), kept != ours);
            // Whatever stays is recorded by its stamp, so the next merge
            // of the same file tells it from a change made without stamps.
            const std::optional<ValueStamp> stamp =
                ValueStamp::parse(merge.merged.stamps.value(QStringLiteral("k")).toString());
            if (stamp && !kept.isUndefined())
                QCOMPARE(stamp->digest, ValueStamp::digestOf(kept));
            if (stamp && kept.isUndefined())
                QVERIFY(stamp->isRemoval());
            // Only a key no side ever stamped stays without a stamp.
            if (!kept.isUndefined() && !stamp)
                QVERIFY(ourStamp.isEmpty() && ValueStamp::parse(fileStamp) == std::nullopt);
        }
    }

    // The same value on both sides keeps the later of the two stamps,
    // whichever side holds it: an older copy of a value must not pull the
    // stamp back, or a copy older still wins over it next.
    void anEqualValueKeepsTheLaterStamp_data() {
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kept");
        const QJsonValue x(QStringLiteral("x"));
        const QString a = QStringLiteral("aaaa"), b = QStringLiteral("bbbb");
        QTest::newRow("ours later") << stampOf(7, a, x) << stampOf(5, b, x) << stampOf(7, a, x);
        QTest::newRow("the file's later")
            << stampOf(5, a, x) << stampOf(7, b, x) << stampOf(7, b, x);
        QTest::newRow("two removals, ours later")
            << removalOf(7, a) << removalOf(5, b) << removalOf(7, a);
        QTest::newRow("two removals, the file's later")
            << removalOf(5, a) << removalOf(7, b) << removalOf(7, b);
    }
    void anEqualValueKeepsTheLaterStamp() {
        QFETCH(QString, ours);
        QFETCH(QString, file);
        QFETCH(QString, kept);
        const bool removal = ValueStamp::parse(ours)->isRemoval();
        const QJsonValue value = removal ? QJsonValue(QJsonValue::Undefined) : QJsonValue("x");
        for (const MergeMode mode : {MergeMode::Shortcuts, MergeMode::Literal}) {
            StampClock clock{20, QStringLiteral("cccc")};
            const StampedMerge merge =
                mergeStamped(tableWith(value, ours), tableWith(value, file), clock, kNow, mode);
            QCOMPARE(merge.merged.stamps.value(QStringLiteral("k")).toString(), kept);
            QVERIFY(merge.changed.isEmpty());
        }
    }

    // A counter far past any a clock reaches is damage: it reads as no stamp
    // and never moves the clock, so the stamps written after it still read.
    void aCounterPastTheBoundMovesNoClock_data() {
        QTest::addColumn<QString>("stamp");
        QTest::newRow("19 digits") << "9999999999999999999/ffff/0123456789abcdef";
        QTest::newRow("20 digits") << "18446744073709551615/ffff/0123456789abcdef";
        QTest::newRow("just past 2^62") << "4611686018427387905/ffff/0123456789abcdef";
        QTest::newRow("a removal, 19 digits") << "9999999999999999999/ffff/-/253402300799";
    }
    void aCounterPastTheBoundMovesNoClock() {
        QFETCH(QString, stamp);
        QVERIFY(!ValueStamp::parse(stamp));
        StampedValues file;
        file.values.insert(QStringLiteral("k"), QStringLiteral("x"));
        file.stamps.insert(QStringLiteral("other"), stamp);
        StampClock clock{3, QStringLiteral("aaaa")};
        (void)mergeStamped({}, file, clock, kNow);
        (void)mergeStamped({}, file, clock, kNow, MergeMode::Literal);
        QVERIFY(clock.counter < 100);
        QVERIFY(ValueStamp::parse(clock.next(QStringLiteral("y")).text()));
        // The largest sane counter still reads.
        QVERIFY(ValueStamp::parse(
            QStringLiteral("%1/ffff/0123456789abcdef").arg(ValueStamp::kLargestCounter)));
    }

    // Two writers that each merge the other's file end with the same values
    // whichever merges first, and merging again changes nothing: after one
    // write each they agree and stop writing.
    void twoStampedFilesAgreeWhicheverWayRound() {
        QRandomGenerator random(51);
        for (int round = 0; round < 300; ++round) {
            StampClock a{0, QStringLiteral("aaaa")}, b{0, QStringLiteral("bbbb")};
            StampedValues base;
            base = randomStep(base, base, a, random);
            StampedValues ours = base, theirs = base;
            for (int step = 0; step < 3; ++step) {
                ours = randomStep(ours, base, a, random);
                theirs = randomStep(theirs, base, b, random);
            }
            // Only stamped files: every value its stamp records.
            ours = stampEverything(mergeStamped({}, ours, a, kNow).merged, a);
            theirs = stampEverything(mergeStamped({}, theirs, b, kNow).merged, b);
            StampClock a2 = a, b2 = b;
            const StampedMerge atA = mergeStamped(ours, theirs, a2, kNow);
            const StampedMerge atB = mergeStamped(theirs, ours, b2, kNow);
            QCOMPARE(atA.merged.values, atB.merged.values);
            QCOMPARE(atA.merged.stamps, atB.merged.stamps);
            // A's write read by B (and B's by A) changes no value and asks
            // for no write: the two stop there.
            for (const auto& [reader, written, clock] : {std::tuple{atB.merged, atA.merged, &b2},
                                                         std::tuple{atA.merged, atB.merged, &a2}}) {
                const StampedMerge again = mergeStamped(reader, written, *clock, kNow);
                QVERIFY(again.changed.isEmpty());
                QVERIFY(!again.fileBehind);
                QCOMPARE(again.merged.values, reader.values);
                QCOMPARE(again.merged.stamps, reader.stamps);
            }
        }
    }

    // The merge that skips what agrees gives exactly what looking at every
    // key gives: values, stamps, changed keys, whether a write is due, and
    // the clock.
    void theShortcutsChangeNothing() {
        QRandomGenerator random(1100);
        StampClock ourClock{0, QStringLiteral("aaaa")}, theirClock{0, QStringLiteral("bbbb")};
        StampedValues known, file, older;
        for (int step = 0; step < 2000; ++step) {
            const StampedValues before = file;
            file = randomStep(file, older, theirClock, random);
            if (random.bounded(3) == 0)
                older = before;
            StampClock shortcut = ourClock, literal = ourClock;
            const StampedMerge fast = mergeStamped(known, file, shortcut, kNow);
            const StampedMerge slow = mergeStamped(known, file, literal, kNow, MergeMode::Literal);
            QCOMPARE(fast.merged.values, slow.merged.values);
            QCOMPARE(fast.merged.stamps, slow.merged.stamps);
            QCOMPARE(fast.changed, slow.changed);
            QCOMPARE(fast.fileBehind, slow.fileBehind);
            QCOMPARE(shortcut, literal);
            known = fast.merged;
            ourClock = shortcut;
            theirClock.see(ourClock.counter);
            // Now and then we write what we know, as a save does.
            if (random.bounded(4) == 0)
                file = known;
        }
    }

    // Removals are remembered thirty days from their date; one dated further
    // ahead than that (a damaged date, year 9999) is no date at all and goes
    // too, while a clock a little ahead of ours is no damage.
    void removalsExpireAfterThirtyDays() {
        QJsonObject stamps{
            {QStringLiteral("old"), removalOf(1, QStringLiteral("a"), kNow - 31 * 86400)},
            {QStringLiteral("recent"), removalOf(2, QStringLiteral("a"), kNow - 29 * 86400)},
            {QStringLiteral("value"), stampOf(3, QStringLiteral("a"), 1)},
            {QStringLiteral("a clock ahead"), removalOf(4, QStringLiteral("a"), kNow + 3600)},
            {QStringLiteral("year 9999"), removalOf(5, QStringLiteral("a"), 253402300799)},
            {QStringLiteral("damaged"), QStringLiteral("x/-/1")}};
        const QJsonObject kept = withoutExpiredRemovals(stamps, kNow);
        QCOMPARE(kept.keys(),
                 (QStringList{QStringLiteral("a clock ahead"), QStringLiteral("damaged"),
                              QStringLiteral("recent"), QStringLiteral("value")}));
        // Nothing to sweep: the same table.
        QCOMPARE(withoutExpiredRemovals(kept, kNow), kept);
    }

    // The sweep in one pass keeps exactly what removing the expired keys one
    // by one keeps, over tables of every mix.
    void theSweepKeepsWhatRemovingOneByOneKeeps() {
        QRandomGenerator random(284);
        for (int round = 0; round < 200; ++round) {
            QJsonObject stamps;
            const int size = int(random.bounded(40));
            for (int i = 0; i < size; ++i) {
                const QString key = QStringLiteral("k%1").arg(random.bounded(60));
                const qint64 at = kNow + (qint64(random.bounded(200)) - 100) * 86400;
                stamps.insert(key, random.bounded(2) ? removalOf(i + 1, QStringLiteral("a"), at)
                                                     : stampOf(i + 1, QStringLiteral("a"), key));
            }
            QJsonObject literal = stamps;
            for (auto it = stamps.constBegin(); it != stamps.constEnd(); ++it) {
                const std::optional<ValueStamp> stamp = ValueStamp::parse(it->toString());
                if (stamp && stamp->isRemoval() &&
                    std::abs(kNow - stamp->removedAt) > ValueStamp::kRemovalDays * 86400)
                    literal.remove(it.key());
            }
            QCOMPARE(withoutExpiredRemovals(stamps, kNow), literal);
        }
    }

    void theStampsLiveBesideTheValues() {
        const QJsonObject file{{QStringLiteral("a"), QStringLiteral("1")},
                               {QString(ValueStamp::kMember),
                                QJsonObject{{QStringLiteral("a"), stampOf(1, "w", "1")}}}};
        const StampedValues table = StampedValues::fromFile(file);
        QCOMPARE(table.values.keys(), QStringList{QStringLiteral("a")});
        QCOMPARE(table.stamps.size(), 1);
        QCOMPARE(table.toFile(), file);
        // A stamps member that is no object holds no stamps, and is no value.
        const StampedValues odd = StampedValues::fromFile(
            {{QStringLiteral("a"), 1}, {QString(ValueStamp::kMember), QStringLiteral("x")}});
        QCOMPARE(odd.values.keys(), QStringList{QStringLiteral("a")});
        QVERIFY(odd.stamps.isEmpty());
        // Without stamps the file is the values alone, as earlier versions
        // wrote it.
        QCOMPARE((StampedValues{odd.values, {}}.toFile()), odd.values);
    }
};

QTEST_GUILESS_MAIN(SyncedValueStampsTest)
#include "tst_synced_value_stamps.moc"

// A change made on purpose to a value of the synced-values file stands: a
// value put back to what it was, or a key removed, by the other device's
// store or by a sync tool or editor that read the file after our write. No
// store writes its own value over such a change, and two stores on one file
// agree after a few writes instead of writing over each other without end.
//
// Every outside edit here keeps each member of the file it does not mean to
// change exactly as it read it, as a sync tool or an editor does.

#include "fixtures/FileWrites.h"
#include "fixtures/OutsideWriter.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/linux/SyncedValueStamps.h"
#include "platform/testing/CapturedOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using corvane::fixtures::bytesAt;
using corvane::fixtures::objectOf;
using corvane::platform::linux_impl::JsonFileKeyValueStore;
using corvane::platform::linux_impl::ValueStamp;
using corvane::platform::testing::CapturedOutput;
using corvane::testing::FileWrites;
using corvane::testing::roundsToSettle;

namespace {

const QString kKey = QStringLiteral("k");

/// Replaces the file at `path` in one step with `values`.
bool replaceWith(const QString& path, const QJsonObject& values) {
    const QByteArray bytes = QJsonDocument(values).toJson();
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

/// An outside edit of the file: reads it, lets `change` change what it read
/// and replaces the file with the result, every other member as read.
bool editFile(const QString& path, const std::function<void(QJsonObject&)>& change) {
    QJsonObject values = objectOf(bytesAt(path));
    change(values);
    return replaceWith(path, values);
}

std::optional<QString> textIn(const QJsonObject& values, const QString& key) {
    if (!values.contains(key))
        return std::nullopt;
    return values.value(key).toString();
}

QString described(const std::optional<QString>& text) {
    return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("nothing");
}

} // namespace

class SyncedValuesChangesOnPurposeTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_.emplace();
        path_ = dir_->filePath(QStringLiteral("synced-values.json"));
        output_ = std::make_shared<CapturedOutput>();
    }
    void cleanup() { dir_.reset(); }

    // Two stores on one file, two devices: one writes a new value, the other
    // takes it in and the user there puts the earlier value back, or removes
    // the key (the stores have no removal of their own: an edit of the file
    // on that side removes it, and that side's store reads it first). Each
    // turn names the side that changes the other's value back; rows with two
    // turns do it on each side in turn. After each change on purpose the
    // stores settle within a few writes, agree, and the change stands.
    void aChangeBackOnTheOtherDeviceStandsAndBothSettle_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("turns");
        QTest::newRow("put back on B") << "put back" << QStringList{"B"};
        QTest::newRow("put back on A") << "put back" << QStringList{"A"};
        QTest::newRow("put back on B, then on A") << "put back" << QStringList{"B", "A"};
        QTest::newRow("removed on B") << "remove" << QStringList{"B"};
        QTest::newRow("removed on A") << "remove" << QStringList{"A"};
        QTest::newRow("removed on B, then on A") << "remove" << QStringList{"B", "A"};
    }
    void aChangeBackOnTheOtherDeviceStandsAndBothSettle() {
        QFETCH(QString, change);
        QFETCH(QStringList, turns);
        JsonFileKeyValueStore a(path_, output_);
        a.waitForWorker();
        JsonFileKeyValueStore b(path_, output_);
        b.waitForWorker();
        const QList<JsonFileKeyValueStore*> both{&a, &b};
        const auto busy = [&] { return a.hasUnwrittenChange(kKey) || b.hasUnwrittenChange(kKey); };
        // A value both sides hold to begin with, for "put back".
        if (change == "put back") {
            QVERIFY(a.setString(kKey, QStringLiteral("v0")));
            QVERIFY(roundsToSettle(path_, both, busy));
            QCOMPARE(b.string(kKey), QStringLiteral("v0"));
        }
        int version = 0;
        for (const QString& side : turns) {
            JsonFileKeyValueStore& changer = side == u"B" ? b : a;
            JsonFileKeyValueStore& writer = side == u"B" ? a : b;
            const std::optional<QString> earlier = writer.string(kKey);
            const QString newer = QStringLiteral("v%1").arg(++version);
            QVERIFY(writer.setString(kKey, newer));
            changer.refresh();
            QCoreApplication::processEvents();
            QCOMPARE(changer.string(kKey), newer);

            // The writes that follow the change on purpose are counted.
            std::optional<FileWrites> writes;
            std::optional<QString> expected;
            if (change == "put back") {
                expected = earlier;
                QVERIFY(changer.setString(kKey, *earlier));
                writes.emplace(path_);
            } else {
                QVERIFY(editFile(path_, [](QJsonObject& values) { values.remove(kKey); }));
                writes.emplace(path_);
                changer.refresh();
            }
            QVERIFY(writes->isWatching());
            const std::optional<int> rounds = roundsToSettle(path_, both, busy);
            const QString counts =
                QStringLiteral("turn on %1: %2 writes after the change, %3; A has %4, B has %5, "
                               "the file %6, %7 wanted")
                    .arg(side)
                    .arg(writes->count())
                    .arg(rounds ? QStringLiteral("settled in %1 rounds").arg(*rounds)
                                : QStringLiteral("never settled"))
                    .arg(described(a.string(kKey)), described(b.string(kKey)),
                         described(textIn(objectOf(bytesAt(path_)), kKey)), described(expected));
            qInfo("%s", qPrintable(counts));
            QVERIFY2(rounds, qPrintable(counts));
            QVERIFY2(writes->count() <= 3, qPrintable(counts));
            QVERIFY2(a.string(kKey) == expected && b.string(kKey) == expected, qPrintable(counts));
            QVERIFY2(textIn(objectOf(bytesAt(path_)), kKey) == expected, qPrintable(counts));
        }
    }

    // A sync tool reads the file after our write, holds it for a while and
    // then replaces it with our key removed, or put back to the value before
    // ours, everything else as it read it. The store takes that in and never
    // writes its own value back: not at once, and not with a later write of
    // another key.
    void anOutsideChangeMadeAfterReadingOursStands_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("holdMs");
        // Outside writes before the one that makes the change, each carrying
        // our value as it read it.
        QTest::addColumn<int>("writesBefore");
        QTest::newRow("removed 0.1 s after its read") << "remove" << 100 << 0;
        QTest::newRow("removed 5 s after its read") << "remove" << 5000 << 0;
        QTest::newRow("put back 0.1 s after its read") << "put back" << 100 << 0;
        QTest::newRow("put back 5 s after its read") << "put back" << 5000 << 0;
        QTest::newRow("removed after five writes that carried ours") << "remove" << 0 << 5;
    }
    void anOutsideChangeMadeAfterReadingOursStands() {
        QFETCH(QString, change);
        QFETCH(int, holdMs);
        QFETCH(int, writesBefore);
        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker();
        QVERIFY(store.setString(QStringLiteral("other"), QStringLiteral("1")));
        // A key this write adds (removed: the file is back to no such key),
        // or one whose earlier value it replaces (put back).
        if (change == "put back")
            QVERIFY(store.setString(kKey, QStringLiteral("v0")));
        QVERIFY(store.setString(kKey, QStringLiteral("v1")));

        for (int n = 1; n <= writesBefore; ++n) {
            bool carried = false;
            QVERIFY(editFile(path_, [n, &carried](QJsonObject& values) {
                carried = values.value(kKey) == QStringLiteral("v1");
                values.insert(QStringLiteral("theirs.%1").arg(n), QStringLiteral("1"));
            }));
            QVERIFY(carried);
            store.refresh();
            QCoreApplication::processEvents();
        }

        // The tool reads, holds what it read while the program runs on, then
        // replaces the file.
        std::atomic<bool> done{false};
        bool replaced = false;
        bool readOurs = false;
        std::thread tool([&] {
            QJsonObject values = objectOf(bytesAt(path_));
            readOurs = values.value(kKey) == QStringLiteral("v1");
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            if (change == "remove")
                values.remove(kKey);
            else
                values.insert(kKey, QStringLiteral("v0"));
            replaced = replaceWith(path_, values);
            done = true;
        });
        auto joinTool = qScopeGuard([&tool] { tool.join(); });
        QTRY_VERIFY_WITH_TIMEOUT(done, holdMs + 10000); // the program runs on meanwhile
        joinTool.dismiss();
        tool.join();
        QVERIFY(readOurs && replaced);

        const std::optional<QString> expected =
            change == "remove" ? std::nullopt : std::optional<QString>(QStringLiteral("v0"));
        store.refresh();
        store.waitForWorker();
        QCoreApplication::processEvents();
        store.waitForWorker();
        const auto state = [&] {
            return QStringLiteral("the store has %1, the file %2, %3 wanted")
                .arg(described(store.string(kKey)),
                     described(textIn(objectOf(bytesAt(path_)), kKey)), described(expected));
        };
        QVERIFY2(textIn(objectOf(bytesAt(path_)), kKey) == expected, qPrintable(state()));
        QVERIFY2(store.string(kKey) == expected, qPrintable(state()));
        QVERIFY(!store.hasUnwrittenChange(kKey));

        QVERIFY(store.setString(QStringLiteral("later"), QStringLiteral("1")));
        const QJsonObject file = objectOf(bytesAt(path_));
        QVERIFY2(textIn(file, kKey) == expected, qPrintable(state()));
        QVERIFY2(store.string(kKey) == expected, qPrintable(state()));
        QCOMPARE(textIn(file, QStringLiteral("later")), QStringLiteral("1"));
        QCOMPARE(textIn(file, QStringLiteral("other")), QStringLiteral("1"));
        for (int n = 1; n <= writesBefore; ++n)
            QCOMPARE(textIn(file, QStringLiteral("theirs.%1").arg(n)), QStringLiteral("1"));
    }

    // The store sets x, a peer that read it sets y, the user sets x again;
    // then a sync tool puts back the copies of the first two writes, in
    // either order. Neither undoes the deliberate x.
    void staleCopiesPutBackInAnyOrderUndoNothing_data() {
        QTest::addColumn<bool>("firstCopyFirst");
        QTest::newRow("x then y put back") << true;
        QTest::newRow("y then x put back") << false;
    }
    void staleCopiesPutBackInAnyOrderUndoNothing() {
        QFETCH(bool, firstCopyFirst);
        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker();
        QVERIFY(store.setString(kKey, QStringLiteral("x")));
        const QByteArray first = bytesAt(path_).value();
        {
            JsonFileKeyValueStore peer(path_, output_);
            peer.waitForWorker();
            QCOMPARE(peer.string(kKey), QStringLiteral("x"));
            QVERIFY(peer.setString(kKey, QStringLiteral("y")));
        }
        const QByteArray second = bytesAt(path_).value();
        store.refresh();
        QCOMPARE(store.string(kKey), QStringLiteral("y"));
        QVERIFY(store.setString(kKey, QStringLiteral("x")));

        for (const QByteArray& copy :
             firstCopyFirst ? QList{first, second} : QList{second, first}) {
            QVERIFY(replaceWith(path_, QJsonDocument::fromJson(copy).object()));
            store.refresh();
            store.waitForWorker();
            QCoreApplication::processEvents();
        }
        store.waitForWorker();
        QCOMPARE(store.string(kKey), QStringLiteral("x"));
        QCOMPARE(textIn(objectOf(bytesAt(path_)), kKey), QStringLiteral("x"));
    }

    // A damaged stamp anywhere in the file (a counter no clock reaches, a
    // removal dated year 9999) costs only itself: the store's own stamps
    // still read afterwards, so a stale copy put back still loses, and the
    // removal is not remembered for ever.
    void aDamagedStampCostsOnlyItself_data() {
        QTest::addColumn<QString>("damaged");
        QTest::newRow("a 19-digit counter") << "9999999999999999999/ffff/%1";
        QTest::newRow("a 20-digit counter") << "99999999999999999999/ffff/%1";
        QTest::newRow("a removal with a 19-digit counter, year 9999")
            << "9999999999999999999/ffff/-/253402300799";
        QTest::newRow("a removal dated year 9999") << "3/ffff/-/253402300799";
    }
    void aDamagedStampCostsOnlyItself() {
        QFETCH(QString, damaged);
        const QString stamp = damaged.contains(u'%')
                                  ? damaged.arg(ValueStamp::digestOf(QStringLiteral("o")))
                                  : damaged;
        QJsonObject file{{QString(ValueStamp::kMember), QJsonObject{{"other", stamp}}}};
        if (!stamp.contains(QStringLiteral("/-/")))
            file.insert(QStringLiteral("other"), QStringLiteral("o"));
        QVERIFY(replaceWith(path_, file));

        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker();
        QVERIFY(store.setString(kKey, QStringLiteral("v0")));
        const QByteArray stale = bytesAt(path_).value();
        QVERIFY(store.setString(kKey, QStringLiteral("v1")));
        QVERIFY(store.setString(kKey, QStringLiteral("v2")));
        const QJsonObject stamps = objectOf(bytesAt(path_)).value(ValueStamp::kMember).toObject();
        const std::optional<ValueStamp> ours = ValueStamp::parse(stamps.value(kKey).toString());
        QVERIFY2(ours && ours->counter < 1000, qPrintable(stamps.value(kKey).toString()));
        // No removal of it is remembered (a damaged one is inert text).
        if (stamp.contains(QStringLiteral("/-/")))
            QVERIFY2(!ValueStamp::parse(stamps.value(QStringLiteral("other")).toString()),
                     qPrintable(stamp));
        else
            QCOMPARE(store.string(QStringLiteral("other")), QStringLiteral("o"));

        QVERIFY(replaceWith(path_, QJsonDocument::fromJson(stale).object()));
        store.refresh();
        store.waitForWorker();
        QCoreApplication::processEvents();
        store.waitForWorker();
        QCOMPARE(store.string(kKey), QStringLiteral("v2"));
        QCOMPARE(textIn(objectOf(bytesAt(path_)), kKey), QStringLiteral("v2"));
    }

private:
    std::optional<QTemporaryDir> dir_;
    QString path_;
    std::shared_ptr<CapturedOutput> output_;
};

QTEST_GUILESS_MAIN(SyncedValuesChangesOnPurposeTest)
#include "tst_synced_values_changes_on_purpose.moc"

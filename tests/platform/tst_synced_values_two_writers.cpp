// The synced-values file shared with another writer: a second process (this
// test program started again in a child mode) adds a key of its own to the
// file every few milliseconds while the store saves keys of its own. At the
// end every key either side added must be in the file: a save that undid the
// other side's change, or an outside change that undid one of ours, counts as
// a lost change. The same with a file system that cannot swap two files, and
// with the program killed at random moments while it writes.

#include "fixtures/OutsideWriter.h"
#include "platform/AtomicFile.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/testing/CapturedOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <signal.h>
#include <unistd.h>

using corvane::fixtures::bytesAt;
using corvane::fixtures::objectOf;
using corvane::fixtures::readLineFrom;
using corvane::fixtures::runOutsideWriter;
using corvane::fixtures::stopOutsideWriter;
using corvane::platform::AtomicFile;
using corvane::platform::linux_impl::JsonFileKeyValueStore;
using corvane::platform::linux_impl::ValueStamp;
using corvane::platform::testing::CapturedOutput;

namespace {

/// How many values the store saves while the other side writes.
constexpr int kRounds = 300;

/// The child's side: "--store-writer <path> <first>". The program's store,
/// saving "mine.<first>", "mine.<first+1>", ... until it is killed.
int runStoreWriter(const QString& path, int first) {
    auto output = std::make_shared<CapturedOutput>();
    JsonFileKeyValueStore store(path, output);
    std::cout << "started" << std::endl;
    for (int n = first;; ++n) {
        const QString key = QStringLiteral("mine.%1").arg(n);
        (void)store.setString(key, key);
        QCoreApplication::processEvents();
    }
}

/// The child's side: "--store-poster <path> <first>". The program's store,
/// posting "mine.<first>", "mine.<first+1>", ... every 2 ms, as a user who
/// keeps adding commands does, until it is killed.
int runStorePoster(const QString& path, int first) {
    auto output = std::make_shared<CapturedOutput>();
    JsonFileKeyValueStore store(path, output);
    std::cout << "started" << std::endl;
    for (int n = first;; ++n) {
        const QString key = QStringLiteral("mine.%1").arg(n);
        store.post(key, key, JsonFileKeyValueStore::Expected::anything());
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

/// Starts this program again in a child mode (`arguments`); whether it
/// started and said `firstLine`.
bool startChild(QProcess& child, const QStringList& arguments, const QByteArray& firstLine) {
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    return child.waitForStarted() && readLineFrom(child) == firstLine;
}

/// The program killed again and again at random moments while it saves
/// beside an outside writer.
struct KilledRuns {
    QString outsideMode; // how the outside writer writes (see runOutsideWriter)
    QString childMode;   // how the program saves: "--store-writer" or "--store-poster"
    int kills = 0;
    int shortestMs = 0; // each run lasts this long, and up to `spreadMs` more
    int spreadMs = 0;
};

/// Puts "{}" at `path`, starts an outside writer on it, and meanwhile starts
/// and kills the program `run.kills` times; each start saves keys of its own
/// numbered from its own 100,000. How many keys the outside writer wrote, or
/// -1 when a child did not start, end or say so.
int killWhileBothWrite(const QString& path, const KilledRuns& run) {
    {
        QFile first(path);
        if (!first.open(QIODevice::WriteOnly) || first.write("{}") != 2)
            return -1;
    }
    QProcess outside;
    if (!startChild(outside, {QStringLiteral("--outside-writer"), run.outsideMode, path},
                    "started"))
        return -1;
    for (int kill = 0; kill < run.kills; ++kill) {
        QProcess program;
        if (!startChild(program, {run.childMode, path, QString::number(kill * 100000)}, "started"))
            return -1;
        QThread::msleep(run.shortestMs + QRandomGenerator::global()->bounded(run.spreadMs));
        ::kill(pid_t(program.processId()), SIGKILL);
        if (!program.waitForFinished(60000))
            return -1;
    }
    return stopOutsideWriter(outside);
}

/// The keys "<side>.<first>" to "<side>.<last>" that `file` lacks.
QStringList keysMissing(const QJsonObject& file, const QString& side, int first, int last) {
    QStringList missing;
    for (int n = first; n <= last; ++n) {
        const QString key = side + QLatin1Char('.') + QString::number(n);
        if (!file.contains(key))
            missing.append(key);
    }
    return missing;
}

/// The rows of a test run on a file system that can swap two files and on
/// one that cannot (column "swaps").
void addSwapRows() {
    QTest::addColumn<bool>("swaps");
    QTest::newRow("swap") << true;
    QTest::newRow("no swap") << false;
}

/// The store on a file of its own, with one value of its own saved.
struct StoreOnFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("synced-values.json"));
    std::shared_ptr<CapturedOutput> output = std::make_shared<CapturedOutput>();
    JsonFileKeyValueStore store{path, output};
    StoreOnFile() { (void)store.setString(QStringLiteral("mine.0"), QStringLiteral("mine.0")); }
};

} // namespace

class SyncedValuesTwoWritersTest : public QObject {
    Q_OBJECT
private slots:
    void noWriterUndoesTheOthersChanges_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("swaps");
        // Lost changes of the other side allowed per 1,000; the store loses
        // none of its own in any row.
        QTest::addColumn<int>("lossPerMille");
        QTest::newRow("the other side replaces the file") << "replace" << true << 0;
        // A rewrite in place cannot check what it overwrites: a save of ours
        // that lands between its read and its rewrite is undone by it, and
        // the store writes it again. What the store must never do is set a
        // half-written file aside as broken, or lose more than a sliver of
        // the other side's changes.
        QTest::newRow("the other side rewrites in place") << "in-place" << true << 20;
        // Without the swap an ordinary rename writes over a file replaced
        // between the last check and it; nothing waits in that window, yet a
        // machine under full load may stop this thread inside it. Over 1,000
        // rounds on a quiet machine the loss stays below 1 % (see
        // tools/synced_values_contention); the few hundred keys the other
        // side writes here, under a full load of busy loops, have lost up to
        // 3.4 %, so these rows allow 5 %: they catch a fallback that loses
        // much (a wait or a sync inside the window lost 6-16 %).
        QTest::newRow("no swap, the other side replaces the file") << "replace" << false << 50;
        QTest::newRow("no swap, the other side rewrites in place") << "in-place" << false << 50;
    }
    void noWriterUndoesTheOthersChanges() {
        QFETCH(QString, mode);
        QFETCH(bool, swaps);
        QFETCH(int, lossPerMille);
        AtomicFile::setExchangeRefused(!swaps);
        auto swapBack = qScopeGuard([] { AtomicFile::setExchangeRefused(false); });
        StoreOnFile on;
        auto& [folder, path, output, store] = on;
        QProcess writer;
        QVERIFY(startChild(writer, {QStringLiteral("--outside-writer"), mode, path}, "started"));
        int failedSaves = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const QString key = QStringLiteral("mine.%1").arg(round);
            failedSaves += !store.setString(key, key);
            QCoreApplication::processEvents(); // the watcher takes in the other side's keys
        }
        const int theirs = stopOutsideWriter(writer);
        QVERIFY(theirs > 0);

        // A save that failed is written by the next one.
        QVERIFY2(store.setString(QStringLiteral("last"), QStringLiteral("last")),
                 qPrintable(output->lines().join(u'\n')));
        store.refresh();
        const QJsonObject final = objectOf(bytesAt(path));
        const int theirsLost = int(keysMissing(final, QStringLiteral("theirs"), 1, theirs).size());
        const int oursLost = int(keysMissing(final, QStringLiteral("mine"), 1, kRounds).size());
        const QStringList copies =
            QDir(folder.path()).entryList({QStringLiteral("synced-values.broken-*")}, QDir::Files);
        const QString counts = QStringLiteral("%1: %2 of %3 outside keys lost, %4 of %5 own keys "
                                              "lost, %6 saves failed, %7 copies moved aside")
                                   .arg(mode)
                                   .arg(theirsLost)
                                   .arg(theirs)
                                   .arg(oursLost)
                                   .arg(kRounds)
                                   .arg(failedSaves)
                                   .arg(copies.size());
        qInfo("%s", qPrintable(counts));
        QVERIFY2(copies.isEmpty(), qPrintable(counts));
        // A save that could not be made at once stays pending and is written
        // by a later one: only what is missing from the file counts.
        QVERIFY2(theirsLost * 1000 <= theirs * lossPerMille, qPrintable(counts));
        QVERIFY2(oursLost == 0, qPrintable(counts));
        // What the store holds is what the file holds (the stamps beside
        // the values are no value).
        for (const QString& key : final.keys())
            if (key != ValueStamp::kMember)
                QCOMPARE(store.string(key), final.value(key).toString());
    }

    void aWriterStalledBetweenItsReadAndItsWriteUndoesNothingOfOurs_data() { addSwapRows(); }
    // The other writer reads the file and is stopped there (a loaded machine,
    // a suspended process) while the store saves values of its own for a
    // while; then it rewrites the file in place from its old read. What it
    // undid of ours is written again, by the store itself, and its own key
    // stays.
    void aWriterStalledBetweenItsReadAndItsWriteUndoesNothingOfOurs() {
        QFETCH(bool, swaps);
        AtomicFile::setExchangeRefused(!swaps);
        auto swapBack = qScopeGuard([] { AtomicFile::setExchangeRefused(false); });
        StoreOnFile on;
        auto& [folder, path, output, store] = on;
        QProcess writer;
        QVERIFY(startChild(
            writer, {QStringLiteral("--outside-writer"), QStringLiteral("held"), path}, "read"));
        // The stall lasts as long as these saves take: some, and for longer
        // than a second, which once bounded how late an undo was mended.
        QElapsedTimer stall;
        stall.start();
        int saved = 0;
        while (saved < 20 || stall.elapsed() < 1500) {
            const QString key = QStringLiteral("mine.%1").arg(++saved);
            QVERIFY(store.setString(key, key));
        }
        writer.write("go\n");
        QCOMPARE(readLineFrom(writer), QByteArray("written 1"));
        QVERIFY(writer.waitForFinished(60000));

        store.refresh(); // sees the rewrite, and writes back what it undid
        const QJsonObject final = objectOf(bytesAt(path));
        const QStringList lost = keysMissing(final, QStringLiteral("mine"), 0, saved);
        QVERIFY2(lost.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 own keys lost: %3; %4")
                                .arg(lost.size())
                                .arg(saved + 1)
                                .arg(lost.join(u' '), output->lines().join(u'\n'))));
        QVERIFY(final.contains(QStringLiteral("theirs.1")));
        QCOMPARE(store.string(QStringLiteral("theirs.1")), QStringLiteral("theirs.1"));
        QVERIFY(!store.hasUnwrittenChange(QStringLiteral("mine.1")));
    }

    void aWriterThatKeepsUndoingOursDoesNotKeepTheStoreBusy_data() { addSwapRows(); }
    // Another writer keeps putting back a copy of its own that lacks our
    // values, with no pause. Every read of its copy finds the file behind,
    // yet a save gives up after its tries and leaves the rest to its retry,
    // with pauses: it never keeps the worker (and a main thread that waits
    // for it) saving for as long as that writer writes. Once it stops, what
    // we saved is written, beside what it wrote.
    void aWriterThatKeepsUndoingOursDoesNotKeepTheStoreBusy() {
        QFETCH(bool, swaps);
        AtomicFile::setExchangeRefused(!swaps);
        auto swapBack = qScopeGuard([] { AtomicFile::setExchangeRefused(false); });
        StoreOnFile on;
        auto& [folder, path, output, store] = on;
        QProcess writer;
        QVERIFY(startChild(writer,
                           {QStringLiteral("--outside-writer"), QStringLiteral("own-copy"), path},
                           "started"));
        constexpr int kSaves = 3;
        for (int n = 1; n <= kSaves; ++n) {
            const QString key = QStringLiteral("mine.%1").arg(n);
            (void)store.setString(key, key);
        }
        const int theirs = stopOutsideWriter(writer);
        QVERIFY2(theirs > 0, "the store kept saving for as long as the other writer wrote");

        const auto holdsAll = [&] {
            const QJsonObject file = objectOf(bytesAt(path));
            return keysMissing(file, QStringLiteral("mine"), 0, kSaves).isEmpty() &&
                   file.contains(QStringLiteral("theirs.%1").arg(theirs));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(holdsAll(), qPrintable(output->lines().join(u'\n')), 60000);
        store.waitForWorker();
        for (int n = 0; n <= kSaves; ++n)
            QVERIFY(!store.hasUnwrittenChange(QStringLiteral("mine.%1").arg(n)));
    }

    // The program is killed at random moments while it saves and the other
    // side keeps adding keys: a file a swap took out of place holds the other
    // side's newest keys until it is merged, so the next start merges every
    // such file before it removes any. Nothing of either side is lost.
    void aKilledWriterLosesNothingOfTheOtherSide() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("synced-values.json"));
        const int theirs = killWhileBothWrite(path, {.outsideMode = QStringLiteral("replace"),
                                                     .childMode = QStringLiteral("--store-writer"),
                                                     .kills = 12,
                                                     .shortestMs = 20,
                                                     .spreadMs = 60});
        QVERIFY(theirs >= 0);

        // The next start.
        auto output = std::make_shared<CapturedOutput>();
        JsonFileKeyValueStore store(path, output);
        store.waitForWorker();
        QVERIFY(store.setString(QStringLiteral("last"), QStringLiteral("last")));
        const QJsonObject final = objectOf(bytesAt(path));
        const QStringList lost = keysMissing(final, QStringLiteral("theirs"), 1, theirs);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 outside keys lost; %3")
                                                .arg(lost.size())
                                                .arg(theirs)
                                                .arg(output->lines().join(u'\n'))));
        // No leftover is unclaimed: the start merged each one and has removed
        // it, or holds it (locked, so not listed) until the file holds what it
        // adds.
        QCOMPARE(AtomicFile::leftovers(path), QStringList());
    }

    // The same beside a plain sync tool, which renames its file over ours
    // whatever is in place, and a program that keeps adding keys: killed 40
    // times at random moments, then started once cleanly. Every key of the
    // other side is in the file, and the files left beside it are gone once
    // their keys are in it.
    void aProgramKilledBesideAPlainSyncToolLosesNothingOfIt() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("synced-values.json"));
        const int theirs = killWhileBothWrite(path, {.outsideMode = QStringLiteral("rename"),
                                                     .childMode = QStringLiteral("--store-poster"),
                                                     .kills = 40,
                                                     .shortestMs = 10,
                                                     .spreadMs = 140});
        QVERIFY(theirs > 0);
        const QDir dir(folder.path());
        const auto beside = [&dir] {
            return dir.entryList({QStringLiteral(".synced-values.json.*.tmp")},
                                 QDir::Files | QDir::Hidden);
        };
        const int leftBeside = int(beside().size());

        // The clean start.
        auto output = std::make_shared<CapturedOutput>();
        JsonFileKeyValueStore store(path, output);
        store.waitForWorker();
        QVERIFY(store.setString(QStringLiteral("last"), QStringLiteral("last")));
        store.waitForWorker();
        const QJsonObject final = objectOf(bytesAt(path));
        const QStringList lost = keysMissing(final, QStringLiteral("theirs"), 1, theirs);
        const QString counts = QStringLiteral("%1 of %2 outside keys lost (%3); %4 files left "
                                              "beside the file before the start")
                                   .arg(lost.size())
                                   .arg(theirs)
                                   .arg(lost.join(u' '))
                                   .arg(leftBeside);
        qInfo("%s", qPrintable(counts));
        QVERIFY2(lost.isEmpty(), qPrintable(counts));
        // They go once the file has held what they add for a while.
        QTRY_VERIFY2_WITH_TIMEOUT(beside().isEmpty(),
                                  qPrintable(beside().join(u' ') + QStringLiteral("; ") + counts),
                                  20000);
        QCOMPARE(objectOf(bytesAt(path)).keys(), final.keys());
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--outside-writer") == 0)
        return runOutsideWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--store-writer") == 0)
        return runStoreWriter(QString::fromLocal8Bit(argv[2]),
                              QString::fromLocal8Bit(argv[3]).toInt());
    if (argc == 4 && qstrcmp(argv[1], "--store-poster") == 0)
        return runStorePoster(QString::fromLocal8Bit(argv[2]),
                              QString::fromLocal8Bit(argv[3]).toInt());
    SyncedValuesTwoWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_synced_values_two_writers.moc"

// Command list files made to cost a reader much: one command with a great
// many members, a list nested millions of levels deep. Each import runs in a
// child process (this test program started again) whose address space is
// capped, and must end there as the import of a plain file with the same
// known members does. And quit never waits on an import: one under way is
// dropped whole.

#include "fixtures/CraftedCommandFiles.h"
#include "model/SearchCommandStore.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <malloc.h>
#include <sys/resource.h>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::deepList;
using corvane::testing::wideCommandList;

namespace {

/// The memory an import in the child may take beyond what the child holds
/// before it starts: some ten times the largest file, far below the 600 MB
/// that a tree of millions of levels takes.
constexpr rlim_t kImportMemory = 192 * 1024 * 1024;

/// Caps this process's address space at what it maps now plus `extra`.
void capAddressSpace(rlim_t extra) {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/statm");
    const rlim_t pages = status.readAll().split(' ').first().toULongLong();
    const rlimit cap{pages * rlim_t(::sysconf(_SC_PAGESIZE)) + extra, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &cap) != 0)
        qFatal("setrlimit failed");
}

/// "--import <path>": imports the list file at `path` into an empty search
/// command store under the memory cap, and prints what came of it: the
/// commands added, each without its fresh identifier ("imported {...}"), or
/// the alert's detail ("refused ...").
int importUnderMemoryCap(int argc, char** argv) {
    // Threads take memory from one heap, so the cap counts what the import
    // uses rather than a reservation per thread.
    mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    TestEnvironment env;
    env.syncedKeyValues->setRawValue(SearchCommandStore::storeKey(), QStringLiteral("[]"));
    auto store = SearchCommandStore::create();
    capAddressSpace(kImportMemory);
    store->importItems(nullptr);
    if (!env.filePanels->answerOpen(QString::fromLocal8Bit(argv[2])))
        qFatal("no open panel");
    const bool ended = QTest::qWaitFor(
        [&] { return !store->items().isEmpty() || !env.alerts->shown.isEmpty(); }, 120000);
    if (!ended)
        std::cout << "the import did not end" << std::endl;
    for (SearchCommand command : store->items()) {
        command.identifier.clear();
        std::cout << "imported " << command.toJson().dump() << std::endl;
    }
    for (const auto& shown : env.alerts->shown)
        std::cout << "refused " << shown.alert.detail.toStdString() << std::endl;
    return 0;
}

/// What the child says of importing `bytes` (written to a file in `folder`).
QByteArray importInChild(const QTemporaryDir& folder, const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("import.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return "<the file could not be written>";
    file.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), path});
    if (!child.waitForFinished(180000))
        return "<the child did not finish>";
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return "<the child failed>\n" + child.readAll();
    return child.readAll();
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

SearchCommand search(const QString& name) {
    SearchCommand command;
    command.name = name;
    command.assignNewIdentity();
    return command;
}

} // namespace

class CraftedCommandFilesTest : public QObject {
    Q_OBJECT
private slots:
    // The import ends with the outcome of the plain file (or the one given)
    // within the memory cap.
    void craftedListsImportAsPlainOnesDo_data() {
        QTest::addColumn<QByteArray>("crafted");
        QTest::addColumn<QByteArray>("plain");   // the same known members alone, or none
        QTest::addColumn<QByteArray>("outcome"); // what the child says when there is none

        const QByteArray known = R"("name":"Wide","template":"https://example.com/?q={input}",)"
                                 R"("acceptInput":true,"keyword":"WD")";
        QTest::newRow("150,000 extra members")
            << wideCommandList(150000, known) << "[{" + known + "}]" << QByteArray();
        const QByteArray mistyped = R"("name":"Wide","acceptInput":"yes")";
        QTest::newRow("150,000 extra members, a known one mistyped")
            << wideCommandList(150000, mistyped) << "[{" + mistyped + "}]" << QByteArray();
        QTest::newRow("nested 8,000,000 levels deep")
            << deepList(8000000) << QByteArray()
            << QByteArray("refused The data is not valid JSON for commands. At line 3, values "
                          "are nested more than 64 levels deep.\n");
    }
    void craftedListsImportAsPlainOnesDo() {
        QFETCH(QByteArray, crafted);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, outcome);
        QVERIFY(crafted.size() <= CommandFile::kLargestListFile);
        QTemporaryDir folder;
        if (!plain.isEmpty())
            outcome = importInChild(folder, plain);
        QVERIFY2(outcome.startsWith("imported ") || outcome.startsWith("refused "), outcome);
        QCOMPARE(importInChild(folder, crafted), outcome);
    }

    // An import under way when the store goes or the program quits stops
    // where it is (it says so), adds nothing and writes nothing; a change
    // made before it is still written.
    void anImportUnderWayAtQuitIsDropped_data() {
        QTest::addColumn<bool>("destroyed"); // the store goes, else the quit path runs
        QTest::addColumn<int>("members");    // extra members of the command imported
        QTest::newRow("the store goes, a wide file") << true << 800000;
        QTest::newRow("quit, a wide file") << false << 800000;
        // Read whole perhaps, but not taken in yet: dropped all the same.
        QTest::newRow("quit, a plain file") << false << 0;
    }
    void anImportUnderWayAtQuitIsDropped() {
        QFETCH(bool, destroyed);
        QFETCH(int, members);
        TestEnvironment env;
        const QString key = SearchCommandStore::storeKey();
        env.syncedKeyValues->setRawValue(key, QStringLiteral("[]"));
        const QByteArray file = wideCommandList(members, R"("name":"Imported")");
        QVERIFY(file.size() <= CommandFile::kLargestListFile);
        const QString path = writeFile(env.home(), QStringLiteral("import.json"), file);
        auto store = SearchCommandStore::create();
        QVERIFY(store->appendItem(search(QStringLiteral("Kept"))));
        const int writes = env.syncedKeyValues->writeCount(key);

        store->importItems(nullptr);
        QVERIFY(env.filePanels->answerOpen(path));
        if (destroyed)
            store.reset();
        else
            QVERIFY(SyncStoreBase::finishWritesAtQuit({store.get()}).isEmpty());

        const QString dropped = QStringLiteral("importItems() %1: quit while %2 was being "
                                               "imported; nothing of it was added")
                                    .arg(key, path);
        QTRY_VERIFY2(env.output->errorLines().contains(dropped),
                     qPrintable(env.output->errorLines().join(u'\n')));
        QCoreApplication::processEvents();
        QCOMPARE(env.output->errorLines().size(), 1);
        QCOMPARE(env.syncedKeyValues->writeCount(key), writes);
        const auto stored = decodeItemList<SearchCommand>(
            env.syncedKeyValues->string(key).value_or(QString()).toUtf8());
        QVERIFY(stored);
        QCOMPARE(stored->size(), 1);
        QCOMPARE(stored->first().name, QStringLiteral("Kept"));
        if (store)
            QCOMPARE(store->items().size(), 1);
        QVERIFY(env.alerts->shown.isEmpty());
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--import") == 0)
        return importUnderMemoryCap(argc, argv);
    QCoreApplication app(argc, argv);
    CraftedCommandFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crafted_command_files.moc"

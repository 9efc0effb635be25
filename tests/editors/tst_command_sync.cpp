// Edits on the real file-backed store while a second copy of the program on
// the same file (standing in for another device) changes the list: each
// change lands on the newest list, by identifier, and none is lost.

#include "editors/CommandEditing.h"
#include "editors/SearchCommandFormModel.h"
#include "fixtures/EditorFixture.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/FileWrites.h"
#include "fixtures/TestHelpers.h"
#include "model/ScriptCommandStore.h"
#include "platform/linux/JsonFileKeyValueStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace corvane;
using corvane::testing::EditorFixture;
using corvane::testing::FileSizeLimit;
using corvane::testing::FileWrites;
using corvane::testing::namesOf;
using corvane::testing::roundsToSettle;
using corvane::testing::scriptCommand;
using corvane::testing::searchCommand;

namespace {

const SearchCommand* named(const QList<SearchCommand>& items, const QString& name) {
    for (const SearchCommand& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

QString storedList(const QList<SearchCommand>& items) {
    return *syncstore::storedText(encodeItemList(items));
}

QByteArray fileOf(const QJsonObject& values) {
    return QJsonDocument(values).toJson();
}

/// Replaces `path` with `bytes` from a child process that is not held by
/// this process's file-size limit, the way another program writes.
bool replaceFromAnotherProcess(const QString& path, const QByteArray& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        unlimited.rlim_cur = unlimited.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        QFile file(path + QStringLiteral(".other"));
        const bool ok =
            file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
        file.close();
        ::_exit(ok && ::rename(QFile::encodeName(file.fileName()).constData(),
                               QFile::encodeName(path).constData()) == 0
                    ? 0
                    : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The names in the search-command list the file at `path` holds.
QStringList namesInFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString list = QJsonDocument::fromJson(file.readAll())
                             .object()
                             .value(SearchCommandStore::storeKey())
                             .toString();
    QStringList names;
    for (const QJsonValue& command : QJsonDocument::fromJson(list.toUtf8()).array())
        names.append(command.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

class CommandSyncTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture_.emplace(); }
    void cleanup() { fixture_.reset(); }

    // The other device adds "FromLaptop" and renames "Docs"; the local change
    // lands before the file watcher has told this copy (no event is processed).
    void aLocalChangeKeepsAnotherDevicesChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("keystroke in the keyword column")
            << "keystroke" << QStringList{"Web", "Docs (laptop)", "FromLaptop"};
        QTest::newRow("form saved")
            << "save" << QStringList{"Web Search", "Docs (laptop)", "FromLaptop"};
        QTest::newRow("import") << "import"
                                << QStringList{"Web", "Docs (laptop)", "FromLaptop", "Imported"};
        QTest::newRow("delete") << "delete" << QStringList{"Docs (laptop)", "FromLaptop"};
        QTest::newRow("new command")
            << "new" << QStringList{"Web", "Docs (laptop)", "FromLaptop", "Maps"};
    }
    void aLocalChangeKeepsAnotherDevicesChange() {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        const SearchCommand web = searchCommand("Web", "W");
        const SearchCommand docs = searchCommand("Docs", "D");
        searches().setItems({web, docs});
        searches().saveItems();
        fixture_->settle();                            // on disk before the other copy reads it
        searches().setEditingItemWithContextMenu(web); // the update sheet is open
        SearchCommandFormModel editWeb(searches(), [] {});

        EditorFixture::OtherDevice laptop = fixture_->otherDevice();
        QCOMPARE(namesOf(laptop.searches->items()), (QStringList{"Web", "Docs"}));
        SearchCommand renamed = docs;
        renamed.name = QStringLiteral("Docs (laptop)");
        laptop.searches->replaceItem(docs.identifier, renamed);
        laptop.searches->appendItem(searchCommand("FromLaptop"));
        fixture_->settle({laptop.fileStore.get()}); // on disk; this copy has not looked

        if (change == "keystroke") {
            writeKeyword<SearchCommand>(searches(), web, QStringLiteral("ws"));
        } else if (change == "save") {
            editWeb.commandName = QStringLiteral("Web Search");
            editWeb.save();
        } else if (change == "import") {
            const QString file = QStringLiteral(
                "{\"name\":\"Imported\",\"icon\":\"globe\",\"template\":\"https://i/\"}");
            QVERIFY(searches().importItem(file));
        } else if (change == "delete") {
            searches().removeItem(web.identifier);
        } else if (change == "new") {
            clearEditingSlots<SearchCommand>(searches());
            SearchCommandFormModel add(searches(), [] {});
            add.commandName = QStringLiteral("Maps");
            add.templateText = QStringLiteral("https://maps/?q={input}");
            add.save();
        }
        // The change was made on the list this copy knew; the store finds the
        // newer one on disk and merges the change into it.
        fixture_->settle();
        QCOMPARE(namesOf(searches().items()), names);

        fixture_->restart();
        const QList<SearchCommand> stored = searches().items();
        QCOMPARE(namesOf(stored), names);
        if (change == "keystroke")
            QCOMPARE(named(stored, "Web")->keyword, QStringLiteral("WS"));
        if (change != "delete")
            QCOMPARE(named(stored, "Docs (laptop)")->identifier, docs.identifier);
    }

    // Two stored commands with one identifier (another device, a sync tool,
    // hand editing): the later one gets a fresh identity, the list is written
    // back once and edits then reach only the command they were made on.
    void aTakenIdentifierIsReplacedOnRead() {
        const SearchCommand alpha = searchCommand("Alpha", "A");
        SearchCommand beta = searchCommand("Beta", "B");
        beta.identifier = alpha.identifier;
        const SearchCommand gamma = searchCommand("Gamma", "G");
        QVERIFY(fixture_->fileStore->setString(
            SearchCommandStore::storeKey(),
            *syncstore::storedText(encodeItemList(QList<SearchCommand>{alpha, beta, gamma}))));
        const qsizetype linesBefore = fixture_->env.output->lines().size();

        const QList<SearchCommand> read = searches().items();
        QCOMPARE(namesOf(read), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(read.at(0).identifier, alpha.identifier);
        QCOMPARE(read.at(2).identifier, gamma.identifier);
        QVERIFY(read.at(1).identifier != alpha.identifier);
        QCOMPARE(read.at(1).id.toString(QUuid::WithoutBraces).toUpper(), read.at(1).identifier);
        QCOMPARE(read.at(1).keyword, QStringLiteral("B"));
        const QStringList printed = fixture_->env.output->lines().mid(linesBefore);
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.at(0).contains(QStringLiteral("fresh")), qPrintable(printed.at(0)));

        fixture_->settle();
        writeKeyword<SearchCommand>(searches(), read.at(1), QStringLiteral("bb"));
        QCOMPARE(searches().item(read.at(1).id)->name, QStringLiteral("Beta"));

        fixture_->restart(); // the fresh identity was written back: a new read keeps it
        const QList<SearchCommand> again = searches().items();
        QCOMPARE(again.at(1).identifier, read.at(1).identifier);
        QCOMPARE(again.at(0).keyword, QStringLiteral("A"));
        QCOMPARE(again.at(1).keyword, QStringLiteral("BB"));
        QCOMPARE(fixture_->env.output->lines().size(), linesBefore + 1);
    }

    // A command whose save failed is still only in memory when another device
    // stores the list with a command of its own: the reload merges the
    // unwritten command on top of the stored list, and the next save writes
    // both.
    void aChangeNotWrittenSurvivesAnOutsideChangeOfItsList() {
        const SearchCommand web = searchCommand("Web", "W");
        searches().setItems({web});
        searches().saveItems();
        fixture_->settle();
        {
            const FileSizeLimit fullDisk(64);
            searches().appendItem(searchCommand("Maps"));
            fixture_->fileStore->waitForWorker();
            QVERIFY(searches().saveFailure());
            QVERIFY(replaceFromAnotherProcess(
                fixture_->storeFile(), fileOf({{SearchCommandStore::storeKey(),
                                                storedList({web, searchCommand("FromLaptop")})}})));
            QTRY_VERIFY(namesOf(searches().items()).contains(QStringLiteral("FromLaptop")));
            QCOMPARE(namesOf(searches().items()), (QStringList{"Web", "FromLaptop", "Maps"}));
        }
        // Space is back: the next change writes all three and its own.
        searches().appendItem(searchCommand("After"));
        fixture_->settle();
        QVERIFY(!searches().saveFailure());
        fixture_->restart();
        QCOMPARE(namesOf(searches().items()), (QStringList{"Web", "FromLaptop", "Maps", "After"}));
    }

    // Another device stores a new version of the list just as an edit is
    // made here. A short list is read and merged at once; a long one is read
    // on a worker, the edit made on the list shown meanwhile and merged into
    // the other device's list once that is read. Both changes are kept.
    void anEditMeetsAListChangedElsewhere_data() {
        QTest::addColumn<int>("templateLength");
        QTest::newRow("short list, read at once") << 100;
        QTest::newRow("long list, read on a worker") << 20000;
    }
    void anEditMeetsAListChangedElsewhere() {
        QFETCH(int, templateLength);
        QList<SearchCommand> mine;
        for (int i = 0; i < 30; ++i) {
            SearchCommand command = searchCommand(QStringLiteral("Mine %1").arg(i));
            command.templateText =
                QStringLiteral("https://example.com/") + QString(templateLength, u'x');
            mine.append(command);
        }
        searches().setItems(mine);
        searches().saveItems();
        fixture_->settle();
        QList<SearchCommand> theirs = mine;
        theirs[3].name = QStringLiteral("Renamed elsewhere");
        theirs.append(searchCommand("FromLaptop"));
        QVERIFY(replaceFromAnotherProcess(
            fixture_->storeFile(), fileOf({{SearchCommandStore::storeKey(), storedList(theirs)}})));
        fixture_->fileStore->refresh(); // the store has read it; the list has not yet

        searches().appendItem(searchCommand("Maps"));
        QTRY_VERIFY(namesOf(searches().items()).contains(QStringLiteral("FromLaptop")));
        fixture_->settle();
        const QStringList expected = namesOf(theirs) << QStringLiteral("Maps");
        QCOMPARE(namesOf(searches().items()), expected);
        fixture_->restart();
        QCOMPARE(namesOf(searches().items()), expected);
    }

    // The program starts while a sync tool still writes the file in place,
    // slowly: the default list is shown, and an edit made then is merged into
    // the user's stored list once the file reads whole, never written over it.
    void aListNeverReadWholeIsNeverWrittenOverItsFile() {
        QList<SearchCommand> mine;
        for (int i = 0; i < 16; ++i)
            mine.append(searchCommand(QStringLiteral("Mine %1").arg(i)));
        const QByteArray whole = fileOf({{SearchCommandStore::storeKey(), storedList(mine)}});
        fixture_->quit();
        QFile file(fixture_->storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(whole.left(8)) == 8 && file.flush());
        // A byte every 5 ms until told to finish, then the rest at once.
        std::atomic<bool> finish{false};
        std::thread writer([&] {
            qsizetype at = 8;
            for (; !finish && at < whole.size() - 1; ++at) {
                file.write(whole.mid(at, 1));
                file.flush();
                QThread::msleep(5);
            }
            file.write(whole.mid(at));
            file.close();
        });
        fixture_->restart();
        QCOMPARE(searches().items().size(),
                 SearchCommandStore::defaultSearchCommands(false).size());
        searches().appendItem(searchCommand("Edit"));
        QTRY_VERIFY(searches().saveFailure()); // another program is still writing
        finish = true;
        writer.join();
        QTRY_VERIFY_WITH_TIMEOUT(searches().items().size() == 17, 10000);
        fixture_->settle();
        QStringList expected = namesOf(mine);
        expected.append(QStringLiteral("Edit"));
        QCOMPARE(namesOf(searches().items()), expected);
        fixture_->restart();
        QCOMPARE(namesOf(searches().items()), expected);
    }

    // The script list is damaged and no copy of it can be made yet, so a new
    // script stays in memory and its pane says so; a search command saved
    // later does not clear that: only the script list's own save does.
    void aFailureStaysUntilItsOwnListIsWritten() {
        QVERIFY(fixture_->fileStore->setString(ScriptCommandStore::storeKey(),
                                               QStringLiteral("[{\"name\": 1}")));
        {
            const FileSizeLimit fullDisk(4);
            fixture_->restart();
            QCOMPARE(scripts().items().size(), 0);
            scripts().appendItem(scriptCommand("Mine"));
            QVERIFY(scripts().saveFailure());
        }
        searches().appendItem(searchCommand("Later"));
        fixture_->settle();
        QVERIFY(!searches().saveFailure());
        QVERIFY(scripts().saveFailure());
        scripts().appendItem(scriptCommand("Second"));
        fixture_->settle();
        QVERIFY(!scripts().saveFailure());
    }

    // At quit a change that still cannot be written is named (a line on the
    // error stream, and what the notice says): kept when it went to a
    // recovery file, which the next start merges and then removes; lost, with
    // the reason, when that file could not be written either.
    void aChangeNotWrittenAtQuitIsKeptOrNamedAsLost_data() {
        QTest::addColumn<int>("fileSizeLimit");
        QTest::addColumn<bool>("kept");
        // The list file is larger than 3000 bytes, the recovery file is not.
        QTest::newRow("kept in the recovery file") << 3000 << true;
        QTest::newRow("no room for the recovery file either") << 64 << false;
    }
    void aChangeNotWrittenAtQuitIsKeptOrNamedAsLost() {
        QFETCH(int, fileSizeLimit);
        QFETCH(bool, kept);
        scripts().appendItem(scriptCommand("Long", QString(4096, u'x')));
        searches().setItems({searchCommand("Web")});
        searches().saveItems();
        fixture_->settle();
        const QString recovery =
            platform::linux_impl::JsonFileKeyValueStore::recoveryFilePath(fixture_->storeFile());
        {
            const FileSizeLimit fullDisk(static_cast<rlim_t>(fileSizeLimit));
            searches().appendItem(searchCommand("Maps"));
            const SyncStoreBase::UnsavedAtQuit unsaved =
                SyncStoreBase::finishWritesAtQuit({&searches(), &scripts()});
            const QStringList errors = fixture_->env.output->errorLines();
            const auto saysOnError = [&errors](const QString& text) {
                return std::any_of(errors.begin(), errors.end(),
                                   [&text](const QString& line) { return line.contains(text); });
            };
            if (kept) {
                QCOMPARE(unsaved.kept, QStringList{"Maps"});
                QVERIFY(unsaved.lost.isEmpty());
                QVERIFY(saysOnError(QStringLiteral("not saved at quit: Maps; kept for the next "
                                                   "start")));
            } else {
                QCOMPARE(unsaved.kept, QStringList());
                const QList<SyncStoreBase::UnsavedAtQuit::Lost> lost{
                    {{QStringLiteral("Maps")}, QStringLiteral("File too large")}};
                QCOMPARE(unsaved.lost, lost);
                QVERIFY(saysOnError(QStringLiteral("not saved at quit: Maps; lost: File too "
                                                   "large")));
                QVERIFY(!saysOnError(QStringLiteral("kept for the next start")));
            }
            QCOMPARE(QFile::exists(recovery), kept);
            fixture_->quit();
        }
        const QStringList after = kept ? QStringList{"Web", "Maps"} : QStringList{"Web"};
        fixture_->restart();
        fixture_->settle();
        QCOMPARE(namesOf(searches().items()), after);
        QVERIFY(!QFile::exists(recovery));
        fixture_->restart();
        QCOMPARE(namesOf(searches().items()), after);
    }

    // The copy of a damaged list goes under a name of its own, created
    // exclusively: a link planted at the names it could take is not followed.
    void theCopyOfADamagedListFollowsNoPlantedLink() {
        const QString target = QDir(fixture_->env.home()).filePath(QStringLiteral("target"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        }
        const QDir data(fixture_->env.paths->appDataDirectory());
        QVERIFY(data.mkpath(QStringLiteral(".")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int second = 0; second < 3; ++second)
            QVERIFY(QFile::link(
                target,
                data.filePath(SearchCommandStore::storeKey() + QStringLiteral(".unreadable-") +
                              now.addSecs(second).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) +
                              QStringLiteral(".json"))));
        QVERIFY(fixture_->fileStore->setString(SearchCommandStore::storeKey(),
                                               QStringLiteral("[{\"name\": 1}")));
        fixture_->restart();
        QVERIFY(searches().items().isEmpty());
        QCOMPARE(corvane::testing::fileContents(target), QByteArray("mine"));
        int copies = 0;
        for (const QFileInfo& entry : data.entryInfoList(QDir::Files | QDir::System))
            copies += !entry.isSymLink() && entry.fileName().contains(QStringLiteral("unreadable"));
        QCOMPARE(copies, 1);
    }

    // One device changes the list and the other, having taken that in,
    // undoes it on purpose: deletes the command just added, or gives a
    // renamed command its old name back. The list is then what it was before
    // the first change, and that last change stands: both copies settle
    // within a few writes of the file and show the same list.
    void aChangeUndoneOnTheOtherDeviceStands_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("firstOnLaptop"); // the laptop makes the first change
        QTest::newRow("added here, deleted on the laptop") << "add" << false;
        QTest::newRow("added on the laptop, deleted here") << "add" << true;
        QTest::newRow("renamed on the laptop, renamed back here") << "rename" << true;
        QTest::newRow("renamed here, renamed back on the laptop") << "rename" << false;
    }
    void aChangeUndoneOnTheOtherDeviceStands() {
        QFETCH(QString, change);
        QFETCH(bool, firstOnLaptop);
        const SearchCommand web = searchCommand("Web", "W");
        searches().setItems({web});
        searches().saveItems();
        fixture_->settle();
        EditorFixture::OtherDevice laptop = fixture_->otherDevice();
        laptop.fileStore->waitForWorker();
        const QString path = fixture_->storeFile();
        const QList<platform::linux_impl::JsonFileKeyValueStore*> stores{fixture_->fileStore.get(),
                                                                         laptop.fileStore.get()};
        const auto busy = [&] {
            return searches().isWritingList() || laptop.searches->isWritingList() ||
                   std::any_of(stores.begin(), stores.end(), [](auto* store) {
                       return store->hasUnwrittenChange(SearchCommandStore::storeKey());
                   });
        };
        QCOMPARE(namesOf(laptop.searches->items()), QStringList{"Web"});

        SearchCommandStore& first = firstOnLaptop ? *laptop.searches : searches();
        SearchCommandStore& second = firstOnLaptop ? searches() : *laptop.searches;
        platform::linux_impl::JsonFileKeyValueStore& secondStore =
            firstOnLaptop ? *fixture_->fileStore : *laptop.fileStore;
        const SearchCommand added = searchCommand("Added");
        SearchCommand renamed = web;
        renamed.name = QStringLiteral("Web (renamed)");
        if (change == "add")
            QVERIFY(first.appendItem(added));
        else
            first.replaceItem(web.identifier, renamed);
        QVERIFY(roundsToSettle(path, stores, busy));
        const QStringList changed =
            change == "add" ? QStringList{"Web", "Added"} : QStringList{"Web (renamed)"};
        QCOMPARE(namesOf(second.items()), changed);

        if (change == "add")
            QVERIFY(second.removeItem(added.identifier));
        else
            second.replaceItem(web.identifier, web);
        secondStore.waitForWorker(); // the change on purpose is written
        FileWrites writes(path);
        QVERIFY(writes.isWatching());
        const std::optional<int> rounds = roundsToSettle(path, stores, busy);
        const QString counts =
            QStringLiteral("%1 writes after the change, %2; here: %3; on the laptop: %4; the "
                           "file: %5")
                .arg(writes.count())
                .arg(rounds ? QStringLiteral("settled in %1 rounds").arg(*rounds)
                            : QStringLiteral("never settled"))
                .arg(namesOf(searches().items()).join(u','),
                     namesOf(laptop.searches->items()).join(u','), namesInFile(path).join(u','));
        qInfo("%s", qPrintable(counts));
        QVERIFY2(rounds, qPrintable(counts));
        QVERIFY2(writes.count() <= 3, qPrintable(counts));
        QCOMPARE(namesOf(searches().items()), QStringList{"Web"});
        QCOMPARE(namesOf(laptop.searches->items()), QStringList{"Web"});
        QCOMPARE(namesInFile(path), QStringList{"Web"});
    }

private:
    SearchCommandStore& searches() { return fixture_->searches(); }
    ScriptCommandStore& scripts() { return fixture_->scripts(); }

    std::optional<EditorFixture> fixture_;
};

QTEST_MAIN(CommandSyncTest)
#include "tst_command_sync.moc"

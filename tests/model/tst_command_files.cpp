/*
 * Tests how command lists and single commands are written to files and read back, through a search
 * command store and a script store. init gives every test a fresh environment and a fake app shell
 * whose window is a plain QWidget. The search store is created over an empty stored list and then
 * given two items, and files go in the environment's home folder. Exports ask the environment's
 * file panels for a save path and write once the test answers. Imports ask for an open path, read
 * and decode on the store's worker, then append fresh copies, save once and emit itemsChanged.
 * Alerts appear on a later turn of the event loop.
 */
#include "fixtures/FakeAppShell.h"
#include "fixtures/TestHelpers.h"
#include "model/CommandFile.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/UUIDText.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QWidget>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::FakeAppShell;
using corvane::testing::fileContents;
using corvane::testing::isUpperCaseUuidText;
using corvane::testing::namesOf;

namespace {

// Gives every item the keyword "KW" and a fresh identity, so two items with the same name still
// have different identifiers.
SearchCommand search(const QString& name, const QString& templateText) {
    SearchCommand command;
    command.name = name;
    command.templateText = templateText;
    command.keyword = QStringLiteral("KW");
    command.assignNewIdentity();
    return command;
}

} // namespace

class CommandFilesTest : public QObject {
    Q_OBJECT
private slots:
    // The raw stored value is set to "[]" before create, so the store is made over an empty stored
    // list; setItems then gives it the two items the tests count on.
    void init() {
        env_.emplace();
        shell_ = std::make_shared<FakeAppShell>();
        window_ = std::make_unique<QWidget>();
        shell_->window = window_.get();
        env_->syncedKeyValues->setRawValue(SearchCommandStore::storeKey(), QStringLiteral("[]"));
        store_ = SearchCommandStore::create();
        store_->setItems({search("Google", "https://www.google.com/search?q={input}"),
                          search("Local", "cv://tabs")});
        folder_ = env_->home();
    }
    // Tears down in reverse order of init, so the store is gone before the window, the shell and
    // the environment.
    void cleanup() {
        store_.reset();
        window_.reset();
        shell_.reset();
        env_.reset();
    }

    // --- Suggested names ---

    void itemFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        // Names are lowercased, a space becomes "-", and ":", "/", a line break and a tab each
        // become "_". "Search: Docs/API" gives "search_-docs_api" because the colon gives "_" and
        // the following space gives "-".
        QTest::newRow("spaces") << "Google Site Search"
                                << "google-site-search.json";
        QTest::newRow("colon and slash") << "Search: Docs/API"
                                         << "search_-docs_api.json";
        QTest::newRow("line break and tab") << "Two\nLines\tTab"
                                            << "two_lines_tab.json";
        // Non-ASCII letters are lowercased and kept, and an empty name leaves only ".json".
        QTest::newRow("non-ASCII kept") << "Ärger Über"
                                        << "ärger-über.json";
        QTest::newRow("empty name") << ""
                                    << ".json";
    }
    void itemFileNames() {
        QFETCH(QString, name);
        QTEST(CommandFile::itemFileName(name), "fileName");
    }

    void listFileNames_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("fileName");
        // The stem is followed by the date as yyyyMMdd and the time as HHmm on a 24-hour clock
        // with the seconds dropped, so 23:59:59 gives "2359".
        QTest::newRow("morning") << QDateTime(QDate(2024, 3, 5), QTime(9, 7))
                                 << "search-commands-20240305-0907.json";
        QTest::newRow("24-hour clock") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                       << "search-commands-20231231-2359.json";
    }
    void listFileNames() {
        QFETCH(QDateTime, time);
        QTEST(CommandFile::listFileName(QStringLiteral("search-commands"), time), "fileName");
    }

    // --- Export ---

    void exportingTheListWritesAPrettyArrayWithPlainSlashes() {
        const QString path = QDir(folder_).filePath(QStringLiteral("out.json"));
        QSignalSpy exported(store_.get(), &SyncStoreBase::exported);
        // exportItems only opens a save request; nothing is written until the test answers it.
        store_->exportItems(QStringLiteral("search-commands-20240305-0907.json"), shell_->window);

        QCOMPARE(env_->filePanels->saveRequests.size(), 1);
        const auto& request = env_->filePanels->saveRequests.first();
        QCOMPARE(request.options.suggestedFileName,
                 QStringLiteral("search-commands-20240305-0907.json"));
        QCOMPARE(request.window, window_.get());
        // Answering with a path writes the file, and the call reports success.
        QVERIFY(env_->filePanels->answerSave(path));

        const QByteArray written = fileContents(path);
        // The file keeps "/" unescaped and is indented by two spaces per level, while the stored
        // text escapes slashes, as a later test shows.
        QVERIFY(written.contains("\"https://www.google.com/search?q={input}\""));
        QVERIFY(!written.contains("\\/"));
        QVERIFY(written.contains("\n  {\n    \"name\": \"Google\","));
        const auto json = nlohmann::ordered_json::parse(written.toStdString());
        // Parsed back, the file equals the store's items as encodeItemList gives them.
        QVERIFY(json == encodeItemList(store_->items()));
        QCoreApplication::processEvents();
        QVERIFY(env_->alerts->shown.isEmpty());
        // The written file is told, so the user hears where it went.
        QCOMPARE(exported.size(), 1);
        // The signal carries the written path as its first argument.
        QCOMPARE(exported.first().first().toString(), path);
    }

    void exportingOneItemWritesAnObjectUnderItsName() {
        const QString path = QDir(folder_).filePath(QStringLiteral("one.json"));
        const SearchCommand item = search("Search: Docs/API", "https://docs.example/{input}");
        // A single export suggests the item's file name from itemFileName and writes one JSON
        // object equal to its toJson.
        store_->exportItem(item, shell_->window);

        QCOMPARE(env_->filePanels->saveRequests.first().options.suggestedFileName,
                 QStringLiteral("search_-docs_api.json"));
        env_->filePanels->answerSave(path);
        const auto json = nlohmann::ordered_json::parse(fileContents(path).toStdString());
        QVERIFY(json.is_object());
        QVERIFY(json == item.toJson());
    }

    // The synced key-value store holds "/" escaped as "\/" and the export does not, yet both
    // decode to the same list, which equals the store's items.
    void anExportFileAndTheStoredTextImportAlike() {
        const QString path = QDir(folder_).filePath(QStringLiteral("list.json"));
        store_->saveItems();
        const QString stored =
            env_->syncedKeyValues->rawValue(SearchCommandStore::storeKey()).toString();
        QVERIFY(stored.contains(QStringLiteral("https:\\/\\/www.google.com")));
        store_->exportItems(QStringLiteral("list.json"), shell_->window);
        env_->filePanels->answerSave(path);

        const auto fromFile = decodeItemList<SearchCommand>(fileContents(path));
        const auto fromStore = decodeItemList<SearchCommand>(stored.toUtf8());
        QVERIFY(fromFile && fromStore);
        QCOMPARE(*fromFile, *fromStore);
        QCOMPARE(*fromFile, store_->items());
    }

    // With no window, neither export opens a save panel.
    void anExportWithoutTheSettingsWindowOffersNothing() {
        shell_->window = nullptr;
        store_->exportItems(QStringLiteral("x.json"), shell_->window);
        store_->exportItem(store_->items().first(), shell_->window);
        QVERIFY(env_->filePanels->saveRequests.isEmpty());
    }

    // Answering with no path is a cancel, so even after pending events run there is no .json file,
    // no alert and no signal.
    void aCancelledExportWritesNothing() {
        QSignalSpy exported(store_.get(), &SyncStoreBase::exported);
        store_->exportItems(QStringLiteral("x.json"), shell_->window);
        env_->filePanels->answerSave(std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(QDir(folder_).entryList({QStringLiteral("*.json")}).isEmpty());
        QVERIFY(env_->alerts->shown.isEmpty());
        QVERIFY(exported.isEmpty());
    }

    void aFailedWriteShowsFailedToSave() {
        // The chosen file's folder is a plain file, so nothing can be written there.
        const QString notAFolder = write("plain", "x");
        const QString path = QDir(notAFolder).filePath(QStringLiteral("out.json"));

        QSignalSpy exported(store_.get(), &SyncStoreBase::exported);
        store_->exportItems(QStringLiteral("x.json"), shell_->window);
        env_->filePanels->answerSave(path);
        QVERIFY(exported.isEmpty());            // a failure is no export
        QVERIFY(env_->alerts->shown.isEmpty()); // shown on a later turn of the main queue
        QCoreApplication::processEvents();

        // After events run there is exactly one alert. Its title is "Failed to save", its detail
        // names the chosen file and its only button is "OK".
        QCOMPARE(env_->alerts->titles(), QStringList{"Failed to save"});
        const auto& shown = env_->alerts->shown.first();
        QVERIFY2(shown.alert.detail.contains(QStringLiteral("out.json")),
                 qPrintable(shown.alert.detail));
        QCOMPARE(shown.alert.buttonTitle, QStringLiteral("OK"));
        // The user's export: the alert is modal to the window it began in.
        QCOMPARE(shown.window, shell_->window);
        // The plain file still holds "x", so the failed write did not touch it.
        QCOMPARE(fileContents(notAFolder), QByteArray("x"));
    }

    // --- Import ---

    void theOpenPanelsAskForOneKindOfFile() {
        // Each import opens its own panel, and the prompt tells a list import from a single
        // import.
        store_->importItems(shell_->window);
        store_->importItem(shell_->window);
        QCOMPARE(env_->filePanels->openRequests.size(), 2);
        QCOMPARE(env_->filePanels->openRequests.at(0).options.prompt,
                 QStringLiteral("Import Commands"));
        QCOMPARE(env_->filePanels->openRequests.at(1).options.prompt,
                 QStringLiteral("Import Command"));
    }

    // The first and third entries share one identifier and the second has only a name. All three
    // are appended in file order, each with a new uppercase UUID identifier that matches its id
    // and differs from the file's identifier and from the others.
    void importingAListAppendsFreshCopiesInFileOrder() {
        const QString fileIdentifier = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        const QString path =
            write("three.json",
                  QStringLiteral(R"([{"name":"One","template":"https://one.example/{input}",)"
                                 R"("identifier":"%1"},{"name":"Two"},)"
                                 R"({"name":"Three","keyword":"T","identifier":"%1"}])")
                      .arg(fileIdentifier)
                      .toUtf8());
        // Counts writes to the store's key, so the import can be shown to save once for all three
        // items.
        const int writesBefore = writeCount();
        QSignalSpy changed(store_.get(), &SyncStoreBase::itemsChanged);

        store_->importItems(shell_->window);
        env_->filePanels->answerOpen(path);
        // Read and decoded on the store's worker: nothing is appended in the
        // main thread's own step.
        QCOMPARE(store_->items().size(), 2);

        // QTRY_COMPARE runs the event loop until the worker's result has been appended.
        QTRY_COMPARE(namesOf(store_->items()),
                     (QStringList{"Google", "Local", "One", "Two", "Three"}));
        // Three appended items cause one itemsChanged and one write, not one per item.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(writeCount(), writesBefore + 1);
        QSet<QString> identifiers;
        for (const SearchCommand& item : store_->items().mid(2)) {
            QVERIFY(item.identifier != fileIdentifier);
            QVERIFY(isUpperCaseUuidText(item.identifier));
            QCOMPARE(uuidFromText(item.identifier), std::optional<QUuid>(item.id));
            identifiers.insert(item.identifier);
        }
        QCOMPARE(identifiers.size(), 3);
        QCOMPARE(store_->items().at(2).templateText, QStringLiteral("https://one.example/{input}"));
        // Missing members take defaults, so "Two" gets the OpenLink action.
        QCOMPARE(store_->items().at(3).actionType, TemplateActionType::OpenLink); // defaults

        // The same file again gives independent copies.
        store_->importItems(shell_->window);
        env_->filePanels->answerOpen(path);
        // The second import takes the count from 5 to 8. Index 5 is the second "One" and index 2
        // the first, and they have different identifiers.
        QTRY_COMPARE(store_->items().size(), 8);
        QVERIFY(store_->items().at(5).identifier != store_->items().at(2).identifier);
    }

    // A file with "[]" appends nothing, but the store still writes once.
    void importingAnEmptyListStillSaves() {
        const QString path = write("empty.json", "[]");
        const int writesBefore = writeCount();
        store_->importItems(shell_->window);
        env_->filePanels->answerOpen(path);
        QTRY_COMPARE(writeCount(), writesBefore + 1);
        QCOMPARE(store_->items().size(), 2);
    }

    // Uses a script store made in this test. Its member names are read as spelt, including
    // "availablity", and the item arrives with Browsers availability, a new identifier matching
    // its id and one write to the script store's key.
    void importingOneItemAppendsItWithAFreshIdentity() {
        auto scripts = ScriptCommandStore::create();
        const QString path = write(
            "one.json",
            R"({"name":"Say","script":"on CorvaneScript(i, l, t)\nend CorvaneScript",)"
            R"("availablity":"Browsers","identifier":"0F8FAD5B-D9CB-469F-A165-70867728950E"})");
        scripts->importItem(shell_->window);
        env_->filePanels->answerOpen(path);

        QTRY_COMPARE(scripts->items().size(), 1);
        const AppleScriptCommand& item = scripts->items().first();
        QCOMPARE(item.name, QStringLiteral("Say"));
        QCOMPARE(item.availablity, ScriptAvailability::Browsers);
        QVERIFY(item.identifier != QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
        QCOMPARE(uuidFromText(item.identifier), std::optional<QUuid>(item.id));
        QCOMPARE(env_->syncedKeyValues->writeCount(ScriptCommandStore::storeKey()), 1);
    }

    void importingFromText() {
        // Importing from text needs no panel or worker, and it returns the appended item at once.
        // The "\/" in the text decodes to "/".
        const std::optional<SearchCommand> imported = store_->importItem(
            QStringLiteral(R"({"name":"Shared","template":"https:\/\/s.example"})"));
        QVERIFY(imported);
        QCOMPARE(store_->items().last(), *imported);
        QCOMPARE(imported->templateText, QStringLiteral("https://s.example"));

        // "[]" is an array, not one command, so nothing is appended and the count stays 3. The
        // "Failed to Decode" alert shows only after events run.
        QVERIFY(!store_->importItem(QStringLiteral("[]")));
        QCOMPARE(store_->items().size(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(env_->alerts->titles(), QStringList{"Failed to Decode"});
    }

    void unreadableFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("list"); // imported through importItems, else importItem
        QTest::addColumn<QString>("detail");

        // The shape is checked first: a list import refuses an object and a single import refuses
        // an array.
        QTest::newRow("object through the list import")
            << QByteArray(R"({"name":"One"})") << true << "found an object";
        QTest::newRow("array through the item import")
            << QByteArray(R"([{"name":"One"}])") << false << "found an array";
        QTest::newRow("not JSON") << QByteArray("name = One") << true
                                  << "The data is not valid JSON. At line 1, column 2, a value: "
                                     "text in double quotes, a number, true, false, null, an "
                                     "object or a list was expected.";
        // The second line, "  {\"name\":\"One\"}", is 16 characters long, so column 17 is just
        // past its end, where the text stops.
        QTest::newRow("truncated JSON") << QByteArray("[\n  {\"name\":\"One\"}") << true
                                        << "The data is not valid JSON. At line 2, column 17, "
                                           "the text ends where a comma or a closing bracket (]) "
                                           "was expected.";
        QTest::newRow("a missing colon") << QByteArray(R"({"name" "One"})") << false
                                         << "At line 1, column 13, a colon (:) after the "
                                            "member's name was expected.";
        // In {"name":"One",} the closing brace is character 15, where a member name was expected.
        QTest::newRow("a trailing comma") << QByteArray(R"({"name":"One",})") << false
                                          << "At line 1, column 15, a member name in double "
                                             "quotes was expected.";
        // In [{"name":"One"}] x, the "x" is character 18, after the list ends at 16 and a space at
        // 17.
        QTest::newRow("text after the list")
            << QByteArray(R"([{"name":"One"}] x)") << true
            << "At line 1, column 18, nothing more after the end of the value was expected.";
        // A lone 0xE9 byte is not valid UTF-8, so the bytes are refused before any JSON is parsed.
        QTest::newRow("not UTF-8")
            << QByteArray("[{\"name\":\"Caf\xE9\"}]") << true << "couldn’t be read as text";
        // The second entry gives acceptInput as a number, and the detail counts entries from 1.
        QTest::newRow("a mistyped member")
            << QByteArray(R"([{"name":"One"},{"name":"Two","acceptInput":1}])") << true
            << "Command 2 of the list";
        QTest::newRow("an empty file") << QByteArray() << false
                                       << "At line 1, column 1, the text ends where a value was "
                                          "expected.";
    }
    void unreadableFilesChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, list);
        QFETCH(QString, detail);
        const QString path = write("bad.json", bytes);
        const QList<SearchCommand> before = store_->items();
        const int writesBefore = writeCount();

        // The column picks a list import or a single import over the same bytes.
        list ? store_->importItems(shell_->window) : store_->importItem(shell_->window);
        env_->filePanels->answerOpen(path);

        QTRY_COMPARE(env_->alerts->titles(), QStringList{"Failed to Decode"});
        // A refused file leaves the items and the write count unchanged.
        QCOMPARE(store_->items(), before);
        QCOMPARE(writeCount(), writesBefore);
        const QString shownDetail = env_->alerts->shown.first().alert.detail;
        QVERIFY2(shownDetail.contains(detail), qPrintable(shownDetail));
        // The user's import: the alert is modal to the window it began in and
        // takes the keyboard.
        QCOMPARE(env_->alerts->shown.first().window, shell_->window);
    }

    // The same list is given as plain UTF-8, as UTF-8 behind the EF BB BF mark, and as UTF-16
    // behind the FF FE mark.
    void textWithAByteOrderMarkImports_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString json = QStringLiteral(R"([{"name":"Café"}])");
        QTest::newRow("UTF-8") << json.toUtf8();
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + json.toUtf8();
        QByteArray utf16("\xFF\xFE");
        // Each UTF-16 unit is written low byte first, to match the FF FE mark, so "é" (U+00E9)
        // becomes E9 00.
        for (QChar c : json)
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        QTest::newRow("UTF-16 with mark") << utf16;
    }
    void textWithAByteOrderMarkImports() {
        QFETCH(QByteArray, bytes);
        store_->importItems(shell_->window);
        env_->filePanels->answerOpen(write("text.json", bytes));
        QTRY_COMPARE(store_->items().last().name, QStringLiteral("Café"));
    }

    // A path with no file behind it gives the same alert and leaves the two items.
    void aMissingFileShowsFailedToDecode() {
        store_->importItems(shell_->window);
        env_->filePanels->answerOpen(QDir(folder_).filePath(QStringLiteral("gone.json")));
        QTRY_COMPARE(env_->alerts->titles(), QStringList{"Failed to Decode"});
        QCOMPARE(store_->items().size(), 2);
    }

    // An import file is chosen by the user but made by anyone: a FIFO must not
    // freeze the program, a device or a huge file must not become millions of
    // commands in memory. A list file may be as large as the export of the
    // longest list; a file of one command stays small.
    void aFileThatIsNoCommandFileIsRefused_data() {
        QTest::addColumn<corvane::testing::SpecialFile>("kind");
        QTest::addColumn<bool>("list"); // imported through importItems, else importItem
        QTest::addColumn<QString>("detail");
        // A FIFO and an endless device are refused as non-regular files, without reading them.
        QTest::newRow("FIFO") << corvane::testing::SpecialFile::Fifo << true
                              << "“special.json” is not a regular file.";
        QTest::newRow("/dev/zero") << corvane::testing::SpecialFile::EndlessDevice << true
                                   << "“special.json” is not a regular file.";
        // An oversized file is refused by the cap that CommandFile::largestFile gives for its
        // contents, 16 MB for a list and 1 MB for one command.
        QTest::newRow("a list over the cap")
            << corvane::testing::SpecialFile::Oversized << true
            << "The file “special.json” is larger than 16 MB, more than any command file holds.";
        QTest::newRow("one command over the cap")
            << corvane::testing::SpecialFile::Oversized << false
            << "The file “special.json” is larger than 1 MB, more than any command file holds.";
    }
    void aFileThatIsNoCommandFileIsRefused() {
        QFETCH(corvane::testing::SpecialFile, kind);
        QFETCH(bool, list);
        QFETCH(QString, detail);
        const QString path = QDir(folder_).filePath(QStringLiteral("special.json"));
        const CommandFile::Contents contents =
            list ? CommandFile::Contents::List : CommandFile::Contents::Item;
        // The cap for the contents is passed in, so the oversized file is made larger than the cap
        // that will be checked.
        QVERIFY(corvane::testing::placeSpecialFile(path, kind, CommandFile::largestFile(contents)));
        const QList<SearchCommand> before = store_->items();
        list ? store_->importItems(shell_->window) : store_->importItem(shell_->window);
        env_->filePanels->answerOpen(path);
        QTRY_COMPARE(env_->alerts->titles(), QStringList{"Failed to Decode"});
        QCOMPARE(store_->items(), before);
        QCOMPARE(env_->alerts->shown.first().alert.detail, detail);
    }

    // Three cases are checked. A cancel appends nothing, a store destroyed before the answer gets
    // no completion and shows no alert, and a store destroyed while its worker reads drops the
    // error it would have shown.
    void aCancelledImportOrAGoneStoreDoesNothing() {
        const QString path = write("one.json", R"([{"name":"One"}])");
        store_->importItems(shell_->window);
        env_->filePanels->answerOpen(std::nullopt);
        QCOMPARE(store_->items().size(), 2);

        auto other = SearchCommandStore::create();
        other->importItems(shell_->window);
        other.reset();
        env_->filePanels->answerOpen(path); // the completion must not reach the old store
        QCoreApplication::processEvents();
        QVERIFY(env_->alerts->shown.isEmpty());

        // Gone while its worker reads the file: what the worker found is dropped.
        other = SearchCommandStore::create();
        other->importItems(shell_->window);
        env_->filePanels->answerOpen(write("bad.json", "not JSON"));
        other.reset();
        QCoreApplication::processEvents();
        QVERIFY(env_->alerts->shown.isEmpty());
    }

private:
    // Writes the bytes under the test folder and returns the path; qFatal stops the run if the
    // file cannot be written in full.
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = QDir(folder_).filePath(QString::fromUtf8(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Counts the synced writes to the search store's key.
    int writeCount() const {
        return env_->syncedKeyValues->writeCount(SearchCommandStore::storeKey());
    }

    std::optional<TestEnvironment> env_;
    std::shared_ptr<FakeAppShell> shell_;
    std::unique_ptr<QWidget> window_;
    // Used as the sender for the QSignalSpy objects, and reset first in cleanup.
    std::unique_ptr<SearchCommandStore> store_;
    QString folder_;
};

QTEST_MAIN(CommandFilesTest)
#include "tst_command_files.moc"

/*
 * Tests the search context that runs the bundled fuzzy-search script: records go in, the script
 * ranks them against a pattern, and the matches come back as C++ values. Each test uses either the
 * shared instance from Search::bundled() or its own Search built over a given script text. The
 * TestEnvironment's captured output, cleared by init() before every test, shows whether a search
 * printed an error. main() doubles as a helper: given sharedModeArgument and a resource name, it
 * only makes the shared instance, so a test can watch a missing library end a child process.
 */
#include "model/BookmarkCommand.h"
#include "model/Command.h"
#include "model/TabCommand.h"
#include "oracle/BundledText.h"
#include "oracle/Search.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>

using namespace corvane;

namespace {

/// Re-running this program with this argument and a resource name makes the
/// shared instance from that library resource and exits normally, if it can.
constexpr char sharedModeArgument[] = "--make-shared-with-library";

// Keeps the result order, so comparing against a literal list checks both which bookmarks matched
// and how they were ranked.
QStringList namesOf(const QList<BookmarkCommand>& bookmarks) {
    QStringList names;
    for (const BookmarkCommand& bookmark : bookmarks)
        names.append(bookmark.name);
    return names;
}

// Identifiers rather than names, because identifiers differ between items even where names or
// texts repeat.
QStringList identifiersOf(const QList<Command>& commands) {
    QStringList identifiers;
    for (const Command& command : commands)
        identifiers.append(command.identifier);
    return identifiers;
}

// keyword and acceptInput get values other than those a returned item carries, so
// menuItemsComeBackWithTheirTextsAndNothingElse can tell that these two fields are not carried
// through the search.
Command menuItem(const QString& name, const QString& description, const QString& identifier) {
    Command command;
    command.name = name;
    command.description = description;
    command.identifier = identifier;
    command.type = CommandType::MenuItem;
    command.keyword = QStringLiteral("kw");
    command.acceptInput = true;
    return command;
}

// Some patterns in bookmarksMatchNameAndUrl_data appear only in an address ("oslo" only in a query
// string), so these rows show that URLs are searched as well as names.
const QList<BookmarkCommand> sampleBookmarks{
    {"GitHub", "https://github.com/"},
    {"Rust documentation", "https://doc.rust-lang.org/std/"},
    {"Hacker News", "https://news.ycombinator.com/"},
    {"Weather", "https://example.org/forecast?city=oslo"},
};

// "Edit" and "File" appear in every description and identifier but in no name, which lets
// menuItemsMatchNamesOnly show that only names are searched.
const QList<Command> sampleMenuItems{
    menuItem("Copy", "Edit > Copy", "Edit/Copy"),
    menuItem("Paste and Match Style", "Edit > Paste and Match Style", "Edit/Paste and Match Style"),
    menuItem("New Window", "File > New Window", "File/New Window"),
    menuItem("Close Tab", "File > Close Tab", "File/Close Tab"),
};

} // namespace

class JsSearchTest : public QObject {
    Q_OBJECT
private slots:
    // Because output is emptied first, comparing it with an empty list later means that this test
    // printed nothing.
    void init() { environment_.output->clear(); }

    // Both the script and its licence must be bundled. An unknown extension, an unknown name or an
    // empty name gives no value at all, not an empty string.
    void bundlesTheLibraryAndItsLicence() {
        const std::optional<QString> library = loadBundledText("fuse", "js");
        QVERIFY(library);
        QVERIFY(library->startsWith("/**\n * Fuse.js v7.1.0"));
        const std::optional<QString> licence = loadBundledText("fuse", "LICENSE");
        QVERIFY(licence);
        QVERIFY(licence->contains("Apache License"));
        QVERIFY(!loadBundledText("fuse", "mjs"));
        QVERIFY(!loadBundledText("no-such-resource", "js"));
        QVERIFY(!loadBundledText(QString(), "js"));
    }

    void bookmarksMatchNameAndUrl_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("best");

        QTest::newRow("name") << "github"
                              << "GitHub";
        QTest::newRow("name, fuzzy") << "rust docs"
                                     << "Rust documentation";
        QTest::newRow("url only") << "ycombinator"
                                  << "Hacker News";
        QTest::newRow("url query") << "oslo"
                                   << "Weather";
        QTest::newRow("case-insensitive") << "HACKER"
                                          << "Hacker News";
    }

    void bookmarksMatchNameAndUrl() {
        QFETCH(QString, pattern);
        QFETCH(QString, best);
        // The shared instance runs the bundled script, so this also checks the real library's
        // ranking.
        const QList<BookmarkCommand> found = search_->jsSearch(sampleBookmarks, pattern);
        QVERIFY2(!found.isEmpty(), qPrintable(pattern));
        // Only the first match is fixed; weaker matches may follow it in any order.
        QCOMPARE(found.first().name, best);
        // Matches are the records that were sent, unchanged.
        for (const BookmarkCommand& bookmark : found)
            QVERIFY(sampleBookmarks.contains(bookmark));
        // A search that succeeds prints nothing.
        QCOMPARE(environment_.output->lines(), QStringList());
    }

    void bestBookmarkMatchComesFirst() {
        const QList<BookmarkCommand> list{
            {"Gmail inbox", "https://mail.google.com/"},
            {"Mail", "https://example.com/"},
        };
        // "Mail" is matched by its whole name, while "Gmail inbox" contains "mail" only inside a
        // longer name, so "Mail" must come first; the order is checked, not only the set.
        const QList<BookmarkCommand> found = search_->jsSearch(list, "mail");
        QCOMPARE(namesOf(found), (QStringList{"Mail", "Gmail inbox"}));
    }

    // Each returned tab is compared with tabs[identifier - 1], which proves that identifiers stay
    // attached to their own records. Tabs 2 and 4 have equal texts, so their relative order is not
    // fixed and the identifiers are sorted before comparing.
    void tabsKeepTheirIdentifiers() {
        // Two tabs with the same page differ only by position.
        const QList<TabCommand> tabs{
            {1, "Inbox", "https://mail.example.com/"},
            {2, "Rust issues", "https://github.com/rust-lang/rust/issues"},
            {3, "Weather", "https://example.org/oslo"},
            {4, "Rust issues", "https://github.com/rust-lang/rust/issues"},
        };
        const QList<TabCommand> found = search_->jsSearch(tabs, "rust issues");
        QList<qint64> identifiers;
        for (const TabCommand& tab : found) {
            identifiers.append(tab.identifier);
            QCOMPARE(tab, tabs[tab.identifier - 1]);
        }
        std::sort(identifiers.begin(), identifiers.end());
        QCOMPARE(identifiers, (QList<qint64>{2, 4}));
        // Tabs are searched on their addresses too.
        const QList<TabCommand> byHost = search_->jsSearch(tabs, "mail.example");
        // "mail.example" occurs only in tab 1's address, so tab 1 must rank first.
        QVERIFY(!byHost.isEmpty());
        QCOMPARE(byHost.first().identifier, 1);
    }

    void menuItemsMatchNamesOnly() {
        Search& search = *search_;
        // "Edit" and "File" appear only in descriptions and identifiers.
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "edit"), QList<Command>());
        // The item named "Close Tab" is the only result, even though its description and
        // identifier also contain the pattern.
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "file"), QList<Command>());

        const QList<Command> found = search.jsSearchMenuItems(sampleMenuItems, "close tab");
        QCOMPARE(identifiersOf(found), QStringList{"File/Close Tab"});
    }

    void menuItemsComeBackWithTheirTextsAndNothingElse() {
        const QList<Command> found = search_->jsSearchMenuItems(sampleMenuItems, "paste");
        // Only "Paste and Match Style" has "paste" in its name.
        QCOMPARE(found.size(), 1);
        const Command& item = found.first();
        QCOMPARE(item.name, "Paste and Match Style");
        QCOMPARE(item.description, "Edit > Paste and Match Style");
        QCOMPARE(item.identifier, "Edit/Paste and Match Style");
        QCOMPARE(item.type, CommandType::MenuItem);
        // keyword and acceptInput come back as defaults although menuItem set them to "kw" and
        // true; only name, description, identifier and type travel through the search.
        QCOMPARE(item.keyword, QString());
        QCOMPARE(item.acceptInput, false);
    }

    void menuItemsUseTheStricterThreshold() {
        // Two wrong letters in five: close enough for bookmarks, not for menu items.
        const QList<BookmarkCommand> asBookmarks{{"Paste", "x:"}};
        // "pxstx" against "Paste" has 2 wrong letters out of 5. The bookmark search still returns
        // the whole list unchanged, while the menu item search returns nothing. "pxste" has only 1
        // wrong letter, and the menu item search accepts it.
        const QList<Command> asMenuItems{menuItem("Paste", "Edit > Paste", "Edit/Paste")};
        QCOMPARE(search_->jsSearch(asBookmarks, "pxstx"), asBookmarks);
        QCOMPARE(search_->jsSearchMenuItems(asMenuItems, "pxstx"), QList<Command>());
        QCOMPARE(identifiersOf(search_->jsSearchMenuItems(asMenuItems, "pxste")),
                 QStringList{"Edit/Paste"});
    }

    void nothingToFindGivesEmptyListsSilently() {
        Search& search = *search_;
        // An empty input list and a pattern that matches nothing both give an empty list, and
        // neither prints anything.
        QCOMPARE(search.jsSearch(QList<BookmarkCommand>(), "github"), QList<BookmarkCommand>());
        QCOMPARE(search.jsSearchMenuItems(QList<Command>(), "copy"), QList<Command>());
        QCOMPARE(search.jsSearch(sampleBookmarks, "zzqqxxjj"), QList<BookmarkCommand>());
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "zzqqxxjj"), QList<Command>());
        QCOMPARE(environment_.output->lines(), QStringList());
    }

    void textTravelsUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");

        // Each pattern is a substring of its name, so every row must match. The rows cover quotes
        // and backslashes, text shaped like script, characters stored as surrogate pairs, accented
        // and CJK letters, and line breaks.
        QTest::newRow("quotes and backslashes") << "say \"hi\" \\o/ it's"
                                                << "\"hi\" \\o/";
        QTest::newRow("script-like pattern") << "a\"); throw new Error(\"x\"); //"
                                             << "\"); throw new Error(\"x\"); //";
        QTest::newRow("outside the BMP") << "Cafe \U0001F600 menu"
                                         << "\U0001F600 menu";
        QTest::newRow("accents and CJK") << "Crème brûlée 书签"
                                         << "brûlée 书签";
        QTest::newRow("line breaks") << "two\nlines"
                                     << "two\nlines";
    }

    void textTravelsUnchanged() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        // The URL repeats the name, and the whole list must come back equal, so a single changed
        // character in either field fails the test.
        const QList<BookmarkCommand> list{{name, "https://example.com/?q=" + name}};
        QCOMPARE(search_->jsSearch(list, pattern), list);
        // The name is embedded in the identifier, so the identifier must also survive the round
        // trip exactly.
        const QList<Command> items{menuItem(name, "d", "id:" + name)};
        QCOMPARE(identifiersOf(search_->jsSearchMenuItems(items, pattern)),
                 QStringList{"id:" + name});
        QCOMPARE(environment_.output->lines(), QStringList());
    }

    void exceptionInsideASearchPrintsOneLine() {
        // The real library, with its search made to throw after loading.
        const QString library = *loadBundledText("fuse", "js") +
                                "\nFuse.prototype.search = function () {"
                                " throw new Error('index broke'); };";
        // The override is appended after the real library, so the script loads without errors and
        // only the search step throws.
        Search search(library);
        QCOMPARE(environment_.output->lines(), QStringList());

        // A throw gives an empty list plus exactly one printed line, the error's name and message.
        QCOMPARE(search.jsSearch(sampleBookmarks, "github"), QList<BookmarkCommand>());
        QCOMPARE(environment_.output->lines(), QStringList{"Error: index broke"});
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "copy"), QList<Command>());
        // The menu item search adds a second line: one line per failed search, not one per
        // instance.
        QCOMPARE(environment_.output->lines().size(), 2);
    }

    void brokenLibraryFailsEverySearchWithOneLine() {
        // "var Fuse = ;" fails to parse, so loading prints one SyntaxError line. The search
        // functions were never defined, so each later search prints a ReferenceError line.
        Search search("var Fuse = ;");
        const QStringList afterLoading = environment_.output->lines();
        QCOMPARE(afterLoading.size(), 1);
        QVERIFY2(afterLoading.first().startsWith("SyntaxError"), qPrintable(afterLoading.first()));

        QCOMPARE(search.jsSearch(sampleBookmarks, "github"), QList<BookmarkCommand>());
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "copy"), QList<Command>());
        // Skips the line printed while loading.
        const QStringList lines = environment_.output->lines().mid(1);
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines)
            QVERIFY2(line.startsWith("ReferenceError"), qPrintable(line));
    }

    void unreadableAnswersGiveEmptyListsSilently_data() {
        QTest::addColumn<QString>("library");
        // Each row yields an answer that cannot be read: text that is not JSON, a JSON object
        // instead of an array, items that lack fields, or a lone surrogate that is not valid text.
        QTest::newRow("not JSON") << "function Fuse() { this.search = () => []; };"
                                     "JSON.stringify = () => 'not json';";
        QTest::newRow("not an array") << "function Fuse() { this.search = () => []; };"
                                         "JSON.stringify = () => '{\"name\": \"a\"}';";
        QTest::newRow("records missing members")
            << "function Fuse() { this.search = () => [{item: {name: 'a'}}]; };";
        QTest::newRow("lone surrogate") << "function Fuse() { this.search = () => []; };"
                                           "JSON.stringify = () => '\\ud800';";
    }

    void unreadableAnswersGiveEmptyListsSilently() {
        QFETCH(QString, library);
        Search search(library);
        // Unlike a thrown error, an answer that cannot be read gives empty lists and prints
        // nothing.
        QCOMPARE(search.jsSearch(sampleBookmarks, "github"), QList<BookmarkCommand>());
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "copy"), QList<Command>());
        QCOMPARE(environment_.output->lines(), QStringList());
    }

    void searchFunctionsReplacedByNonFunctionsGiveEmptyLists() {
        // searchBookmarks is pinned to 42, read-only, and searchMenuItems is set to undefined, so
        // after loading neither name holds a function.
        Search search("var Fuse = 1; Object.defineProperty(this, 'searchBookmarks', "
                      "{value: 42, writable: false}); this.searchMenuItems = undefined;");
        // The glue script could not replace the read-only global: it raised.
        QCOMPARE(environment_.output->lines().size(), 1);
        // Cleared so that the check below covers only the two searches.
        environment_.output->clear();
        QCOMPARE(search.jsSearch(sampleBookmarks, "github"), QList<BookmarkCommand>());
        QCOMPARE(search.jsSearchMenuItems(sampleMenuItems, "copy"), QList<Command>());
        // Calling a name that holds no function gives empty lists without printing.
        QCOMPARE(environment_.output->lines(), QStringList());
    }

    void missingLibraryStopsTheProcessOnFirstUse_data() {
        QTest::addColumn<QString>("resourceName");
        QTest::addColumn<bool>("stops");
        // The bundled library lets the child exit with code 0. A missing one must stop the child.
        QTest::newRow("bundled library") << "fuse" << false;
        QTest::newRow("missing library") << "no-such-library" << true;
    }

    void missingLibraryStopsTheProcessOnFirstUse() {
        QFETCH(QString, resourceName);
        QFETCH(bool, stops);
        QProcess child;
        // Runs this same program in child mode, where it only makes the shared instance from the
        // named resource.
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(sharedModeArgument), resourceName});
        // The child loads and runs the whole library, so it gets a generous minute.
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError();
        if (stops) {
            // CrashExit means the process was stopped rather than returning. Its standard error
            // must name both the resource and the type.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QVERIFY2(errors.contains("\"no-such-library\" of type \"js\" is missing"),
                     errors.constData());
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
    }

private:
    // Declared before search_, so it is constructed first and is already in place when the shared
    // instance is made.
    platform::testing::TestEnvironment environment_;
    /// The application's search context over the bundled library.
    std::unique_ptr<Search> search_ = Search::bundled();
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Child mode needs exactly two arguments after the program name, and the first must be
    // sharedModeArgument.
    if (argc == 3 && qstrcmp(argv[1], sharedModeArgument) == 0) {
        // Gives anything printed while loading somewhere to go.
        platform::testing::TestEnvironment environment;
        // The instance is thrown away: only whether the process survives making it matters.
        Search::bundled(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    JsSearchTest test;
    // Any other command line runs the tests as usual.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_js_search.moc"

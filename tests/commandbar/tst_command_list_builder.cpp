/*
 * Tests how CommandListBuilder turns many command sources into one ordered list of rows. Each
 * source is a small fake whose public fields the tests fill, and init resets every fake before
 * each test so no state carries over. builder() wraps pointers to these members together with the
 * fuzzy link search, the environment's clock and the last-run dates. The tests then compare the
 * names, labels or shown text of the built rows with expected lists. A few tests use real Chromium
 * history databases, and one checks that the cached and script-based search paths give the same
 * rows.
 */
#include "browser/HistoryRowCache.h"
#include "commandbar/CommandListBuilder.h"
#include "commandbar/LiveCommandListSources.h"
#include "commandbar/MenuItemRows.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "oracle/BundledText.h"
#include "oracle/ScriptLinkSearchSource.h"
#include "oracle/Search.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using namespace corvane;
using corvane::fixtures::HistoryDatabaseBuilder;
using corvane::fixtures::HistoryEntry;
using corvane::platform::testing::TestEnvironment;

namespace {

// Returns whatever the test stored. The browser argument is ignored, so every browser sees the
// same search commands.
class ListedStores final : public CommandStoresSource {
public:
    QList<SearchCommand> search;
    QList<AppleScriptCommand> scripts;
    QList<SearchCommand> searchCommands(std::optional<Browser>) const override { return search; }
    QList<AppleScriptCommand> scriptCommands() const override { return scripts; }
};

// By default every source is switched on, history is Always and bookmark search is by words, not
// fuzzy. Tests flip single fields to check how sources are gated.
class FixedSettings final : public CommandListSettings {
public:
    bool builtIns = true;
    bool menuItems = true;
    HistoryVisibility history = HistoryVisibility::Always;
    bool fuzzyBookmarks = false;
    bool chinese = false;
    bool showBuiltInCommands() const override { return builtIns; }
    bool showMenuItems() const override { return menuItems; }
    HistoryVisibility historyVisibility() const override { return history; }
    bool fuzzySearchBookmarks() const override { return fuzzyBookmarks; }
    bool isChineseLocale() const override { return chinese; }
};

/// History entries by browser: `visited` for the empty query, `matches` for
/// every search (cut to the limit), so the tests see what the builder asks for.
class ListedHistory final : public HistorySource {
public:
    // Only used when no browser is active: with input_.activeBrowser empty and visibility Always,
    // the history calls go to this browser.
    std::optional<Browser> defaultBrowserValue;
    QList<HistoryCommand> visited;
    QList<HistoryCommand> matches;
    // Appended by both methods, so its length counts the history calls. For example, an empty
    // query with Chrome in front records {Chrome, Chrome}: one visited call and one search call.
    QList<std::optional<Browser>> askedBrowsers;
    // Filled only by searchHistory, so it shows how many places the builder left for searched
    // history.
    QList<qint64> askedLimits;
    std::optional<Browser> defaultBrowser() const override { return defaultBrowserValue; }
    QList<HistoryCommand> visitedHistoryCommands(qint64 limit, Browser browser) override {
        askedBrowsers.append(browser);
        // mid(0, limit) cuts the list to at most limit entries, and returns all of them when there
        // are fewer.
        return visited.mid(0, limit);
    }
    QList<HistoryCommand> searchHistory(const QString& keyword, qint64 limit,
                                        Browser browser) override {
        askedBrowsers.append(browser);
        askedLimits.append(limit);
        QList<HistoryCommand> found;
        // A hit is a case-insensitive substring of name followed by url. An empty keyword is found
        // in every entry, so the empty query returns all matches up to the limit.
        for (const HistoryCommand& entry : matches)
            if ((entry.name + entry.url).contains(keyword, Qt::CaseInsensitive))
                found.append(entry);
        return found.mid(0, limit);
    }
};

class ListedBookmarks final : public BookmarkSource {
public:
    // Chrome by default. Setting it to nullopt turns the bookmark source off, even though no
    // setting changes.
    std::optional<Browser> browser = Browser::Chrome;
    QList<BookmarkCommand> list;
    std::optional<Browser> bookmarksBrowser(std::optional<Browser>) const override {
        return browser;
    }
    // Ignores the browser and returns the stored list unchanged. Any filtering seen in the tests
    // comes from the builder.
    QList<BookmarkCommand> cachedBookmarks(Browser) override { return list; }
};

class FixedUpdate final : public UpdateState {
public:
    // When set, the builder adds an "Install Update" row whose description is this text.
    std::optional<QString> newVersion;
    std::optional<QString> availableUpdate() const override { return newVersion; }
};

// The identifier is "search-" plus the name, and tests use that same key when they set last-run
// dates. The default template uses only {input}.
SearchCommand
searchCommand(const QString& name, const QString& keyword,
              const QString& templateText = QStringLiteral("https://e.org/?q={input}"),
              bool fallback = false) {
    SearchCommand command;
    command.name = name;
    command.keyword = keyword;
    command.templateText = templateText;
    command.isFallbackSearchEngine = fallback;
    command.identifier = QStringLiteral("search-") + name;
    return command;
}

// The identifier is "script-" plus the name, and the description is the name with " script" added.
AppleScriptCommand scriptCommand(const QString& name, const QString& keyword) {
    AppleScriptCommand command;
    command.name = name;
    command.keyword = keyword;
    command.description = name + QStringLiteral(" script");
    command.identifier = QStringLiteral("script-") + name;
    return command;
}

// Builds a menu entry under "Edit" whose item identifier is "menu:" plus the title; that is the
// key for last-run dates. The returned row takes its last run from lastRun at the moment it is
// created.
Command menuRow(const QString& title, LastRunDates& lastRun) {
    menuloom::AppCommand item;
    item.title = title;
    item.parentTitles = {QStringLiteral("Edit")};
    item.identifier = QStringLiteral("menu:") + title;
    return menuItemCommand(item, lastRun);
}

QStringList namesOf(const QList<Command>& rows) {
    QStringList names;
    for (const Command& row : rows)
        names.append(row.name);
    return names;
}

/// What a row shows, for comparing builds whose rows have fresh identifiers.
QStringList shownRows(const QList<Command>& rows) {
    QStringList shown;
    for (const Command& row : rows)
        shown.append(QStringLiteral("%1|%2|%3").arg(int(row.type)).arg(row.name, row.description));
    return shown;
}

// numbered("S", 3) gives S0, S1, S2. from moves the start: numbered("B", 2, 5) gives B5, B6.
QStringList numbered(const QString& prefix, int count, int from = 0) {
    QStringList names;
    for (int i = from; i < from + count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

} // namespace

// Each test fills the fake members, builds through builder() or listed(), and checks the rows. The
// members outlive every builder made from them inside a test.
class CommandListBuilderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env_;
    // The search library loaded from bundled text. It is the reference order for fuzzy bookmark
    // search and drives ScriptLinkSearchSource in the comparison test.
    std::unique_ptr<Search> search_;
    std::unique_ptr<FuzzyLinkSearchSource> linkSearch_;
    ListedStores stores_;
    FixedSettings settings_;
    ListedHistory history_;
    ListedBookmarks bookmarks_;
    FixedUpdate update_;
    CommandListInput input_;
    // Recreated and emptied in init, so dates set by one test never reach another.
    std::unique_ptr<LastRunDates> lastRun_;

    // A fresh builder on each call, holding pointers to the current fakes. Changes made to the
    // fakes between builds are therefore seen by the next build.
    CommandListBuilder builder() {
        return CommandListBuilder({&stores_, &settings_, &history_, &bookmarks_, linkSearch_.get(),
                                   &update_, env_->clock.get(), lastRun_.get()});
    }
    // Hides the free menuRow and binds it to this test's lastRun_. Dates must be replaced before
    // calling it if the row is to carry them.
    Command menuRow(const QString& title) { return ::menuRow(title, *lastRun_); }
    // Writes the text into the shared input_. It stays there for later builds in the same test
    // unless it is overwritten.
    QStringList listed(const QString& text) {
        input_.searchText = text;
        return namesOf(builder().build(input_).rows);
    }
    // currentTab is a callable that returns a copy of tab. nullopt means no page is open.
    static void setPage(CommandListInput& input, std::optional<BrowserTab> tab) {
        input.currentTab = [tab] { return tab; };
    }

private slots:
    // Runs once for the whole test case. The objects made here are kept across tests and are not
    // reset by init.
    void initTestCase() {
        env_ = std::make_unique<TestEnvironment>();
        search_ = std::make_unique<Search>(*loadBundledText("fuse", "js"));
        linkSearch_ = std::make_unique<FuzzyLinkSearchSource>();
    }

    // Runs before each test function and each data row. It puts every fake back to its defaults
    // and makes Chrome the active browser.
    void init() {
        stores_ = {};
        settings_ = {};
        history_ = {};
        bookmarks_ = {};
        update_ = {};
        input_ = {};
        input_.activeBrowser = Browser::Chrome;
        lastRun_ = std::make_unique<LastRunDates>();
        lastRun_->replace({});
    }

    // Normalization trims spaces and tabs at both ends and lowercases the text. Inner spaces and
    // line breaks stay, so " \t GiT Hub\t " becomes "git hub" while "\nabc\n " keeps both
    // newlines. Text made only of blanks becomes empty, and lowercasing also covers non-ASCII
    // letters.
    void normalizesTheQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("spaces and tabs") << " \t GiT Hub\t "
                                         << "git hub";
        QTest::newRow("line breaks stay") << "\nabc\n "
                                          << "\nabc\n";
        QTest::newRow("only blanks") << " \t \t"
                                     << "";
        QTest::newRow("non-ASCII") << "ÉCOLE"
                                   << "école";
    }
    void normalizesTheQuery() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QCOMPARE(CommandListBuilder::normalizedQuery(text), query);
    }

    // The penalties for gaps of 1 to 4 are 3, 5, 6 and 7. Every negative gap, such as -10, gives
    // 0.
    void gapPenaltyOfTheBar() {
        const QList<std::int64_t> penalties{
            CommandListBuilder::gapPenalty(1), CommandListBuilder::gapPenalty(2),
            CommandListBuilder::gapPenalty(3), CommandListBuilder::gapPenalty(4)};
        QCOMPARE(penalties, (QList<std::int64_t>{3, 5, 6, 7}));
        QCOMPARE(CommandListBuilder::gapPenalty(-10), 0);
    }

    /// Every source in its place for the empty query and for a typed one.
    void sourceOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // For the empty query, rows come in source order: page commands, search commands, scripts,
        // menu items, visited history, searched history, then bookmarks.
        QTest::newRow("empty query lists everything")
            << " \t " << QStringList{"Copy Page URL", "Copy Page As Markdown",
                                     "Google",        "Docs",
                                     "Tidy",          "Copy",
                                     "Paste",         "Visited",
                                     "Found",         "Git Book",
                                     "Cook Book"};
        // "go" hits Google's keyword, so Google is listed there only; the
        // fuzzy filter keeps "Copy Page As Markdown" (g ... o).
        QTest::newRow("keyword block first")
            << "go" << QStringList{"Google", "Copy Page As Markdown"};
        // "copy" keeps both page commands and the Copy menu item but drops Paste.
        QTest::newRow("copy: both page commands and the menu item")
            << "copy" << QStringList{"Copy Page URL", "Copy Page As Markdown", "Copy"};
        // Every word must be found, in any order and any case. Cook Book lacks "git", so it drops
        // out.
        QTest::newRow("bookmark words in any case") << "book GIT" << QStringList{"Git Book"};
        QTest::newRow("history search") << "found" << QStringList{"Found"};
    }
    void sourceOrder() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        stores_.search = {searchCommand("Google", "go"),
                          searchCommand("Docs", "d", "https://docs.example/{input}")};
        stores_.scripts = {scriptCommand("Tidy", "t")};
        setPage(input_, BrowserTab{"Page", "https://page.example/"});
        input_.frontmostMenuloom = {menuRow("Copy"), menuRow("Paste")};
        history_.visited = {{1, "Visited", "https://visited.example/"}};
        history_.matches = {{2, "Found", "https://found.example/"}};
        bookmarks_.list = {{"Git Book", "https://git-scm.com/book"},
                           {"Cook Book", "https://cook.example/"}};
        QCOMPARE(listed(text), names);
    }

    // "xgo" and "GOX" both contain "go" when case is ignored. An empty keyword never counts as a
    // hit, so Beta and Other only appear later if they appear at all.
    void keywordHitsContainTheQueryAnywhere() {
        stores_.search = {searchCommand("Alpha", "xgo"), searchCommand("Beta", ""),
                          searchCommand("Gamma", "GOX")};
        stores_.scripts = {scriptCommand("Run", "rungo"), scriptCommand("Other", "")};
        // The lambda writes the text into input_ and passes a copy of it to build.
        const QList<Command> rows = builder()
                                        .build([&] {
                                            input_.searchText = "go";
                                            return input_;
                                        }())
                                        .rows;
        // Keyword hits of search commands, then of scripts; each listed once.
        QCOMPARE(namesOf(rows).mid(0, 3), (QStringList{"Alpha", "Gamma", "Run"}));
        QCOMPARE(namesOf(rows).count("Alpha"), 1);
        QCOMPARE(namesOf(rows).count("Run"), 1);
    }

    /// The recent block: most recent first, ties in source order, never twice.
    void recentBlockOrdersByLastRun() {
        stores_.search = {searchCommand("S1", ""), searchCommand("S2", "")};
        stores_.scripts = {scriptCommand("Script", "")};
        input_.frontmostMenuloom = {menuRow("Menu")};
        history_.matches = {{1, "History", "https://h.example/"}};
        bookmarks_.list = {{"Mark", "https://m.example/"}, {"Plain", "https://p.example/"}};
        // History and bookmark rows are keyed by "history:" or "bookmark:" plus their URL.
        lastRun_->replace({{"search-S2", 100},
                           {"script-Script", 300},
                           {"menu:Menu", 100},
                           {"history:https://h.example/", 100},
                           {"bookmark:https://m.example/", 200}});
        // Rebuilt after the dates are set. A menu row reads its last run when it is created, and
        // the earlier row was made before these dates existed.
        input_.frontmostMenuloom = {menuRow("Menu")};
        QCOMPARE(listed(""),
                 (QStringList{"Script", "Mark", "S2", "Menu", "History", "S1", "Plain"}));
    }

    void updateRowLeadsAndFallbackStaysAway() {
        update_.newVersion = "Corvane 2.0 is available.";
        stores_.search = {searchCommand("Engine", "en", "https://e.org/{input}", true),
                          searchCommand("Google", "zz")};
        // Even with this very large last-run date, the update row is placed ahead of Google in the
        // recent block.
        lastRun_->replace({{"search-Google", 1e12}});
        input_.searchText = "zz";
        CommandListResult result = builder().build(input_);
        // The keyword hit stays in front; the update row (run "now") leads the
        // recent block; nothing else matches, yet no fallback is offered.
        QCOMPARE(namesOf(result.rows), (QStringList{"Google", "Install Update"}));
        QCOMPARE(result.rows[1].description, QStringLiteral("Corvane 2.0 is available."));
        QCOMPARE(result.isUsingFallbackSearchEngine, std::optional<bool>(false));
        // With nothing else matching, the update row is still listed and no fallback engine
        // appears.
        input_.searchText = "qqqqq";
        result = builder().build(input_);
        QCOMPARE(namesOf(result.rows), QStringList{"Install Update"});
    }

    /// 51 rows with a last run: the least recent non-bookmark keeps its place
    /// in the source order; a bookmark beyond the 50 is not listed at all.
    void recentBlockIsCappedAtFifty_data() {
        QTest::addColumn<bool>("leastRecentIsBookmark");
        QTest::newRow("search command") << false;
        QTest::newRow("bookmark") << true;
    }
    // S0 to S49 get dates from 1000 down to 951, and Old gets 1, so there are 51 dated rows for 50
    // places. Old is the one left out of the recent block.
    void recentBlockIsCappedAtFifty() {
        QFETCH(bool, leastRecentIsBookmark);
        QMap<QString, double> dates;
        for (int i = 0; i < 50; ++i) {
            stores_.search.append(searchCommand(QString("S%1").arg(i), ""));
            dates.insert(QString("search-S%1").arg(i), 1000 - i);
        }
        if (leastRecentIsBookmark) {
            bookmarks_.list = {{"Old", "https://old.example/"}};
            dates.insert("bookmark:https://old.example/", 1);
        } else {
            // Put first in the source order, so if it had stayed in the recent block by source
            // order it would lead. It is expected last instead, in its normal place after the
            // recent block.
            stores_.search.insert(0, searchCommand("Old", ""));
            dates.insert("search-Old", 1);
        }
        lastRun_->replace(dates);
        const QStringList names = listed("");
        QCOMPARE(names.mid(0, 50), numbered("S", 50));
        QCOMPARE(names.mid(50), leastRecentIsBookmark ? QStringList{} : QStringList{"Old"});
    }

    // 130 bookmarks, 30 of them dated. The dated ones lead from newest (B129) to oldest (B100).
    // History follows, then only B0 to B19, so 50 bookmarks are listed in all here.
    void thirtyRecentAndHundredOtherBookmarks() {
        QMap<QString, double> dates;
        for (int i = 0; i < 130; ++i) {
            const QString url = QString("https://b%1.example/").arg(i);
            bookmarks_.list.append({QString("B%1").arg(i), url});
        }
        // Bookmarks 100..129 have a last run, 0..99 have none.
        for (int i = 100; i < 130; ++i)
            dates.insert(QString("bookmark:https://b%1.example/").arg(i), i);
        lastRun_->replace(dates);
        history_.matches = {{1, "History", "https://h.example/"}};
        const QStringList names = listed("");
        QStringList expected;
        for (int i = 129; i >= 100; --i)
            expected.append(QString("B%1").arg(i));
        expected.append("History");
        expected += numbered("B", 20);
        QCOMPARE(names, expected);
    }

    // Only engines flagged as fallbacks are offered, labeled ⌘1 and ⌘2 in store order. Plain is
    // not a fallback. Needs Page, whose template also uses {url}, is left out while no tab is set.
    void fallbackEnginesTakeOverWhenNothingMatches() {
        stores_.search = {
            searchCommand("Needs Page", "", "https://e.org/?u={url}&q={input}", true),
            searchCommand("First", "", "https://a.example/{input}", true),
            searchCommand("Plain", "", "https://p.example/{input}"),
            searchCommand("Second", "", "https://b.example/{input}", true),
        };
        input_.searchText = "qqqqqq";
        CommandListResult result = builder().build(input_);
        QCOMPARE(namesOf(result.rows), (QStringList{"First", "Second"}));
        QCOMPARE(result.rows[0].keyword, QStringLiteral("⌘1"));
        QCOMPARE(result.rows[1].keyword, QStringLiteral("⌘2"));
        QCOMPARE(result.isUsingFallbackSearchEngine, std::optional<bool>(true));

        // With no engines at all the list is empty and the flag is false, not nullopt.
        stores_.search.clear();
        result = builder().build(input_);
        QVERIFY(result.rows.isEmpty());
        QCOMPARE(result.isUsingFallbackSearchEngine, std::optional<bool>(false));
    }

    // Only the first eight fallback engines get ⌘1 to ⌘8. The ninth and tenth are listed with an
    // empty keyword.
    void tenFallbackEnginesGetEightLabels() {
        for (int i = 0; i < 10; ++i)
            stores_.search.append(
                searchCommand(QString("E%1").arg(i), "", "https://e.example/{input}", true));
        input_.searchText = "qqqqqq";
        QStringList keywords;
        for (const Command& row : builder().build(input_).rows)
            keywords.append(row.keyword);
        QCOMPARE(keywords, (QStringList{"⌘1", "⌘2", "⌘3", "⌘4", "⌘5", "⌘6", "⌘7", "⌘8", "", ""}));
    }

    // Tab mode lists the current tabs in their order and ignores the fallback engine. The flag is
    // nullopt, meaning it does not apply, and scrollToTop is set.
    void tabSearchMode() {
        input_.isSearchingForTabs = true;
        input_.currentTabCommands = {{1, "Rust docs", "https://doc.rust-lang.org/"},
                                     {2, "", "https://github.com/"},
                                     {3, "Weather", "https://weather.example/"}};
        stores_.search = {searchCommand("Engine", "", "https://e.org/{input}", true)};
        CommandListResult result = builder().build(input_);
        // The unnamed tab is shown under its URL. Tab rows carry no last-run date.
        QCOMPARE(namesOf(result.rows),
                 (QStringList{"Rust docs", "https://github.com/", "Weather"}));
        QVERIFY(result.scrollToTop);
        QCOMPARE(result.isUsingFallbackSearchEngine, std::nullopt);
        QCOMPARE(result.rows[1].type, CommandType::Tab);
        QVERIFY(!result.rows[1].lastRunTimeInterval);

        // "github" matches only through the URL. A text that matches no tab gives an empty list
        // and still no fallback.
        input_.searchText = "github";
        QCOMPARE(namesOf(builder().build(input_).rows), QStringList{"https://github.com/"});
        input_.searchText = "qqqqqqqq";
        result = builder().build(input_);
        QVERIFY(result.rows.isEmpty());
        QCOMPARE(result.isUsingFallbackSearchEngine, std::nullopt);
    }

    // isAcceptingInput alone is not enough. Without acceptingInputCommand the normal list is
    // built, and with one only that row is listed, whatever the text.
    void inputModeShowsTheWaitingCommand() {
        Command waiting;
        waiting.name = "Waiting";
        waiting.identifier = "w";
        stores_.search = {searchCommand("Google", "")};
        input_.isAcceptingInput = true;
        input_.searchText = "anything";
        // Without a waiting command the normal list is built.
        QCOMPARE(listed(""), QStringList{"Google"});
        input_.acceptingInputCommand = waiting;
        input_.searchText = "google";
        const CommandListResult result = builder().build(input_);
        QCOMPARE(namesOf(result.rows), QStringList{"Waiting"});
        QCOMPARE(result.isUsingFallbackSearchEngine, std::optional<bool>(false));
        // In input mode the list is not scrolled to the top, and the fallback flag is false.
        QVERIFY(!result.scrollToTop);
    }

    /// Each setting-gated source switched off lists nothing.
    void sourcesFollowTheirSettings() {
        setPage(input_, BrowserTab{"Page", "https://page.example/"});
        input_.frontmostMenuloom = {menuRow("Menu")};
        history_.matches = {{1, "History", "https://h.example/"}};
        bookmarks_.list = {{"Mark", "https://m.example/"}};
        QCOMPARE(listed(""), (QStringList{"Copy Page URL", "Copy Page As Markdown", "Menu",
                                          "History", "Mark"}));
        settings_.builtIns = false;
        settings_.menuItems = false;
        settings_.history = HistoryVisibility::Never;
        // Bookmarks are switched off through the source's browser, not through a setting.
        bookmarks_.browser = std::nullopt;
        QCOMPARE(listed(""), QStringList{});

        settings_.builtIns = true;
        // Built-ins are back on, but with no page open "copy" finds no page commands.
        setPage(input_, std::nullopt);
        QCOMPARE(listed("copy"), QStringList{});
    }

    void historyBrowserFollowsVisibility_data() {
        QTest::addColumn<HistoryVisibility>("visibility");
        QTest::addColumn<bool>("browserInFront");
        QTest::addColumn<QList<std::optional<Browser>>>("asked");
        const std::optional<Browser> chrome = Browser::Chrome;
        const std::optional<Browser> safari = Browser::Safari;
        // Always with Chrome in front asks Chrome twice, for visited and for searched history.
        // Without a browser in front it asks the default, Safari. OnlyInBrowsers with none in
        // front asks nothing, and Never asks nothing.
        QTest::newRow("always, browser in front")
            << HistoryVisibility::Always << true << QList<std::optional<Browser>>{chrome, chrome};
        QTest::newRow("always, default browser")
            << HistoryVisibility::Always << false << QList<std::optional<Browser>>{safari, safari};
        QTest::newRow("only in browsers, none in front")
            << HistoryVisibility::OnlyInBrowsers << false << QList<std::optional<Browser>>{};
        QTest::newRow("never") << HistoryVisibility::Never << true
                               << QList<std::optional<Browser>>{};
    }
    void historyBrowserFollowsVisibility() {
        QFETCH(HistoryVisibility, visibility);
        QFETCH(bool, browserInFront);
        QFETCH(QList<std::optional<Browser>>, asked);
        settings_.history = visibility;
        history_.defaultBrowserValue = Browser::Safari;
        // nullopt stands for no browser in front.
        if (!browserInFront)
            input_.activeBrowser = std::nullopt;
        listed("");
        QCOMPARE(history_.askedBrowsers, asked);
    }

    /// 20 visited entries leave 30 for the search, for the empty query only.
    void visitedHistoryComesFirst() {
        for (int i = 0; i < 20; ++i)
            history_.visited.append({i, QString("V%1").arg(i), QString("https://v%1/").arg(i)});
        for (int i = 0; i < 60; ++i)
            history_.matches.append(
                {100 + i, QString("F%1").arg(i), QString("https://f%1/").arg(i)});
        // The 20 visited entries come first. The search is then asked for 50 - 20 = 30, giving F0
        // to F29.
        QCOMPARE(listed(""), numbered("V", 20) + numbered("F", 30));
        QCOMPARE(history_.askedLimits, QList<qint64>{30});
        history_.askedLimits.clear();
        // A typed query skips the visited list. The search gets the whole limit of 50, and 50 rows
        // are listed.
        QCOMPARE(listed("f").size(), 50);
        QCOMPARE(history_.askedLimits, QList<qint64>{50});
    }

    // With fuzzy search on, bookmarks come in exactly the order the bundled library gives for the
    // normalized query. "GitHub" is compared with the library's result for "github".
    void fuzzyBookmarkSearchUsesTheLibrarysOrder() {
        bookmarks_.list = {{"Hacker News", "https://news.ycombinator.com/"},
                           {"GitHub", "https://github.com/"},
                           {"Git book", "https://git-scm.com/book"}};
        settings_.fuzzyBookmarks = true;
        const QList<BookmarkCommand> expected = search_->jsSearch(bookmarks_.list, "github");
        QVERIFY(!expected.isEmpty());
        QStringList names;
        for (const BookmarkCommand& bookmark : expected)
            names.append(bookmark.name);
        QCOMPARE(listed("GitHub"), names);
        settings_.fuzzyBookmarks = false;
        // Word search needs every word: "hub" is missing from Git book, so only GitHub is left.
        // "git" keeps both in source order.
        QCOMPARE(listed("git hub"), QStringList{"GitHub"});
        QCOMPARE(listed("git"), (QStringList{"GitHub", "Git book"}));
    }

    // Menu rows keep their menu order, so the exact title "Paste" still comes after "Paste and
    // Match Style".
    void menuItemsKeepMenuOrder() {
        input_.frontmostMenuloom = {menuRow("Paste and Match Style"), menuRow("Paste"),
                                    menuRow("Copy")};
        const QStringList names = listed("paste");
        QCOMPARE(names, (QStringList{"Paste and Match Style", "Paste"}));
    }

    /// A synced store can hold two commands with one identifier; the table
    /// tells rows apart by identifier alone, so later duplicates are dropped.
    void noTwoRowsShareAnIdentifier() {
        SearchCommand first = searchCommand("First", "dup");
        SearchCommand second = searchCommand("Second", "dupe");
        second.identifier = first.identifier;
        SearchCommand third = searchCommand("Third", "");
        third.identifier = first.identifier;
        stores_.search = {first, second, third};
        AppleScriptCommand script = scriptCommand("Script", "");
        script.identifier = first.identifier;
        // The same script twice adds another duplicate with that identifier.
        stores_.scripts = {script, script};
        // First is the only dated row. It leads the empty query through the recent block, leads
        // "dup" as a keyword hit, and is expected first for "i" as well.
        lastRun_->replace({{first.identifier, 5}});
        for (const QString& text : {QString(""), QString("dup"), QString("i")}) {
            const QList<Command> rows = builder()
                                            .build([&] {
                                                input_.searchText = text;
                                                return input_;
                                            }())
                                            .rows;
            QSet<QString> identifiers;
            for (const Command& row : rows)
                identifiers.insert(row.identifier);
            QCOMPARE(identifiers.size(), rows.size());
            QCOMPARE(rows.value(0).name, QStringLiteral("First"));
        }
        // Duplicates among fallback engines do not take a label.
        SearchCommand engine = searchCommand("Engine", "", "https://e.org/{input}", true);
        // The copy keeps Engine's identifier. The twin is dropped, and Next moves up to ⌘2.
        SearchCommand twin = engine;
        twin.name = "Twin";
        stores_.search = {engine, twin, searchCommand("Next", "", "https://n.org/{input}", true)};
        stores_.scripts.clear();
        input_.searchText = "qqqqqq";
        const QList<Command> rows = builder().build(input_).rows;
        QCOMPARE(namesOf(rows), (QStringList{"Engine", "Next"}));
        QCOMPARE(rows[1].keyword, QStringLiteral("⌘2"));
    }

    // The row keeps the title and shortcut, and joins the parent titles with " › ". Its
    // 36-character identifier is new on each call, while the last run is looked up by the item's
    // own identifier.
    void menuItemRow() {
        menuloom::AppCommand item;
        item.title = "Paste and Match Style";
        item.parentTitles = {"Edit", "Paste Special"};
        item.keyboardShortcut = "⌥ ⇧ ⌘ V";
        item.identifier = "com.example.editor/paste";
        lastRun_->replace({{"com.example.editor/paste", 42}});
        const Command row = menuItemCommand(item, *lastRun_);
        QCOMPARE(row.name, item.title);
        QCOMPARE(row.description, QStringLiteral("Edit › Paste Special"));
        QCOMPARE(row.keyword, item.keyboardShortcut);
        QCOMPARE(row.type, CommandType::MenuItem);
        QCOMPARE(row.identifier.size(), 36);
        QCOMPARE(row.lastRunTimeInterval, std::optional<double>(42));
        QVERIFY(row.representedAs<menuloom::AppCommand>());
        QVERIFY(menuItemCommand(item, *lastRun_).identifier != row.identifier);
        // With no parents the description is empty, and with no item identifier there is no last
        // run.
        item.parentTitles.clear();
        item.identifier.reset();
        const Command bare = menuItemCommand(item, *lastRun_);
        QCOMPARE(bare.description, QString());
        QVERIFY(!bare.lastRunTimeInterval);
    }

    /// History rows from a real Chromium database through the live source.
    void historyFromARealDatabase() {
        fixtures::BrowserObjects browsers;
        // Docker Hub is 30 s old, GitHub 60 s old, and example.org, which has an empty title, is
        // the newest.
        const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add({{1, "https://github.com/qt", QString("GitHub - qt"), now.addSecs(-60)},
                          {2, "https://hub.docker.com/", QString("Docker Hub"), now.addSecs(-30)},
                          {3, "https://example.org/", QString(""), now}})
                    .write(*profileDirectory(Browser::Chrome) + "/History"));
        DatabaseHistorySource database(browsers.connections);
        CommandListSources sources{&stores_,          &settings_,        &database,
                                   &bookmarks_,       linkSearch_.get(), &update_,
                                   env_->clock.get(), lastRun_.get()};
        // "HUB" matches both titles. Docker Hub, the more recent visit, is expected first.
        input_.searchText = "HUB";
        QCOMPARE(namesOf(CommandListBuilder(sources).build(input_).rows),
                 (QStringList{"Docker Hub", "GitHub - qt"}));
    }

    /// A whole build with the native fuzzy search and the in-memory history
    /// lists what the published library in the engine and the statements
    /// list, in the same order.
    void fastSourcesBuildTheSameList() {
        fixtures::BrowserObjects browsers;
        // 3000 generated history entries give both history sources enough rows to fill the list.
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(fixtures::generatedHistoryEntries(3000, 3))
                    .write(*profileDirectory(Browser::Chrome) + "/History"));
        // Odd indexes get "git" and even ones "Hub", across 13 sites, so many bookmarks match each
        // test query.
        for (int i = 0; i < 3000; ++i)
            bookmarks_.list.append({QString("Bookmark %1 %2").arg(i % 2 ? "git" : "Hub").arg(i),
                                    QString("https://site%1.example/page/%2").arg(i % 13).arg(i)});
        for (int i = 0; i < 300; ++i)
            input_.frontmostMenuloom.append(menuRow(QString("Menu item %1").arg(i)));
        stores_.search = {searchCommand("Google", "g"), searchCommand("Docs", "d")};
        setPage(input_, BrowserTab{"Page", "https://page.example/"});

        // literal reads the database directly and ranks links with the script library. fast uses
        // the row caches and the native link search.
        DatabaseHistorySource literalHistory(browsers.connections);
        HistoryRowCaches caches(browsers.connections);
        DatabaseHistorySource fastHistory(browsers.connections, &caches);
        ScriptLinkSearchSource scriptSearch(*search_);
        CommandListBuilder literal({&stores_, &settings_, &literalHistory, &bookmarks_,
                                    &scriptSearch, &update_, env_->clock.get(), lastRun_.get()});
        CommandListBuilder fast({&stores_, &settings_, &fastHistory, &bookmarks_, linkSearch_.get(),
                                 &update_, env_->clock.get(), lastRun_.get()});
        // A first fast build and waitForBuilds both come before any comparison, so the builds
        // compared below run after the caches are built.
        fast.build(input_);
        caches.waitForBuilds();
        // Both bookmark modes are checked, each with queries that include the empty one, a lone
        // "%" and one that matches nothing.
        for (bool fuzzy : {true, false}) {
            settings_.fuzzyBookmarks = fuzzy;
            for (const char* text : {"", "git", "HUB", "gith", "menu 1", "9", "%", "zzqq"}) {
                input_.searchText = text;
                // Rows are compared by what they show, because identifiers may differ between the
                // two builders.
                QCOMPARE(shownRows(fast.build(input_).rows), shownRows(literal.build(input_).rows));
            }
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CommandListBuilderTest)
#include "tst_command_list_builder.moc"

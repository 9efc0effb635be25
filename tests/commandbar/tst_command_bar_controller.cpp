// The command bar's controller with a fake window, fake pages and menus and a
// scheduler the test drives: showing (page in time, late, from an earlier
// showing), the debounced rebuild, keywords, input mode, tab search, running
// each row kind, the key equivalents and the usage history.

#include "fixtures/CommandBarHarness.h"
#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/CurrentEvent.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

// Registers TabCommand with the meta-type system, so tabListLines_data can put a QList<TabCommand>
// in a test-data column and QFETCH can read it back out of the QVariant.
Q_DECLARE_METATYPE(corvane::TabCommand)

namespace Flag = corvane::platform::EventFlags;

namespace {

// Bundle identifiers of the two fake applications. chromeId is also the base of the .desktop name
// the workspace installs, and the id that setDefaultBrowser points at.
const QString chromeId = QStringLiteral("com.google.Chrome");
const QString editorId = QStringLiteral("org.example.Editor");

// Builds a search command for the stores. acceptInput decides what keyword plus space does: the g
// and d engines enter input mode, while oc and t run at once. fallback marks the engines that are
// listed when the typed text matches nothing.
SearchCommand searchCommand(const QString& name, const QString& keyword, bool acceptInput,
                            const QString& templateText, bool fallback = false) {
    SearchCommand command;
    command.name = name;
    command.keyword = keyword;
    command.acceptInput = acceptInput;
    command.templateText = templateText;
    command.isFallbackSearchEngine = fallback;
    command.assignNewIdentity();
    return command;
}

// Builds a script command whose handler takes input, link and title. runningEachRowKind checks
// those three arguments: an empty input, then the page's URL and title.
AppleScriptCommand scriptCommand(const QString& name, const QString& keyword, bool acceptInput) {
    AppleScriptCommand command;
    command.name = name;
    command.keyword = keyword;
    command.acceptInput = acceptInput;
    command.script = QStringLiteral("on CorvaneScript(input, link, title)\nend CorvaneScript");
    command.assignNewIdentity();
    return command;
}

// Row names of the model in display order. Most assertions compare these lists, so order and
// duplicates both matter.
QStringList rowNames(CommandBarWindowController& controller) {
    QStringList names;
    for (const Command& row : controller.model().commands())
        names.append(row.name);
    return names;
}

/// One bar over Chrome (pid 200) or an editor (pid 300), with a fake window.
struct Bar {
    // Every Bar starts with the browser's .desktop entry installed, the fake view attached before
    // any showing, and four search commands. Only the browser gets menu items, so "New Tab" and
    // "New Window" rows can appear only over the browser.
    Bar() {
        harness.env.workspace->install(chromeId + QStringLiteral(".desktop"), chromeId);
        harness.controller->setView(&view);
        harness.searchStore->setItems({
            searchCommand(QStringLiteral("Google"), QStringLiteral("g"), true,
                          QStringLiteral("https://www.google.com/search?q={input}"), true),
            searchCommand(QStringLiteral("DuckDuckGo"), QStringLiteral("d"), true,
                          QStringLiteral("https://duckduckgo.com/?q={input}"), true),
            searchCommand(QStringLiteral("Search for Tabs"), QStringLiteral("t"), false,
                          QStringLiteral("corvane://tabs")),
            searchCommand(QStringLiteral("Open in Chrome"), QStringLiteral("oc"), false,
                          QStringLiteral("https://open.example/?u={url}")),
        });
        // Two menu items keyed by the browser's identifier. This is why frontmostMenuloom() has
        // size 2 whenever the browser is the application the bar serves.
        harness.menus.items.insert(chromeId, {menuItem(QStringLiteral("New Tab")),
                                              menuItem(QStringLiteral("New Window"))});
    }
    CommandBarWindowController& bar() { return *harness.controller; }
    // pid 200 stands for the browser and pid 300 for the editor. programItselfInFront adds the
    // test process's own pid as a third case.
    void overChrome() {
        harness.setFrontmost(
            CommandBarHarness::application(200, chromeId, QStringLiteral("Chrome")));
    }
    void overEditor() {
        harness.setFrontmost(
            CommandBarHarness::application(300, editorId, QStringLiteral("Editor")));
    }
    // Sets the field's text and reports the edit as the field would. Keyword checks react at once,
    // but the debounced rebuild stays pending until the scheduler is advanced.
    void type(const QString& text) {
        view.text = text;
        bar().searchTextDidChange();
    }
    /// Types and lets the debounce pass.
    void search(const QString& text) {
        type(text);
        harness.fakeScheduler.advance(0.2);
    }

    // The harness owns the controller, the fake environment, the stores and the fake scheduler
    // that every test drives. The view is the fake window the controller writes its text,
    // placeholder and visibility into.
    CommandBarHarness harness;
    FakeCommandBarView view;
};

// Title first, then URL. Tests compare currentPage() against this value and expect the URL on the
// pasteboard and in {url} templates.
const BrowserTab examplePage{QStringLiteral("Example Domain"),
                             QStringLiteral("https://example.com/")};

} // namespace

class CommandBarControllerTest : public QObject {
    Q_OBJECT

private slots:
    void showWithThePageInTime() {
        Bar b;
        b.overChrome();
        // The page is set before showing, so the background fetch finishes inside the 50 ms wait
        // and the first list already contains the page rows.
        b.harness.setPage(Browser::Chrome, examplePage);
        b.bar().showCommandBar();

        QVERIFY(b.bar().isVisible());
        QVERIFY(b.view.visible);
        // showCount() rises by one with each showing. pageFromAnEarlierShowingIsDropped relies on
        // it to tell a fetch of showing 1 from one of showing 2.
        QCOMPARE(b.bar().showCount(), 1);
        QCOMPARE(b.bar().activeBrowser(), Browser::Chrome);
        QCOMPARE(b.bar().currentPage(), examplePage);
        QVERIFY(!b.bar().isListedWithoutBrowserTab());
        QCOMPARE(b.view.appName, QStringLiteral("Chrome"));
        // The deadline is 50 ms after the show began, taken before the menu walk.
        QCOMPARE(b.harness.fakeScheduler.waitedUntil.size(), 1);
        QCOMPARE(b.harness.fakeScheduler.waitedUntil.first(),
                 b.harness.fakeScheduler.now() + std::chrono::milliseconds(50));
        const QStringList names = rowNames(b.bar());
        QVERIFY2(names.contains(QStringLiteral("Copy Page URL")), qPrintable(names.join(", ")));
        QVERIFY(names.contains(QStringLiteral("New Tab")));
        // A fresh list selects row 0. The late check below treats "row 0 and empty text" as a bar
        // the user has not touched.
        QCOMPARE(b.bar().selectedRow(), 0);
        QCOMPARE(b.bar().frontmostMenuloom().size(), 2);

        // A page that comes on time still schedules the late check, which
        // finds nothing to do.
        QSignalSpy rebuilds(&b.bar().model(), &QAbstractItemModel::modelReset);
        // Running the main queue performs the late check queued by the showing. Because the page
        // had already arrived, it resets nothing.
        b.harness.fakeScheduler.runMain();
        QCOMPARE(rebuilds.size(), 0);
    }

    // The late page rebuilds the list only if the user has not touched the bar. A single letter, a
    // lone space or a selection moved to row 1 all count as touching, and they keep the list as it
    // was.
    void latePageRebuildsOnce_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("rebuilds");
        QTest::newRow("untouched") << QString() << 0 << true;
        QTest::newRow("one letter typed") << QStringLiteral("n") << 0 << false;
        QTest::newRow("a space typed") << QStringLiteral(" ") << 0 << false;
        QTest::newRow("selection moved") << QString() << 1 << false;
    }
    void latePageRebuildsOnce() {
        QFETCH(QString, typed);
        QFETCH(int, selection);
        QFETCH(bool, rebuilds);
        Bar b;
        b.overChrome();
        b.harness.setPage(Browser::Chrome, examplePage);
        // Holding the interactive queue keeps the page fetch from finishing. The 50 ms wait then
        // times out and the first list is built without page rows.
        b.harness.fakeScheduler.holdInteractive = true;
        b.bar().showCommandBar();

        // The flag records that the list was built without the browser's page. After the late page
        // arrives it stays set in each case that does not rebuild.
        QVERIFY(b.bar().isListedWithoutBrowserTab());
        QVERIFY(!rowNames(b.bar()).contains(QStringLiteral("Copy Page URL")));
        // The text is written straight into the view, with no searchTextDidChange. The only effect
        // is that the late check sees non-empty text, and no rebuild of its own is queued.
        if (!typed.isEmpty())
            b.view.text = typed;
        if (selection > 0)
            b.bar().selectRow(selection);

        b.harness.fakeScheduler.releaseInteractive(); // the page arrives after the wait
        // The page is stored as soon as the fetch ends. The rows change only when the late check
        // queued on the main queue runs.
        QCOMPARE(b.bar().currentPage(), examplePage);
        b.harness.fakeScheduler.runMain();
        QCOMPARE(rowNames(b.bar()).contains(QStringLiteral("Copy Page URL")), rebuilds);
        QCOMPARE(b.bar().isListedWithoutBrowserTab(), !rebuilds);
    }

    // The first showing's fetch is held and is released only after a second showing. Its page is
    // then stale and must be neither stored nor used for a rebuild.
    void pageFromAnEarlierShowingIsDropped() {
        Bar b;
        b.overChrome();
        b.harness.setPage(Browser::Chrome, examplePage);
        b.harness.fakeScheduler.holdInteractive = true;
        b.bar().showCommandBar();
        // Escape outside input mode closes the bar. This is what leaves the first showing's fetch
        // outstanding.
        b.bar().handleSearchFieldCommand(SearchFieldCommand::CancelOperation);
        QVERIFY(!b.bar().isVisible());

        // Shown again over the editor, whose page never comes; the first
        // showing's fetch finishes now.
        b.overEditor();
        b.bar().showCommandBar();
        // showCount is now 2. The released fetch belongs to showing 1, which is why currentPage
        // stays empty afterwards.
        QCOMPARE(b.bar().showCount(), 2);
        b.harness.fakeScheduler.releaseInteractive();
        QCOMPARE(b.bar().currentPage(), std::nullopt);
        QSignalSpy rebuilds(&b.bar().model(), &QAbstractItemModel::modelReset);
        b.harness.fakeScheduler.runMain();
        QCOMPARE(rebuilds.size(), 0);
        QVERIFY(!rowNames(b.bar()).contains(QStringLiteral("Copy Page URL")));
    }

    // When the frontmost application is this process itself, the default browser stands in, but
    // only if it is running. The two halves cover not running and running.
    void programItselfInFront() {
        Bar b;
        b.harness.setFrontmost(CommandBarHarness::application(QCoreApplication::applicationPid(),
                                                              QStringLiteral("corvane"),
                                                              QStringLiteral("Corvane")));
        b.harness.setDefaultBrowser(chromeId);

        // Default browser not running: nothing prepared, no wait.
        b.bar().showCommandBar();
        // No frontmost application is kept, no icon is set and no page wait happens when the
        // default browser is absent. The bar still shows.
        QCOMPARE(b.bar().frontmostApp(), std::nullopt);
        QVERIFY(!b.view.hasAppIcon);
        QVERIFY(b.harness.fakeScheduler.waitedUntil.isEmpty());
        QVERIFY(b.bar().isVisible());
        // Closed before the second showing so that it starts fresh, with the browser now in the
        // workspace's running list.
        b.bar().closeWindow();

        // Running: it stands in, with its menu items and page.
        b.harness.env.workspace->running.append(
            CommandBarHarness::application(200, chromeId, QStringLiteral("Chrome")));
        b.harness.setPage(Browser::Chrome, examplePage);
        b.bar().showCommandBar();
        QCOMPARE(b.view.appName, QStringLiteral("Chrome"));
        QCOMPARE(b.bar().activeBrowser(), Browser::Chrome);
        QCOMPARE(b.bar().frontmostMenuloom().size(), 2);
        QCOMPARE(b.bar().currentPage(), examplePage);
    }

    /// The image left of the field: the application's icon when it can be
    /// drawn, the magnifying glass (no icon handed to the window) otherwise.
    /// No icon theme is searched, so a name that is no file gives nothing.
    void searchImageFallsBackToTheMagnifyingGlass_data() {
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<bool>("hasIcon");
        QTest::newRow("icon file") << QStringLiteral("icon.png") << true;
        QTest::newRow("missing icon file") << QStringLiteral("missing.png") << false;
        QTest::newRow("not an image") << QStringLiteral("notes.txt") << false;
        QTest::newRow("theme name not installed") << QStringLiteral("no-such-icon") << false;
        QTest::newRow("no icon name") << QString() << false;
    }
    // The icon comes from a file path or from the theme search paths. Both path settings are
    // process-wide, so they are saved here and restored right after the showing, before any
    // assertion can end the test early.
    void searchImageFallsBackToTheMagnifyingGlass() {
        QFETCH(QString, iconName);
        QFETCH(bool, hasIcon);
        const QStringList themePaths = QIcon::themeSearchPaths();
        const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
        QTemporaryDir dir;
        // The theme search path points at the empty temporary directory and the fallback paths are
        // emptied. A bare name such as "no-such-icon" therefore resolves to nothing on any
        // machine.
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setFallbackSearchPaths({});
        // A valid 16×16 red PNG for the "icon file" row. The .txt file beside it exists but holds
        // text, so it gives no drawable icon.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(dir.filePath(QStringLiteral("icon.png"))));
        QFile text(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();

        Bar b;
        platform::RunningApplication editor =
            CommandBarHarness::application(300, editorId, QStringLiteral("Editor"));
        // Names ending in .png or .txt become absolute paths into the temporary directory. Other
        // names, including the empty one, are passed on unchanged.
        editor.iconName =
            iconName.endsWith(QStringLiteral(".png")) || iconName.endsWith(QStringLiteral(".txt"))
                ? dir.filePath(iconName)
                : iconName;
        b.harness.setFrontmost(editor);
        b.bar().showCommandBar();
        QIcon::setThemeSearchPaths(themePaths);
        QIcon::setFallbackSearchPaths(fallbackPaths);
        QCOMPARE(b.bar().frontmostAppIcon().has_value(), hasIcon);
        QCOMPARE(b.view.hasAppIcon, hasIcon);
        if (hasIcon)
            QVERIFY(!b.bar().frontmostAppIcon()->pixmap(QSize(26, 26)).isNull());
    }

    // The editor is in front but has no tabs. Tab search takes the running default browser's tabs,
    // while the application name shown stays the editor's.
    void tabSearchOverAnotherApplicationUsesTheDefaultBrowser() {
        Bar b;
        b.overEditor();
        b.harness.setDefaultBrowser(chromeId);
        b.harness.env.workspace->running.append(
            CommandBarHarness::application(200, chromeId, QStringLiteral("Chrome")));
        b.harness.setTabs(
            Browser::Chrome,
            {TabCommand{1, QStringLiteral("Docs"), QStringLiteral("https://docs.example/")},
             TabCommand{2, QStringLiteral("Mail"), QStringLiteral("https://mail.example/")}});
        b.bar().showTabSearch();
        // The tabs are read off the main thread; the rows come when they arrive.
        QVERIFY(rowNames(b.bar()).isEmpty());
        // No "no tabs" line is shown while the fetch is still out. An empty list at this moment
        // means "not yet", not "none".
        QCOMPARE(b.view.listMessage, QString());
        b.harness.fakeScheduler.runMain();

        QVERIFY(b.bar().isSearchingForTabs());
        // Menu items are left out of the list while searching tabs.
        QVERIFY(!b.bar().showMenuItems());
        QCOMPARE(b.view.placeholder, QStringLiteral("Search for tabs…"));
        QCOMPARE(b.view.appName, QStringLiteral("Editor"));
        QCOMPARE(rowNames(b.bar()), (QStringList{QStringLiteral("Docs"), QStringLiteral("Mail")}));

        // Typing filters the tabs (off the main thread); keywords are not
        // looked for.
        b.search(QStringLiteral("mail"));
        b.harness.fakeScheduler.runMain();
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("Mail")});
        // Return on the filtered row activates tab 2 in the browser, closes the bar and leaves
        // tab-search mode.
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertNewline));
        QCOMPARE(b.harness.activations().size(), 1);
        QCOMPARE(b.harness.activations().first(), std::make_pair(qint64(2), Browser::Chrome));
        QVERIFY(!b.bar().isVisible());
        QVERIFY(!b.bar().isSearchingForTabs());
    }

    // Four edits 0.15 s apart each restart the debounce, so nothing fires during them. 0.199 s
    // after the last edit there is still no rebuild, and at 0.2 s there is exactly one, with no
    // timer left pending.
    void rebuildFollowsTheLastEditByTheDebounce() {
        Bar b;
        b.overEditor();
        b.bar().showCommandBar();
        QSignalSpy rebuilds(&b.bar().model(), &QAbstractItemModel::modelReset);
        for (const QString& text : {QStringLiteral("n"), QStringLiteral("ne"),
                                    QStringLiteral("new"), QStringLiteral("new ")}) {
            b.type(text);
            b.harness.fakeScheduler.advance(0.15);
        }
        QCOMPARE(rebuilds.size(), 0);
        b.harness.fakeScheduler.advance(0.049);
        QCOMPARE(rebuilds.size(), 0);
        b.harness.fakeScheduler.advance(0.001);
        QCOMPARE(rebuilds.size(), 1);
        QCOMPARE(b.harness.fakeScheduler.pendingTimers(), 0);
    }

    // The rules in the rows below: a keyword followed by exactly one space enters input mode,
    // whatever its case; a leading space or a second space prevents it; with the auto-action
    // setting, a bare keyword, or one with spaces around it, enters too.
    void keywordAndSpaceEntersInputMode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("autoAction");
        QTest::addColumn<bool>("enters");
        QTest::newRow("keyword and space") << QStringLiteral("g ") << false << true;
        QTest::newRow("capital keyword") << QStringLiteral("G ") << false << true;
        QTest::newRow("leading space") << QStringLiteral(" g ") << false << false;
        QTest::newRow("bare keyword") << QStringLiteral("g") << false << false;
        QTest::newRow("bare keyword, auto action") << QStringLiteral("g") << true << true;
        QTest::newRow("leading space, auto action") << QStringLiteral(" g ") << true << true;
        QTest::newRow("two spaces") << QStringLiteral("g  ") << false << false;
    }
    void keywordAndSpaceEntersInputMode() {
        QFETCH(QString, typed);
        QFETCH(bool, autoAction);
        QFETCH(bool, enters);
        Bar b;
        // The setting is process-wide, so every row writes its own value before showing. No row
        // inherits the previous row's value.
        Settings::autoActionWithKeyword().write(autoAction);
        b.overEditor();
        b.bar().showCommandBar();
        b.type(typed);
        QCOMPARE(b.bar().isAcceptingInput(), enters);
        if (!enters)
            return;
        // Entering clears the field and narrows the list to the chosen command. It queues neither
        // a usage record nor a rebuild timer.
        QCOMPARE(b.view.text, QString());
        QCOMPARE(b.view.placeholder, QStringLiteral("Current command: Google"));
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("Google")});
        QCOMPARE(b.harness.fakeScheduler.queuedBackground(), 0); // no usage record
        QCOMPARE(b.harness.fakeScheduler.pendingTimers(), 0);

        // In input mode the keyword is plain input; Return runs the command
        // with the trimmed text, records it and closes the bar.
        b.type(QStringLiteral(" g  qt widgets "));
        QVERIFY(b.bar().isAcceptingInput());
        // The debounce is let pass before Return, so the run uses the settled input-mode list.
        b.harness.fakeScheduler.advance(0.2);
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertNewline));
        QVERIFY(!b.bar().isVisible());
        const auto opened = b.harness.env.workspace->opened();
        QCOMPARE(opened.size(), 1);
        // The text " g  qt widgets " is trimmed to "g  qt widgets", and its spaces appear as "+"
        // in the query. The leading g is kept as plain input.
        QCOMPARE(opened.first().url,
                 QStringLiteral("https://www.google.com/search?q=g++qt+widgets"));
        // Running a command queues one usage record on the background queue. Entering input mode
        // queued none.
        QCOMPARE(b.harness.fakeScheduler.queuedBackground(), 1);
    }

    void searchCommandWinsOverScriptWithTheSameKeyword() {
        Bar b;
        b.harness.scriptStore->setItems(
            {scriptCommand(QStringLiteral("Script G"), QStringLiteral("g"), true),
             scriptCommand(QStringLiteral("Script S"), QStringLiteral("s"), true)});
        b.overEditor();
        b.bar().showCommandBar();
        // The text is set without reporting the edit, so keywordCommand() can be asked directly
        // without entering input mode.
        b.view.text = QStringLiteral("g ");
        // Both a search command and a script use "g". The search command is chosen, while "s",
        // used only by a script, gives the script.
        QCOMPARE(b.bar().keywordCommand()->name, QStringLiteral("Google"));
        b.view.text = QStringLiteral("s ");
        QCOMPARE(b.bar().keywordCommand()->name, QStringLiteral("Script S"));
        // A search command that needs the page gives no row without one, and
        // the next command is tried (none here).
        b.view.text = QStringLiteral("oc ");
        // "oc" fills {url}, and no page is known over the editor, so no command is found for it.
        QCOMPARE(b.bar().keywordCommand(), std::nullopt);
    }

    void keywordWithoutInputRunsAndCloses() {
        Bar b;
        b.overChrome();
        b.harness.setPage(Browser::Chrome, examplePage);
        b.bar().showCommandBar();
        QSignalSpy rebuilds(&b.bar().model(), &QAbstractItemModel::modelReset);
        // A keyword whose command takes no input runs on the space alone. It fills {url} from the
        // page and closes the bar, with no debounce advanced.
        b.type(QStringLiteral("oc "));
        QVERIFY(!b.bar().isVisible());
        QCOMPARE(b.harness.env.workspace->opened().size(), 1);
        QCOMPARE(b.harness.env.workspace->opened().first().url,
                 QStringLiteral("https://open.example/?u=https://example.com/"));
        QCOMPARE(b.harness.fakeScheduler.pendingTimers(), 0); // no rebuild follows
    }

    void tabSearchKeywordKeepsTheBarOpen() {
        Bar b;
        b.overChrome();
        b.harness.setTabs(Browser::Chrome, {TabCommand{1, QStringLiteral("Docs"),
                                                       QStringLiteral("https://docs.example/")}});
        b.bar().showCommandBar();
        // "t " runs the tabs command. The bar stays open, switches to tab search and clears the
        // field; the tab rows arrive when the main queue runs.
        b.type(QStringLiteral("t "));
        b.harness.fakeScheduler.runMain();
        QVERIFY(b.bar().isVisible());
        QVERIFY(b.bar().isSearchingForTabs());
        QCOMPARE(b.view.text, QString());
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("Docs")});
    }

    /// A link from outside shows tab search without the keyboard: the panel
    /// comes up asking for attention and is not key, so the keyboard's
    /// window losing it or keeping it changes nothing, and closing it hands
    /// no focus around. A second link lists the tabs again and asks again.
    /// Once the user clicks the panel it has the keyboard, and losing it
    /// closes the bar as usual.
    void tabSearchFromALinkLeavesTheKeyboard() {
        Bar b;
        b.overChrome();
        b.harness.setTabs(Browser::Chrome, {TabCommand{1, QStringLiteral("Docs"),
                                                       QStringLiteral("https://docs.example/")}});
        // This showing mode is the one used for links from outside. It shows the panel without
        // taking the keyboard.
        const auto fromLink = CommandBarWindowController::Showing::WithoutKeyboard;
        b.bar().showTabSearch(fromLink);
        b.harness.fakeScheduler.runMain();
        QVERIFY(b.bar().isVisible());
        QVERIFY(!b.bar().isPanelKey());
        // view.shows counts ordinary showings and view.showsWithoutKeyboard counts these. They
        // tell the two paths apart.
        QCOMPARE(b.view.shows, 0);
        QCOMPARE(b.view.showsWithoutKeyboard, 1);
        QVERIFY(b.bar().isSearchingForTabs());
        QCOMPARE(b.view.placeholder, QStringLiteral("Search for tabs…"));
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("Docs")});
        b.bar().windowDidResignKey(); // it never had the keyboard to lose
        QVERIFY(b.bar().isVisible());
        QVERIFY(b.view.visible);

        // The tab list changes between links. The second link fetches again, so the new list of
        // two tabs replaces the old one.
        b.harness.setTabs(
            Browser::Chrome,
            {TabCommand{1, QStringLiteral("Docs"), QStringLiteral("https://d.example/")},
             TabCommand{2, QStringLiteral("Mail"), QStringLiteral("https://m.example/")}});
        b.bar().showTabSearch(fromLink);
        b.harness.fakeScheduler.runMain();
        QCOMPARE(b.view.showsWithoutKeyboard, 2);
        QVERIFY(!b.bar().isPanelKey());
        QCOMPARE(rowNames(b.bar()), (QStringList{QStringLiteral("Docs"), QStringLiteral("Mail")}));

        // The user clicks it: typing filters the tabs, and a click elsewhere closes it.
        b.bar().windowDidBecomeKey();
        QVERIFY(b.bar().isPanelKey());
        b.search(QStringLiteral("mail"));
        b.harness.fakeScheduler.runMain();
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("Mail")});
        // Once the panel has become key, losing the keyboard closes the bar and leaves tab search,
        // as with an ordinary showing.
        b.bar().windowDidResignKey();
        QVERIFY(!b.bar().isVisible());
        QVERIFY(!b.view.visible);
        QVERIFY(!b.bar().isSearchingForTabs());

        // Shown by a link and closed by the hot key before the user came to it.
        b.bar().showTabSearch(fromLink);
        // Closing followed by a reset is the pair the hot key path uses. After it, a late key
        // notice must not make the hidden panel count as key.
        b.bar().closeWindow();
        b.bar().resetCommandBar();
        QVERIFY(!b.view.visible);
        QVERIFY(!b.bar().isVisible());
        b.bar().windowDidBecomeKey(); // a late activation of the hidden panel
        QVERIFY(!b.bar().isPanelKey());
    }

    /// While the user holds the bar (it has the keyboard), a link leaves it
    /// as it is: what they typed stays, and so does what Return runs.
    void tabsLinkLeavesTheBarTheUserHolds_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("a search") << QStringLiteral("hello wor");
        QTest::newRow("input of a command") << QStringLiteral("g ");
    }
    void tabsLinkLeavesTheBarTheUserHolds() {
        QFETCH(QString, typed);
        Bar b;
        b.overChrome();
        b.harness.setTabs(Browser::Chrome, {TabCommand{1, QStringLiteral("Docs"),
                                                       QStringLiteral("https://docs.example/")}});
        // For "g " the first search enters the engine's input mode, and "hello wor" is then typed
        // as its input. The other rows search the command list.
        b.bar().showCommandBar();
        b.search(typed);
        if (typed.endsWith(u' '))
            b.search(QStringLiteral("hello wor")); // typed into Google's input
        b.harness.fakeScheduler.runMain();
        // A snapshot of what the user holds. Each part is compared again after the link to show
        // that the link changed none of it.
        const QString text = b.view.text;
        const bool acceptingInput = b.bar().isAcceptingInput();
        const QString placeholder = b.view.placeholder;
        const QStringList rows = rowNames(b.bar());

        // The bar is already key from an ordinary showing, so this link showing is ignored. It is
        // not counted as a showing without the keyboard.
        b.bar().showTabSearch(CommandBarWindowController::Showing::WithoutKeyboard);
        b.harness.fakeScheduler.runMain();
        QVERIFY(b.bar().isPanelKey());
        QVERIFY(!b.bar().isSearchingForTabs());
        QCOMPARE(b.view.text, text);
        QCOMPARE(b.bar().isAcceptingInput(), acceptingInput);
        QCOMPARE(b.view.placeholder, placeholder);
        QCOMPARE(rowNames(b.bar()), rows);
        QCOMPARE(b.view.showsWithoutKeyboard, 0);
    }

    /// A window may hold many thousands of tabs: their rows are built and
    /// searched off the main thread. The list shown stays until the rows for
    /// the latest text arrive; rows for an earlier text, or that arrive after
    /// a reset, are dropped; Return pressed meanwhile runs the row selected
    /// in the new list.
    void tabRowsAreBuiltOffTheMainThread() {
        Bar b;
        b.overChrome();
        b.harness.setTabs(
            Browser::Chrome,
            {TabCommand{1, QStringLiteral("Docs"), QStringLiteral("https://docs.example/")},
             TabCommand{2, QStringLiteral("Mail"), QStringLiteral("https://mail.example/")},
             TabCommand{3, QStringLiteral("Weather"), QStringLiteral("https://weather.example/")}});
        b.bar().showTabSearch();
        b.harness.fakeScheduler.runMain();
        const QStringList all{QStringLiteral("Docs"), QStringLiteral("Mail"),
                              QStringLiteral("Weather")};
        QCOMPARE(rowNames(b.bar()), all);

        // Holding the interactive queue keeps the off-thread row build for "w" from finishing. The
        // full list stays on screen meanwhile.
        b.harness.fakeScheduler.holdInteractive = true;
        b.search(QStringLiteral("w"));
        QVERIFY(b.bar().isBuildingTabRows());
        QCOMPARE(rowNames(b.bar()), all);
        b.search(QStringLiteral("weather"));
        b.harness.fakeScheduler.releaseInteractive(); // the rows for "w" are not built
        QCOMPARE(rowNames(b.bar()), all);
        // Both builds are released, but only the rows for the latest text, "weather", are applied.
        // The "w" result is dropped.
        b.harness.fakeScheduler.runMain();
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("Weather")});
        QVERIFY(!b.bar().isBuildingTabRows());

        // Return while the rows for "mail" are on their way runs "Mail".
        b.search(QStringLiteral("mail"));
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertNewline));
        QVERIFY(b.harness.activations().isEmpty());
        QVERIFY(b.bar().isVisible());
        b.harness.fakeScheduler.releaseInteractive();
        b.harness.fakeScheduler.runMain();
        // Tab 2, "Mail", is activated once the new rows arrive. Return is applied to the selection
        // in the new list, not the old one.
        QCOMPARE(b.harness.activations(),
                 (QList<std::pair<qint64, Browser>>{{qint64(2), Browser::Chrome}}));
        QVERIFY(!b.bar().isVisible());

        // Rows that arrive after the bar was closed are dropped, and so is a
        // Return pressed before.
        b.bar().showTabSearch();
        b.harness.fakeScheduler.releaseInteractive();
        b.harness.fakeScheduler.runMain();
        b.search(QStringLiteral("docs"));
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertNewline));
        b.bar().closeWindow();
        b.bar().resetCommandBar();
        b.harness.fakeScheduler.releaseInteractive();
        b.harness.fakeScheduler.runMain();
        QVERIFY(rowNames(b.bar()).isEmpty());
        QCOMPARE(b.harness.activations().size(), 1);
    }

    /// The rows built off the main thread are the rows a build on the main
    /// thread gives: the same tabs in the same order, with the same texts.
    void tabRowsAreTheListBuildersRows_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no text") << QString();
        QTest::newRow("one word") << QStringLiteral("page");
        QTest::newRow("spaces around, capitals") << QStringLiteral("  Mail 1\t");
        QTest::newRow("two words") << QStringLiteral("docs 2");
        QTest::newRow("by address") << QStringLiteral("example/1");
        QTest::newRow("nothing matches") << QStringLiteral("zzzz");
    }
    void tabRowsAreTheListBuildersRows() {
        QFETCH(QString, text);
        QList<TabCommand> tabs;
        const QStringList names{QStringLiteral("Mail"), QStringLiteral("Docs"),
                                QStringLiteral("Page"), QString()};
        for (int i = 0; i < 240; ++i)
            tabs.append(TabCommand{i + 1, names.at(i % names.size()) + u' ' + QString::number(i),
                                   QStringLiteral("https://example/%1").arg(i * 7), 1, 100 + i});
        Bar b;
        b.overChrome();
        b.harness.setTabs(Browser::Chrome, tabs);
        b.bar().showTabSearch();
        b.harness.fakeScheduler.runMain();
        b.search(text);
        b.harness.fakeScheduler.runMain();

        // The same input is built on the main thread through the list builder. Its rows are the
        // reference the off-thread rows must match field by field.
        CommandListInput input;
        input.searchText = text;
        input.isSearchingForTabs = true;
        input.currentTabCommands = tabs;
        const QList<Command> literal = b.harness.builder->build(input).rows;
        const QList<Command>& shown = b.bar().model().commands();
        QCOMPARE(shown.size(), literal.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown.at(i).name, literal.at(i).name);
            QCOMPARE(shown.at(i).description, literal.at(i).description);
            QCOMPARE(shown.at(i).type, literal.at(i).type);
            QVERIFY(shown.at(i).representedAs<TabCommand>());
            QCOMPARE(*shown.at(i).representedAs<TabCommand>(),
                     *literal.at(i).representedAs<TabCommand>());
        }
        // Only "zzzz" is expected to match nothing. Every other row's text must leave at least one
        // tab, so the comparison above is never between two empty lists alone.
        if (text == QStringLiteral("zzzz"))
            QVERIFY(shown.isEmpty());
        else
            QVERIFY(!shown.isEmpty());
    }

    /// An empty tab list, or a front window the browser cannot tell, shows a
    /// line saying so instead of an empty list; a tab list that arrives after
    /// the bar was reset, or after a newer request, is dropped.
    void tabListLines_data() {
        // Plain string literals are given for the tab's name and URL. The 4 and 40 are its last
        // two fields, kept so the delivered list compares equal to this one.
        QTest::addColumn<QList<TabCommand>>("tabs");
        QTest::addColumn<bool>("windowUnknown");
        QTest::addColumn<QString>("line");
        QTest::newRow("tabs") << QList{TabCommand{1, "Docs", "https://docs.example/", 4, 40}}
                              << false << QString();
        QTest::newRow("no tabs") << QList<TabCommand>{} << false
                                 << QStringLiteral("No open tabs to show.");
        QTest::newRow("front window not known")
            << QList<TabCommand>{} << true
            << QStringLiteral(
                   "This window's tabs are not known yet. Private windows are not listed.");
    }
    void tabListLines() {
        QFETCH(QList<TabCommand>, tabs);
        QFETCH(bool, windowUnknown);
        QFETCH(QString, line);
        Bar b;
        b.overChrome();
        b.harness.setTabs(Browser::Chrome, tabs);
        // This overrides the tabs for the browser's id with an empty list marked WindowNotKnown.
        // It gives a different line from an ordinary empty list.
        if (windowUnknown)
            b.harness.env.browserPages->setTabs(chromeId, {},
                                                platform::FrontWindowTabs::Gap::WindowNotKnown);
        b.bar().showTabSearch();
        QCOMPARE(b.view.listMessage, QString()); // still fetching
        b.harness.fakeScheduler.runMain();
        QCOMPARE(b.view.listMessage, line);
        // The delivered tabs are stored as given, and there is one row for each.
        QCOMPARE(b.bar().currentTabCommands(), tabs);
        QCOMPARE(rowNames(b.bar()).size(), tabs.size());

        // Closed before the tabs arrive: they are dropped, the line goes.
        b.harness.fakeScheduler.holdInteractive = true;
        b.bar().showTabSearch();
        b.bar().closeWindow();
        QCOMPARE(b.view.listMessage, QString());
        b.harness.fakeScheduler.releaseInteractive();
        b.harness.fakeScheduler.runMain();
        QVERIFY(!b.bar().isVisible());
        QCOMPARE(b.view.listMessage, QString());
        QVERIFY(b.bar().currentTabCommands().isEmpty());
    }

    void escapeLeavesInputModeThenCloses() {
        Bar b;
        b.overEditor();
        b.bar().showCommandBar();
        const QStringList fullList = rowNames(b.bar());
        b.type(QStringLiteral("d "));
        QVERIFY(b.bar().isAcceptingInput());
        // Text put into the input field without reporting it. The first Escape must discard it
        // together with input mode.
        b.view.text = QStringLiteral("typed");
        // The first Escape only leaves input mode: the field, placeholder and full list come back,
        // and the bar stays. The second Escape closes it and empties the model.
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::CancelOperation));
        QVERIFY(!b.bar().isAcceptingInput());
        QVERIFY(b.bar().isVisible());
        QCOMPARE(b.view.text, QString());
        QCOMPARE(b.view.placeholder, QStringLiteral("Search for commands…"));
        QCOMPARE(rowNames(b.bar()), fullList);
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::CancelOperation));
        QVERIFY(!b.bar().isVisible());
        QVERIFY(!b.view.visible);
        QCOMPARE(b.bar().model().rowCount(), 0);
    }

    void arrowsAndPassThroughKeys() {
        Bar b;
        b.overChrome();
        b.harness.setPage(Browser::Chrome, examplePage);
        b.bar().showCommandBar();
        const int rows = b.bar().model().rowCount();
        QVERIFY(rows >= 3);
        QCOMPARE(b.bar().selectedRow(), 0);
        // A true return means the bar consumed the key. Up at row 0 and Down at the last row are
        // left to the field. Down with no selection selects row 0.
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::MoveUp));
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::MoveDown));
        QCOMPARE(b.bar().selectedRow(), 1);
        QCOMPARE(b.view.scrolledTo.last(), 1);
        b.bar().selectRow(rows - 1);
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::MoveDown));
        QCOMPARE(b.bar().selectedRow(), rows - 1);
        b.bar().selectionModel().clear();
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::MoveDown));
        QCOMPARE(b.bar().selectedRow(), 0);
        b.bar().selectionModel().clear();
        // Return with no selection is not handled and runs nothing. Delete and word movement go to
        // the field, while Other is reported as handled.
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertNewline));
        QVERIFY(b.bar().isVisible());
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::DeleteBackward));
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::MoveWordLeft));
        QVERIFY(b.bar().handleSearchFieldCommand(SearchFieldCommand::Other));
        // Tab on a row without input does nothing.
        b.bar().selectRow(rowNames(b.bar()).indexOf(QStringLiteral("Search for Tabs")) >= 0
                              ? rowNames(b.bar()).indexOf(QStringLiteral("Search for Tabs"))
                              : 0);
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertTab));
        QVERIFY(b.bar().isVisible());
        // Tab on a row that takes input enters input mode and keeps the bar open.
        b.bar().selectRow(rowNames(b.bar()).indexOf(QStringLiteral("Google")));
        // Tab enters input mode on a row that accepts input, yet reports the key as not handled.
        QVERIFY(!b.bar().handleSearchFieldCommand(SearchFieldCommand::InsertTab));
        QVERIFY(b.bar().isAcceptingInput());
        QCOMPARE(b.harness.fakeScheduler.queuedBackground(), 1); // recorded on entering
    }

    void runningEachRowKind_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("withPage");
        QTest::newRow("built-in with page") << QStringLiteral("Copy Page URL") << true;
        QTest::newRow("built-in without page") << QStringLiteral("Copy Page URL") << false;
        QTest::newRow("utility") << QStringLiteral("Install Update") << false;
        QTest::newRow("menu item") << QStringLiteral("New Tab") << false;
        QTest::newRow("bookmark") << QStringLiteral("Qt Docs") << false;
        QTest::newRow("script") << QStringLiteral("Say Hello") << true;
    }
    void runningEachRowKind() {
        QFETCH(QString, row);
        QFETCH(bool, withPage);
        Bar b;
        b.overChrome();
        // Setting a new version makes the "Install Update" utility row appear. The bookmark and
        // keyword-less script add one row of each remaining kind.
        b.harness.update.newVersion =
            QStringLiteral("Version 2.0 (20) is now available to update.");
        b.harness.bookmarks.browser = Browser::Chrome;
        b.harness.bookmarks.list = {
            BookmarkCommand{QStringLiteral("Qt Docs"), QStringLiteral("https://doc.qt.io/")}};
        b.harness.scriptStore->setItems(
            {scriptCommand(QStringLiteral("Say Hello"), QString(), false)});
        if (withPage)
            b.harness.setPage(Browser::Chrome, examplePage);
        else
            b.harness.fakeScheduler.holdInteractive = true; // the page never comes in time
        b.bar().showCommandBar();
        if (!withPage && row == QStringLiteral("Copy Page URL")) {
            // Without a page there is no such row; run one made while a page was known.
            b.harness.setPage(Browser::Chrome, examplePage);
        }
        const int index = rowNames(b.bar()).indexOf(row);
        if (row == QStringLiteral("Copy Page URL") && !withPage) {
            QCOMPARE(index, -1);
            return;
        }
        QVERIFY2(index >= 0, qPrintable(rowNames(b.bar()).join(", ")));
        // The command is copied before running, because the close and reset below empty the model.
        // The switch needs the row's type afterwards.
        const Command command = *b.bar().model().commandAt(index);
        QVERIFY(b.bar().runRow(index));
        b.bar().closeWindow();
        b.bar().resetCommandBar();

        // Each kind leaves its own trace in the fakes. Every case except the utility then falls
        // through to the shared checks at the end.
        switch (command.type) {
        case CommandType::BuiltIn:
            QCOMPARE(b.harness.env.pasteboard->string(), QStringLiteral("https://example.com/"));
            QVERIFY(b.harness.env.currentEvents); // no notice is shown: nothing else to check
            break;
        case CommandType::Utility:
            // The update row triggers one update check and records no usage. It returns before the
            // shared checks.
            QCOMPARE(b.harness.shell->updateChecks, 1);
            QCOMPARE(b.harness.fakeScheduler.queuedBackground(), 0); // no usage key
            return;
        case CommandType::MenuItem:
            // The menu item stays pending in appCommand() through the close. It is pressed only
            // when the main queue runs, after which nothing is pending.
            QVERIFY(b.harness.menus.pressed.isEmpty()); // pressed after the close
            QVERIFY(b.bar().appCommand());
            b.harness.fakeScheduler.runMain();
            QCOMPARE(b.harness.menus.pressed, QStringList{QStringLiteral("New Tab")});
            QVERIFY(!b.bar().appCommand());
            break;
        case CommandType::Bookmark:
            QCOMPARE(b.harness.env.workspace->opened().size(), 1);
            QCOMPARE(b.harness.env.workspace->opened().first().url,
                     QStringLiteral("https://doc.qt.io/"));
            break;
        case CommandType::AppleScript: {
            const auto calls = b.harness.env.appleScript->handlerCalls();
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.first().arguments,
                     (QStringList{QString(), examplePage.url, examplePage.title}));
            break;
        }
        default:
            QFAIL("unexpected row");
        }
        // Every kind except the utility queues one usage record. Closing and resetting reloads the
        // bookmarks once.
        QCOMPARE(b.harness.fakeScheduler.queuedBackground(), 1);
        QCOMPARE(b.harness.bookmarkReloads, 1);
    }

    void fallbackEnginesRunWithTheTypedTextAndNoRecord() {
        Bar b;
        b.overEditor();
        b.bar().showCommandBar();
        // "  zqxv  " matches no command, so both fallback engines are listed in store order.
        b.search(QStringLiteral("  zqxv  "));
        QVERIFY(b.bar().isUsingFallbackSearchEngine());
        QCOMPARE(rowNames(b.bar()),
                 (QStringList{QStringLiteral("Google"), QStringLiteral("DuckDuckGo")}));
        // Command-2 runs the second engine whatever is selected.
        b.harness.env.currentEvents->pressKey(QStringLiteral("2"), Flag::Command);
        QVERIFY(b.bar().performKeyEquivalent(*b.harness.env.currentEvents->currentEvent()));
        QVERIFY(!b.bar().isVisible());
        // The query is the trimmed text, "zqxv". Fallback runs queue no usage record.
        QCOMPARE(b.harness.env.workspace->opened().first().url,
                 QStringLiteral("https://duckduckgo.com/?q=zqxv"));
        QCOMPARE(b.harness.fakeScheduler.queuedBackground(), 0);
    }

    // Command with a digit runs that row counting from 1, so "3" over two rows is not handled.
    // Shift blocks digits but not Return, and Caps Lock changes nothing.
    void keyEquivalents_data() {
        QTest::addColumn<QString>("characters");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("handled");
        QTest::newRow("Command-3 with two rows")
            << QStringLiteral("3") << quint64(Flag::Command) << false;
        QTest::newRow("Shift-Command-1")
            << QStringLiteral("1") << quint64(Flag::Command | Flag::Shift) << false;
        QTest::newRow("Command-1 with Caps Lock")
            << QStringLiteral("1") << quint64(Flag::Command | Flag::CapsLock) << true;
        QTest::newRow("Command-Return with Caps Lock")
            << QStringLiteral("\r") << quint64(Flag::Command | Flag::CapsLock) << true;
        QTest::newRow("Command-1") << QStringLiteral("1") << quint64(Flag::Command) << true;
        QTest::newRow("Command-Return") << QStringLiteral("\r") << quint64(Flag::Command) << true;
        QTest::newRow("Shift-Command-Return")
            << QStringLiteral("\r") << quint64(Flag::Command | Flag::Shift) << true;
    }
    void keyEquivalents() {
        QFETCH(QString, characters);
        QFETCH(quint64, flags);
        QFETCH(bool, handled);
        Bar b;
        // Cleared here, this flag does not stop the bar's own shortcuts, as these rows show.
        // forwardedKeysCloseTheBarAndReachTheApplication shows that it does stop keys from being
        // forwarded.
        b.harness.trusted = false;
        b.overChrome();
        b.bar().showCommandBar();
        b.search(QStringLiteral("new"));
        QCOMPARE(rowNames(b.bar()),
                 (QStringList{QStringLiteral("New Tab"), QStringLiteral("New Window")}));
        // Row 1 is selected so the two shortcuts differ: Command-1 runs "New Tab" and
        // Command-Return runs "New Window".
        b.bar().selectRow(1);
        b.harness.env.currentEvents->pressKey(characters, flags);
        QCOMPARE(b.bar().performKeyEquivalent(*b.harness.env.currentEvents->currentEvent()),
                 handled);
        // A handled shortcut closes the bar. The menu press itself waits for the main queue.
        QCOMPARE(b.bar().isVisible(), !handled);
        if (handled) {
            // Command-1 runs row 0 whatever is selected; Command-Return the selection.
            const QString expected = characters == QStringLiteral("1")
                                         ? QStringLiteral("New Tab")
                                         : QStringLiteral("New Window");
            b.harness.fakeScheduler.runMain();
            QCOMPARE(b.harness.menus.pressed, QStringList{expected});
        }
    }

    // Command-Return on a row that takes input enters input mode instead of running. It reports
    // the key as not handled and keeps the bar open.
    void keyEquivalentOnARowThatTakesInputKeepsTheBarOpen() {
        Bar b;
        b.harness.trusted = false;
        b.overEditor();
        b.bar().showCommandBar();
        b.search(QStringLiteral("duck"));
        QCOMPARE(rowNames(b.bar()), QStringList{QStringLiteral("DuckDuckGo")});
        b.harness.env.currentEvents->pressKey(QStringLiteral("\r"), Flag::Command);
        QVERIFY(!b.bar().performKeyEquivalent(*b.harness.env.currentEvents->currentEvent()));
        QVERIFY(b.bar().isVisible());
        QVERIFY(b.bar().isAcceptingInput());
    }

    void forwardedKeysCloseTheBarAndReachTheApplication() {
        Bar b;
        b.overEditor();
        b.bar().showCommandBar();
        // The pressed key has code 28 with Command, which matches no shortcut of the bar. While
        // the flag is cleared it is refused and the bar stays.
        b.harness.env.currentEvents->pressKey(QStringLiteral("t"), Flag::Command, 28);
        b.harness.trusted = false;
        QVERIFY(!b.bar().performKeyEquivalent(*b.harness.env.currentEvents->currentEvent()));
        QVERIFY(b.bar().isVisible());
        b.harness.trusted = true;
        QVERIFY(b.bar().performKeyEquivalent(*b.harness.env.currentEvents->currentEvent()));
        QVERIFY(!b.bar().isVisible());
        QVERIFY(b.harness.env.keyEvents->strokes().isEmpty()); // posted on a later turn
        // The stroke is posted through Qt's real event loop, not the fake scheduler, so QTRY waits
        // for it.
        QTRY_COMPARE(b.harness.env.keyEvents->strokes().size(), 1);
        QCOMPARE(b.harness.env.keyEvents->strokes().first().keyCode, 28u);
        QCOMPARE(b.harness.env.keyEvents->strokes().first().flags, quint64(Flag::Command));
    }

    void resigningKeyClosesResetsAndPressesThePendingItem() {
        Bar b;
        b.overChrome();
        b.bar().showCommandBar();
        // Running a menu row leaves its press pending. Losing the keyboard then closes and resets
        // the bar, clears the frontmost application and reloads bookmarks once.
        b.bar().runRow(rowNames(b.bar()).indexOf(QStringLiteral("New Window")));
        QVERIFY(b.bar().appCommand());
        b.bar().windowDidResignKey(); // another application was clicked
        QVERIFY(!b.bar().isVisible());
        QVERIFY(!b.view.visible);
        QCOMPARE(b.bar().frontmostApp(), std::nullopt);
        QCOMPARE(b.harness.bookmarkReloads, 1);
        // A second reset reloads nothing and keeps the pending press. The menu item is pressed
        // exactly once, when the main queue runs.
        b.bar().resetCommandBar(); // the caller's own reset finds nothing more
        QVERIFY(b.bar().appCommand());
        b.harness.fakeScheduler.runMain();
        QCOMPARE(b.harness.menus.pressed, QStringList{QStringLiteral("New Window")});
        // Losing the keyboard again after the close does nothing. The reload count stays at 1.
        b.bar().windowDidResignKey(); // not key any more: nothing happens
        QCOMPARE(b.harness.bookmarkReloads, 1);
    }

    void usageRecordPrunesOldEntries() {
        Bar b;
        const double now = b.harness.env.clock->secondsSinceReferenceDate();
        // Ages of 8 days, exactly 604800 s (7 × 86400) and one hour. The assertions below expect
        // only the 8-day entry to be pruned, so the seven-day boundary itself is kept.
        Settings::commandsLastRunDates().write({
            {QStringLiteral("eight days"), now - 8 * 86400.0},
            {QStringLiteral("exactly seven days"), now - 604800.0},
            {QStringLiteral("one hour"), now - 3600.0},
        });
        // The harness's in-memory copy starts equal to the stored dates. It is what the main-queue
        // step updates at the end.
        b.harness.lastRun.replace(Settings::commandsLastRunDates().read());
        b.overChrome();
        b.bar().showCommandBar();
        b.bar().runRow(rowNames(b.bar()).indexOf(QStringLiteral("New Tab")));
        b.bar().closeWindow();

        QCOMPARE(Settings::commandsLastRunDates().read().size(), 3); // not yet: background
        b.harness.fakeScheduler.runBackground();
        const QMap<QString, double> stored = Settings::commandsLastRunDates().read();
        // The stored keys come back in QMap order. The new entry is keyed "menu:" plus the item's
        // name, and its date equals now because the fake clock has not moved.
        QCOMPARE(stored.keys(),
                 (QStringList{QStringLiteral("exactly seven days"), QStringLiteral("menu:New Tab"),
                              QStringLiteral("one hour")}));
        QCOMPARE(stored.value(QStringLiteral("menu:New Tab")), now);
        QVERIFY(!b.harness.lastRun.dates().contains(
            QStringLiteral("menu:New Tab"))); // main queue not run yet
        // The background step writes the settings first. The in-memory copy catches up only when
        // the main queue runs.
        b.harness.fakeScheduler.runMain();
        QCOMPARE(b.harness.lastRun.dates(), stored);
    }
};

// Creates the QApplication that QTRY, QIcon and the signal spies need, and runs the slots above in
// order.
QTEST_MAIN(CommandBarControllerTest)
#include "tst_command_bar_controller.moc"

// The run dispatcher on its own: which browser a history or bookmark row runs
// with, rows whose source record is missing or of another kind, tab rows
// without a browser, and the usage record (none for the update row and the
// fallback engines).

#include "fixtures/BrowserObjects.h"
#include "fixtures/CommandBarFakes.h"
#include "fixtures/FakeAppShell.h"
#include "fixtures/NoticeRecorder.h"
#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/testing/TestEnvironment.h"
#include "run/CommandDispatcher.h"

#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using corvane::platform::testing::TestEnvironment;

// Registers the optional browser with Qt's meta-type system, which QTest::addColumn and QFETCH
// need before the data rows below can carry it as a column.
Q_DECLARE_METATYPE(std::optional<corvane::Browser>)

namespace {

/// The bar's side of a run, as plain fields.
class Host final : public RunHost {
public:
    QString trimmedInput() const override { return input; }
    std::optional<BrowserTab> currentPage() const override { return page; }
    std::optional<Browser> activeBrowser() const override { return active; }
    bool isAcceptingInput() const override { return accepting; }
    bool isUsingFallbackSearchEngine() const override { return fallback; }
    // Records which command asked for typed text. An empty enteredFor after a run means the
    // command ran at once and did not wait for input.
    void enterInputMode(const Command& command) override {
        accepting = true;
        enteredFor = command.name;
    }
    void leaveInputMode() override { accepting = false; }
    // Keeps only the title of the queued menu item, so an empty pending after a run shows that no
    // menu item was queued.
    void setPendingMenuItem(const menuloom::AppCommand& item) override { pending = item.title; }

    // Each test sets these fields before a run and reads them after it. The defaults give no
    // input, no page, no active browser, no input mode and no fallback engine.
    QString input;
    std::optional<BrowserTab> page;
    std::optional<Browser> active;
    bool accepting = false;
    bool fallback = false;
    QString enteredFor;
    QString pending;
};

// Holds one dispatcher wired to fakes, together with everything it reports into. Each test builds
// its own Dispatch, so no recorded run, notice or queued job carries over between tests.
struct Dispatch {
    Dispatch() {
        // Starts from the default actions and replaces only those whose effects the tests inspect.
        // History runs and link actions are appended to lists instead of being carried out.
        CommandDispatcher::Actions actions =
            CommandDispatcher::defaultActions(refreshes, [] { return false; });
        // The lambda captures this, so it returns whatever defaultBrowser holds when run is
        // called. Tests can therefore set it after construction.
        actions.defaultBrowserBundleIdentifier = [this] { return defaultBrowser; };
        actions.runHistory = [this](const HistoryCommand&, std::optional<Browser> browser) {
            historyBrowsers.append(browser);
        };
        actions.performLinkAction = [this](std::optional<Browser> browser, const QString&,
                                           const QString& url) {
            links.append({browser, url});
        };
        // Returns the active browser unchanged, so a bookmark row's browser is simply host.active.
        actions.bookmarksBrowser = [](std::optional<Browser> active) { return active; };
        actions.notices = notices.presenter();
        // Built in the constructor body because it needs the actions assembled above. It also
        // refers to usage, env.browserPages and shell, which are all initialised by this point.
        dispatcher = std::make_unique<CommandDispatcher>(usage, *env.browserPages, *shell,
                                                         std::move(actions));
    }

    TestEnvironment env;
    std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
    fixtures::BrowserObjects browsers;
    // Declared after browsers, because members initialise in declaration order and this one reads
    // browsers.connections.
    HistoryRefreshSchedule refreshes{browsers.connections};
    FakeScheduler scheduler;
    LastRunDates lastRun;
    // Declared after scheduler, env and lastRun for the same reason. A recorded run shows up as
    // one job in scheduler.queuedBackground().
    UsageHistory usage{scheduler, env.clock, lastRun};
    std::optional<QString> defaultBrowser;
    QList<std::optional<Browser>> historyBrowsers;
    QList<std::pair<std::optional<Browser>, QString>> links;
    NoticeRecorder notices;
    // Declared after the objects it refers to, so it is destroyed before any of them.
    std::unique_ptr<CommandDispatcher> dispatcher;
    Host host;
};

// Builds a bare row whose identifier is "id-" plus its name; the default name "row" gives
// "id-row". The object passed in is the record the dispatcher looks for on the row.
Command row(CommandType type, RepresentedObject object,
            const QString& name = QStringLiteral("row")) {
    Command command;
    command.name = name;
    command.type = type;
    command.identifier = QStringLiteral("id-") + name;
    command.representedObject = std::move(object);
    return command;
}

} // namespace

class CommandDispatcherTest : public QObject {
    Q_OBJECT

private slots:
    void historyRowBrowser_data() {
        QTest::addColumn<HistoryVisibility>("visibility");
        QTest::addColumn<std::optional<Browser>>("active");
        QTest::addColumn<std::optional<QString>>("defaultBrowser");
        QTest::addColumn<std::optional<Browser>>("expected");
        const std::optional<QString> chrome = QStringLiteral("com.google.Chrome");
        // When the palette is over a browser, that browser is used. Here Safari is active, so
        // Safari is expected.
        QTest::newRow("always, in a browser")
            << HistoryVisibility::Always << std::optional(Browser::Safari) << chrome
            << std::optional(Browser::Safari);
        // With no active browser, Chrome's bundle identifier is mapped back to Browser::Chrome.
        QTest::newRow("always, over another app: the default browser")
            << HistoryVisibility::Always << std::optional<Browser>() << chrome
            << std::optional(Browser::Chrome);
        // An identifier that names no known browser leads to no browser at all.
        QTest::newRow("always, default browser unknown")
            << HistoryVisibility::Always << std::optional<Browser>()
            << std::optional<QString>(QStringLiteral("org.example.Other"))
            << std::optional<Browser>();
        QTest::newRow("only in browsers, over another app")
            << HistoryVisibility::OnlyInBrowsers << std::optional<Browser>() << chrome
            << std::optional<Browser>();
        // With visibility set to Never, no browser is passed even when Safari is active.
        QTest::newRow("never, in a browser")
            << HistoryVisibility::Never << std::optional(Browser::Safari) << chrome
            << std::optional<Browser>();
    }
    void historyRowBrowser() {
        QFETCH(HistoryVisibility, visibility);
        QFETCH(std::optional<Browser>, active);
        QFETCH(std::optional<QString>, defaultBrowser);
        QFETCH(std::optional<Browser>, expected);
        Dispatch d;
        // The setting is written after the dispatcher is built, so the dispatcher must read the
        // visibility when the run happens.
        Settings::historyVisibility().write(visibility);
        d.defaultBrowser = defaultBrowser;
        d.host.active = active;
        d.dispatcher->run(
            row(CommandType::History,
                HistoryCommand{7, QStringLiteral("Page"), QStringLiteral("https://a.example/")}),
            d.host);
        // Exactly one history run happens even when the expected browser is empty: the row still
        // runs, only without a browser.
        QCOMPARE(d.historyBrowsers, QList<std::optional<Browser>>{expected});
        // One background job is queued because the run was recorded in usage.
        QCOMPARE(d.scheduler.queuedBackground(), 1);
    }

    void rowsWithoutTheirRecordDoNothing_data() {
        // Utility is left out of the list because every row below carries a utility record, and a
        // Utility row would accept that record.
        QTest::addColumn<int>("type");
        for (CommandType type : {CommandType::BuiltIn, CommandType::MenuItem, CommandType::History,
                                 CommandType::Bookmark, CommandType::Tab, CommandType::Search,
                                 CommandType::AppleScript})
            QTest::newRow(qPrintable(QString::number(int(type)))) << int(type);
    }
    void rowsWithoutTheirRecordDoNothing() {
        QFETCH(int, type);
        Dispatch d;
        // The active browser and page are set, so a row that skipped its action for lack of them
        // cannot pass for one that skipped it because of its record.
        d.host.active = Browser::Chrome;
        d.host.page = BrowserTab{QStringLiteral("T"), QStringLiteral("https://t.example/")};
        // A record of another kind stands in for a missing one.
        d.dispatcher->run(row(CommandType(type), UtilityCommand::InstallUpdate), d.host);
        // The checks below cover every effect the fakes can observe: history runs, links, tab
        // activations, a pending menu item, input mode, the pasteboard and opened URLs.
        QVERIFY(d.historyBrowsers.isEmpty());
        QVERIFY(d.links.isEmpty());
        QVERIFY(d.env.browserPages->activations().isEmpty());
        QVERIFY(d.host.pending.isEmpty());
        QVERIFY(d.host.enteredFor.isEmpty());
        QCOMPARE(d.env.pasteboard->string(), std::nullopt);
        QVERIFY(d.env.workspace->opened().isEmpty());
    }

    void tabRowNeedsABrowser() {
        Dispatch d;
        const Command tab =
            row(CommandType::Tab, TabCommand{3, QStringLiteral("T"), QStringLiteral("u"), 5, 55});
        // The first run has no active browser, so it must activate nothing.
        d.dispatcher->run(tab, d.host);
        QVERIFY(d.env.browserPages->activations().isEmpty());
        d.host.active = Browser::Chrome;
        d.dispatcher->run(tab, d.host);
        QCOMPARE(d.env.browserPages->activations().size(), 1);
        // The activation names tab 3 in the active browser, identified by its bundle identifier.
        QCOMPARE(d.env.browserPages->activations().first(),
                 std::make_pair(qint64(3), QStringLiteral("com.google.Chrome")));
        // The row's tab identity travels with it.
        QCOMPARE(d.env.browserPages->activatedTabs(), (QList{platform::TabIdentity{3, 5, 55}}));
    }

    /// The palette has closed when a chosen tab does not come forward: a
    /// notice says why; a tab that came forward shows none.
    void aTabThatDoesNotComeForwardSaysWhy() {
        Dispatch d;
        d.host.active = Browser::Chrome;
        const Command tab =
            row(CommandType::Tab, TabCommand{3, QStringLiteral("T"), QStringLiteral("u"), 5, 55});
        // The fake's default activation outcome counts as success, so this run raises no notice.
        d.dispatcher->run(tab, d.host);
        QVERIFY(d.notices.notices.isEmpty());

        d.env.browserPages->setActivationOutcome(platform::TabActivationOutcome::TabGone);
        d.dispatcher->run(tab, d.host);
        // The earlier successful run added nothing, so this TabGone run gives the first and only
        // notice.
        QCOMPARE(d.notices.notices.size(), 1);
        QCOMPARE(d.notices.notices.first().title, QStringLiteral("Failed to Switch Tabs"));
        QCOMPARE(d.notices.notices.first().message,
                 QStringLiteral("The tab has been closed or moved to another window."));

        d.env.browserPages->setActivationOutcome(platform::TabActivationOutcome::FocusLeft);
        d.dispatcher->run(tab, d.host);
        // The count reaches 2, so the TabGone notice is kept and this FocusLeft notice is added
        // after it.
        QCOMPARE(d.notices.notices.size(), 2);
        QVERIFY(d.notices.notices.last().message.contains(QStringLiteral("another window")));
    }

    void bookmarkRowUsesTheBookmarkBrowser() {
        Dispatch d;
        d.host.active = Browser::Chrome;
        d.dispatcher->run(
            row(CommandType::Bookmark,
                BookmarkCommand{QStringLiteral("Docs"), QStringLiteral("https://docs.example/")}),
            d.host);
        QCOMPARE(d.links.size(), 1);
        // Chrome is expected here because bookmarksBrowser returns the active browser.
        QCOMPARE(d.links.first().first, Browser::Chrome);
        QCOMPARE(d.links.first().second, QStringLiteral("https://docs.example/"));
    }

    // A script command is handed to the system's script host with the typed
    // text and the page; where the system runs no scripts, the user who chose
    // it is told so, and where it does, nothing is shown.
    void scriptRowRunsOrSaysScriptsDoNotRun_data() {
        QTest::addColumn<bool>("scriptsRun");
        QTest::newRow("scripts run") << true;
        QTest::newRow("no scripts on this system") << false;
    }
    void scriptRowRunsOrSaysScriptsDoNotRun() {
        QFETCH(bool, scriptsRun);
        Dispatch d;
        d.env.appleScript->scriptsRun = scriptsRun;
        AppleScriptCommand script;
        script.name = QStringLiteral("Tidy Tabs");
        script.script = QStringLiteral("on CorvaneScript(input, link, title)\nend CorvaneScript");
        d.host.input = QStringLiteral("typed");
        d.host.page = BrowserTab{QStringLiteral("Page"), QStringLiteral("https://a.example/")};
        d.dispatcher->run(row(CommandType::AppleScript, script, script.name), d.host);
        // The script handler is called once in both data rows. Only the notice depends on whether
        // scripts run.
        QCOMPARE(d.env.appleScript->handlerCalls().size(), 1);
        // The argument order is typed input, page URL, then page title, which matches the
        // handler's parameters (input, link, title).
        QCOMPARE(d.env.appleScript->handlerCalls().first().arguments,
                 (QStringList{"typed", "https://a.example/", "Page"}));
        if (scriptsRun) {
            QVERIFY(d.notices.notices.isEmpty());
            return;
        }
        QCOMPARE(d.notices.notices.size(), 1);
        QCOMPARE(d.notices.notices.first().title, QStringLiteral("Script Not Run"));
        QVERIFY(d.notices.notices.first().message.contains(QStringLiteral("“Tidy Tabs”")));
        QVERIFY(d.notices.notices.first().message.contains(QStringLiteral("AppleScript")));
    }

    void updateRowAndFallbackEnginesAreNotRecorded() {
        Dispatch d;
        d.dispatcher->run(row(CommandType::Utility, UtilityCommand::InstallUpdate), d.host);
        // The update row asks the shell for exactly one update check and records no usage.
        QCOMPARE(d.shell->updateChecks, 1);
        QCOMPARE(d.scheduler.queuedBackground(), 0);

        SearchCommand engine;
        engine.name = QStringLiteral("Engine");
        engine.templateText = QStringLiteral("https://e.example/?q={input}");
        engine.acceptInput = true;
        engine.isFallbackSearchEngine = true;
        const Command engineRow = row(CommandType::Search, engine, QStringLiteral("Engine"));
        Command filled = engineRow;
        filled.description = engine.templateText;
        d.host.fallback = true;
        d.host.input = QStringLiteral("two words");
        // The fallback flag is set and the input is "two words", so the engine opens a URL at once
        // without asking for input.
        d.dispatcher->run(filled, d.host);
        QCOMPARE(d.scheduler.queuedBackground(), 0);
        QVERIFY(d.host.enteredFor.isEmpty()); // runs at once, input mode not consulted
        QCOMPARE(d.env.workspace->opened().size(), 1);
        // The input replaces {input} in the template, with its space turned into "+".
        QCOMPARE(d.env.workspace->opened().first().url,
                 QStringLiteral("https://e.example/?q=two+words"));

        // Not in the fallback list: the same engine enters input mode first.
        d.host.fallback = false;
        // Running the same row again without the fallback flag puts the bar into input mode for
        // "Engine". It also queues the first usage job of this test, so the count goes from 0 to
        // 1.
        d.dispatcher->run(filled, d.host);
        QCOMPARE(d.host.enteredFor, QStringLiteral("Engine"));
        QCOMPARE(d.scheduler.queuedBackground(), 1);
    }
};

// QTEST_MAIN creates the application object and runs every private slot of the test class in
// order.
QTEST_MAIN(CommandDispatcherTest)
#include "tst_command_dispatcher.moc"

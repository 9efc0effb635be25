/*
 * Checks the layer that reads browser pages: the script text built for each browser, the parsers
 * that turn script answers into tabs, running those scripts through ScriptBrowserPages, and
 * choosing which browser to ask for the current page. Each test builds its own TestEnvironment,
 * whose fake script runner, output, workspace and page service record calls and give prepared
 * answers. Settings such as tracking removal are written into that environment before parsing,
 * because the parsers read them. The helpers build expected script texts and running-application
 * records, count on which thread pages are read, and wait for `fetchCurrentBrowserTab` to hand
 * over its result on the main thread.
 */
#include "browser/BrowserScripts.h"
#include "browser/BrowserTabs.h"
#include "browser/ScriptBrowserPages.h"
#include "model/SettingsKeys.h"
#include "model/TabCommand.h"
#include "platform/Queues.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>
#include <atomic>

using namespace corvane;
using corvane::platform::AppleScriptOutcome;
using corvane::platform::RunningApplication;
using corvane::platform::testing::TestEnvironment;

// Registering these types lets the QTest data columns hold them.
Q_DECLARE_METATYPE(corvane::Browser)
Q_DECLARE_METATYPE(std::optional<corvane::BrowserTab>)
Q_DECLARE_METATYPE(corvane::TabCommand)

namespace {

/// The lines of a script, joined as the scripts are: line feeds, none at the end.
QString script(std::initializer_list<const char*> lines) {
    // Lines are joined with one line feed between them and none after the last, so a one-element
    // list gives its text unchanged.
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(QLatin1Char('\n'));
}

// The bundle identifier also serves as the display name; tests that need another name overwrite it
// afterwards.
RunningApplication application(const QString& bundleIdentifier, qint64 pid) {
    RunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = bundleIdentifier;
    app.localizedName = bundleIdentifier;
    return app;
}

/// Pages that count where their current pages are read.
class PagesReadOffTheMainThread final : public platform::BrowserPages {
public:
    explicit PagesReadOffTheMainThread(std::unique_ptr<platform::BrowserPages> pages)
        : pages_(std::move(pages)) {}
    // The counters are atomic because `fetchCurrentBrowserTab` reads pages on another thread while
    // the test reads the counts on the main thread.
    std::atomic<int> reads = 0;
    std::atomic<int> readsOnTheMainThread = 0;

    // Every read is counted, along with whether it ran on the main thread, before it is forwarded
    // to the wrapped pages.
    std::optional<platform::PageAnswer> currentPage(const QString& bundleIdentifier) override {
        ++reads;
        if (platform::isMainThread())
            ++readsOnTheMainThread;
        return pages_->currentPage(bundleIdentifier);
    }
    // Tab lists and activations are forwarded unchanged; only current-page reads are counted.
    platform::FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) override {
        return pages_->frontWindowTabs(bundleIdentifier);
    }
    void activateTab(const platform::TabIdentity& tab, const QString& bundleIdentifier,
                     platform::TabActivationDone done) override {
        pages_->activateTab(tab, bundleIdentifier, std::move(done));
    }

private:
    std::unique_ptr<platform::BrowserPages> pages_;
};

/// What `fetchCurrentBrowserTab` hands over on the main thread.
CurrentBrowserPage fetchedPage(const platform::Workspace& workspace,
                               std::shared_ptr<platform::BrowserPages> pages) {
    // The callback records the page it is given and whether it ran on the main thread.
    std::optional<CurrentBrowserPage> handed;
    bool onMain = false;
    fetchCurrentBrowserTab(workspace, std::move(pages), [&](const CurrentBrowserPage& found) {
        onMain = platform::isMainThread();
        handed = found;
    });
    // The wait lasts at most 10 s; if no page arrives in time, or it arrives off the main thread,
    // a marker tab whose title says so is returned, so the comparison in the test fails.
    if (!QTest::qWaitFor([&] { return handed.has_value(); }, 10000) || !onMain)
        return {BrowserTab{"not handed over on the main thread", ""}, {}};
    return *handed;
}

/// The page `fetchCurrentBrowserTab` hands over on the main thread.
std::optional<BrowserTab> fetched(const platform::Workspace& workspace,
                                  std::shared_ptr<platform::BrowserPages> pages) {
    return fetchedPage(workspace, std::move(pages)).page;
}

} // namespace

// Tests are grouped as script texts, parsers, running the scripts, choosing the browser, and the
// tab record.
class TabsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Script texts ------------------------------------------------------

    void currentPageScripts_data() {
        // The expected texts keep each row's exact leading spaces, so any change in how a
        // browser's script is indented fails the comparison.
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QString>("text");
        QTest::newRow("Safari") << Browser::Safari
                                << script({"  tell application id \"com.apple.Safari\"",
                                           "    tell window 1", "      tell current tab",
                                           "        return name & \"--CV--\" & URL",
                                           "      end tell", "    end tell", "  end tell"});
        QTest::newRow("Orion") << Browser::Orion
                               << script({"tell application id \"com.kagi.kagimacOS\"",
                                          "  tell current tab of front window",
                                          "    return name & \"--CV--\" & URL", "  end tell",
                                          "end tell"});
        QTest::newRow("NetNewsWire")
            << Browser::NetNewsWire
            << script({"          tell application id \"com.ranchero.NetNewsWire-Evergreen\"",
                       "            tell current article",
                       "              return title & \"--CV--\" & url", "            end tell",
                       "            return url of current article", "          end tell"});
        QTest::newRow("Chrome") << Browser::Chrome
                                << script({"          tell application id \"com.google.Chrome\"",
                                           "            tell active tab of front window",
                                           "              return title & \"--CV--\" & URL",
                                           "            end tell", "          end tell"});
        QTest::newRow("Edge Canary")
            << Browser::EdgeCanary
            << script({"          tell application id \"com.microsoft.edgemac.Canary\"",
                       "            tell active tab of front window",
                       "              return title & \"--CV--\" & URL", "            end tell",
                       "          end tell"});
    }

    void currentPageScripts() {
        QFETCH(Browser, browser);
        QFETCH(QString, text);
        // `currentTabScript` gives an optional, and each row here expects it to hold exactly the
        // given text.
        QCOMPARE(currentTabScript(browser), text);
    }

    void tabListScripts_data() {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QString>("text");
        // These two browsers share one template, in which only the application id in the first
        // line differs.
        for (Browser browser : {Browser::Safari, Browser::Orion}) {
            const QByteArray tell = "tell application id \"" + rawValue(browser).toUtf8() + "\"";
            // One element ends with an opening quote and the next is a lone closing quote, so the
            // joined script has a line feed inside the string literal, and every tab's entry ends
            // with that line feed.
            QTest::newRow(qPrintable(rawValue(browser)))
                << browser
                << script(
                       {tell.constData(), "  global finalResult", "  set finalResult to \"\"", "  ",
                        "  set tabcount to number of tabs in front window",
                        "  repeat with y from 1 to tabcount",
                        "    set tabTitle to name of tab y of front window",
                        "    set tabURL to URL of tab y of front window",
                        "    set finalResult to finalResult & tabTitle & \"--CV--\" & tabURL & \"",
                        "\"", "  end repeat", "  return finalResult", "end tell"});
        }
        // This row uses a different shape, iterating over the tabs of the front window by title
        // rather than by index.
        QTest::newRow("Vivaldi")
            << Browser::Vivaldi
            << script({"tell application id \"com.vivaldi.Vivaldi\"", "  tell front window",
                       "    global finalResult", "    set finalResult to \"\"",
                       "    repeat with aTab in tabs", "      set tabTitle to (title of aTab)",
                       "      set tabURL to (URL of aTab)",
                       "      set finalResult to finalResult & tabTitle & \"--CV--\" & tabURL & \"",
                       "\"", "    end repeat", "    return finalResult", "  end tell", "end tell"});
    }

    void tabListScripts() {
        QFETCH(Browser, browser);
        QFETCH(QString, text);
        QCOMPARE(tabListScript(browser), text);
    }

    // The tab index is written into the script as decimal text, for example 12; the third browser
    // sets an index property instead of a current tab.
    void activationScripts() {
        QCOMPARE(activateTabScript(3, Browser::Safari),
                 script({"tell application id \"com.apple.Safari\"", "    tell window 1",
                         "        set current tab to tab 3", "    end tell", "end tell"}));
        QCOMPARE(activateTabScript(12, Browser::Orion),
                 script({"tell application id \"com.kagi.kagimacOS\"", "    tell window 1",
                         "        set current tab to tab 12", "    end tell", "end tell"}));
        QCOMPARE(
            activateTabScript(2, Browser::Arc),
            script({"tell application id \"company.thebrowser.Browser\"", "  tell front window",
                    "    set active tab index to 2", "  end tell", "end tell"}));
    }

    // The Firefox-family browsers get none of the three scripts, while `Browser::NetNewsWire` gets
    // only the current-page script.
    void browsersWithoutScripts() {
        for (Browser browser : {Browser::FireFox, Browser::Floorp, Browser::ZenBrowser}) {
            QCOMPARE(currentTabScript(browser), std::nullopt);
            QCOMPARE(tabListScript(browser), std::nullopt);
            QCOMPARE(activateTabScript(1, browser), std::nullopt);
        }
        QVERIFY(currentTabScript(Browser::NetNewsWire).has_value());
        QCOMPARE(tabListScript(Browser::NetNewsWire), std::nullopt);
        QCOMPARE(activateTabScript(1, Browser::NetNewsWire), std::nullopt);
        // Every other browser has all three.
        for (Browser browser : allBrowsers()) {
            // The loop walks `allBrowsers`, so any browser added there must also get all three
            // scripts unless it is excluded here.
            if (isFirefoxFamily(browser) || browser == Browser::NetNewsWire)
                continue;
            QVERIFY(currentTabScript(browser) && tabListScript(browser) &&
                    activateTabScript(1, browser));
        }
    }

    // ---- Parsers -----------------------------------------------------------

    void currentPageAnswers_data() {
        // The answer is split on `--CV--`, with the title on the left and the address on the
        // right.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removeTracking");
        QTest::addColumn<std::optional<BrowserTab>>("page");
        QTest::newRow("title and address")
            << "Qt 6.4 docs--CV--https://doc.qt.io/qt-6/" << false
            << std::optional(BrowserTab{"Qt 6.4 docs", "https://doc.qt.io/qt-6/"});
        QTest::newRow("empty title, https")
            << "--CV--https://example.com/a/b?c=1" << false
            << std::optional(BrowserTab{"example.com/a/b?c=1", "https://example.com/a/b?c=1"});
        QTest::newRow("empty title, http")
            << "--CV--http://example.com/" << false
            << std::optional(BrowserTab{"example.com/", "http://example.com/"});
        QTest::newRow("empty title, blank page")
            << "--CV--about:blank" << false
            << std::optional(BrowserTab{"about:blank", "about:blank"});
        // Only the lowercase scheme is removed, so the uppercase address becomes the title
        // unchanged.
        QTest::newRow("scheme test is case-sensitive")
            << "--CV--HTTPS://EXAMPLE.COM/" << false
            << std::optional(BrowserTab{"HTTPS://EXAMPLE.COM/", "HTTPS://EXAMPLE.COM/"});
        // No separator, two separators, or an empty answer each give no tab.
        QTest::newRow("no separator") << "Just a title" << false << std::optional<BrowserTab>();
        QTest::newRow("separator in the title")
            << "A --CV-- B--CV--https://x.example/" << false << std::optional<BrowserTab>();
        QTest::newRow("empty answer") << "" << false << std::optional<BrowserTab>();
        QTest::newRow("tracking removed when on")
            << "Page--CV--https://example.com/p?utm_source=x&id=4" << true
            << std::optional(BrowserTab{"Page", "https://example.com/p?id=4"});
        QTest::newRow("tracking kept when off")
            << "Page--CV--https://example.com/p?utm_source=x&id=4" << false
            << std::optional(BrowserTab{"Page", "https://example.com/p?utm_source=x&id=4"});
        QTest::newRow("empty title after cleaning")
            << "--CV--https://example.com/?fbclid=1" << true
            << std::optional(BrowserTab{"example.com/", "https://example.com/"});
    }

    void currentPageAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, removeTracking);
        QFETCH(std::optional<BrowserTab>, page);
        TestEnvironment env;
        // The parser reads the tracking setting from the environment, so the setting is written
        // before parsing.
        Settings::removeTrackingParameters().write(removeTracking);
        QCOMPARE(parseCurrentTab(answer), page);
    }

    void tabListAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<TabCommand>>("tabs");
        // Positions count lines from 1, including the lines that fail to parse, and the final line
        // feed adds no tab.
        QTest::newRow("three tabs, final line feed")
            << "A--CV--https://a/\nB--CV--https://b/\nC--CV--https://c/\n"
            << QList<TabCommand>{
                   {1, "A", "https://a/"}, {2, "B", "https://b/"}, {3, "C", "https://c/"}};
        QTest::newRow("line break inside a title shifts the positions")
            << "First\nhalf--CV--https://a/\nB--CV--https://b/\n"
            << QList<TabCommand>{{2, "half", "https://a/"}, {3, "B", "https://b/"}};
        QTest::newRow("malformed lines keep their position")
            << "no separator\nA--CV--B--CV--C\n--CV--about:blank"
            << QList<TabCommand>{{3, "", "about:blank"}};
        QTest::newRow("carriage returns and Unicode separators split too")
            << QString("A--CV--u1\r\nB--CV--u2\u2028C--CV--u3")
            << QList<TabCommand>{{1, "A", "u1"}, {3, "B", "u2"}, {4, "C", "u3"}};
        // Tab-list texts are neither trimmed nor cleaned of tracking, even though removal is
        // switched on below.
        QTest::newRow("texts kept as given")
            << " Spaced --CV--https://x/?utm_source=y"
            << QList<TabCommand>{{1, " Spaced ", "https://x/?utm_source=y"}};
        QTest::newRow("empty") << "" << QList<TabCommand>{};
    }

    void tabListAnswers() {
        QFETCH(QString, answer);
        QFETCH(QList<TabCommand>, tabs);
        TestEnvironment env;
        // The setting is switched on to show that the tab-list parser ignores it.
        Settings::removeTrackingParameters().write(true);
        QCOMPARE(parseTabList(answer), tabs);
    }

    // ---- Running the scripts ----------------------------------------------

    void currentTabRunsTheExactScript() {
        // Answers are keyed by the exact script text, so a successful read also shows that the
        // generated script is what was run.
        TestEnvironment env;
        ScriptBrowserPages pages(env.appleScript, env.output);
        env.appleScript->setTextAnswer(*currentTabScript(Browser::Brave),
                                       "Brave page--CV--https://brave.example/");
        QCOMPARE(currentTab(Browser::Brave, pages),
                 std::optional(BrowserTab{"Brave page", "https://brave.example/"}));
        QCOMPARE(env.appleScript->ranSources(), QStringList{*currentTabScript(Browser::Brave)});

        // A browser without a script sends nothing, as the unchanged count of run sources shows.
        QCOMPARE(currentTab(Browser::FireFox, pages), std::nullopt);
        QCOMPARE(env.appleScript->ranSources().size(), 1); // nothing sent to Firefox
    }

    // When an outcome carries an error message, the output gets `Error message ` followed by that
    // message; when it has none, the error info string is printed instead.
    void failedScriptsPrintTheirError() {
        TestEnvironment env;
        ScriptBrowserPages pages(env.appleScript, env.output);
        env.appleScript->setAnswer(*currentTabScript(Browser::Chrome),
                                   AppleScriptOutcome{std::nullopt, QStringLiteral("{...}"),
                                                      QStringLiteral("Chrome got an error.")});
        env.appleScript->setAnswer(
            *tabListScript(Browser::Chrome),
            AppleScriptOutcome{std::nullopt, QStringLiteral("{NSAppleScriptErrorNumber = -600}"),
                               std::nullopt});
        QCOMPARE(currentTab(Browser::Chrome, pages), std::nullopt);
        QVERIFY(fetchBrowserTabs(Browser::Chrome, pages).tabs.isEmpty());
        // No answer and no error (the Linux host): nothing more is printed here.
        QCOMPARE(currentTab(Browser::Safari, pages), std::nullopt);
        // Exactly two lines are printed: the first Chrome failure printed its message rather than
        // its info, and the Safari read added nothing.
        QCOMPARE(env.output->lines(), (QStringList{"Error message Chrome got an error.",
                                                   "{NSAppleScriptErrorNumber = -600}"}));
    }

    // Two answer lines give tabs 1 and 2, in the order they appear.
    void fetchBrowserTabsParsesTheAnswer() {
        TestEnvironment env;
        ScriptBrowserPages pages(env.appleScript, env.output);
        env.appleScript->setTextAnswer(*tabListScript(Browser::Safari),
                                       "One--CV--https://one/\nTwo--CV--https://two/\n");
        QCOMPARE(fetchBrowserTabs(Browser::Safari, pages).tabs,
                 (QList<TabCommand>{{1, "One", "https://one/"}, {2, "Two", "https://two/"}}));
        // Browsers with no tab-list script give an empty list rather than a failure.
        QVERIFY(fetchBrowserTabs(Browser::ZenBrowser, pages).tabs.isEmpty());
        QVERIFY(fetchBrowserTabs(Browser::NetNewsWire, pages).tabs.isEmpty());
    }

    // An activation error is not printed, so the output stays empty even though the outcome has a
    // message.
    void activationRunsTheScriptAndIgnoresItsErrors() {
        TestEnvironment env;
        ScriptBrowserPages pages(env.appleScript, env.output);
        env.appleScript->setAnswer(*activateTabScript(3, Browser::Vivaldi),
                                   AppleScriptOutcome{std::nullopt, QStringLiteral("{...}"),
                                                      QStringLiteral("Vivaldi got an error.")});
        activateTab(TabCommand{3, "Three", "https://three.example/"}, Browser::Vivaldi, pages);
        activateTab(TabCommand{1, "One", "https://one.example/"}, Browser::FireFox,
                    pages); // no script: nothing sent
        QCOMPARE(env.appleScript->ranSources(),
                 QStringList{*activateTabScript(3, Browser::Vivaldi)});
        // Only the Vivaldi activation ran, and nothing was printed for its error.
        QVERIFY(env.output->lines().isEmpty());
    }

    // The page rules apply to whatever the service answers, not only to scripts.
    void rulesApplyToEveryPagesService() {
        TestEnvironment env;
        Settings::removeTrackingParameters().write(true);
        env.browserPages->setCurrentPage(
            "com.brave.Browser", platform::PageAnswer{"", "https://x.example/a?utm_source=m&k=1"});
        env.browserPages->setTabs("com.brave.Browser",
                                  {{1, "", "https://x.example/?utm_source=m"},
                                   {3, "Three --CV-- \u2028 \U0001F600", "about:blank", 7, 70}});
        QCOMPARE(currentTab(Browser::Brave, *env.browserPages),
                 std::optional(BrowserTab{"x.example/a?k=1", "https://x.example/a?k=1"}));
        const BrowserTabList tabs = fetchBrowserTabs(Browser::Brave, *env.browserPages);
        // Tab lists from a service pass through untouched: the tracking parameter, the separator
        // and U+2028 inside the title, and the two extra ids all stay as given.
        QCOMPARE(tabs.tabs,
                 (QList<TabCommand>{{1, "", "https://x.example/?utm_source=m"},
                                    {3, "Three --CV-- \u2028 \U0001F600", "about:blank", 7, 70}}));
        QVERIFY(!tabs.frontWindowUnknown);
        // The tab's ids travel with it to the activation.
        activateTab(tabs.tabs.at(1), Browser::Brave, *env.browserPages);
        // Activation passes the tab's position and both extra ids to the service together with the
        // browser's bundle identifier.
        QCOMPARE(env.browserPages->activations(),
                 (QList<std::pair<qint64, QString>>{{3, "com.brave.Browser"}}));
        QCOMPARE(env.browserPages->activatedTabs(), (QList{platform::TabIdentity{3, 7, 70}}));
        // When the service reports the front window as unknown, the result is an empty list with
        // `frontWindowUnknown` set.
        env.browserPages->setTabs("com.brave.Browser", {},
                                  platform::FrontWindowTabs::Gap::WindowNotKnown);
        QCOMPARE(fetchBrowserTabs(Browser::Brave, *env.browserPages), (BrowserTabList{{}, true}));
    }

    // The real script pages are wrapped in the counter, so the test can check on which thread
    // reads happen.
    void currentBrowserTabFallsBackToTheDefaultBrowser() {
        TestEnvironment env;
        const auto pages = std::make_shared<PagesReadOffTheMainThread>(
            std::make_unique<ScriptBrowserPages>(env.appleScript, env.output));
        // Each desktop entry is mapped to a bundle identifier, and the `https` handler picks which
        // installed entry counts as the default browser.
        env.workspace->install("google-chrome.desktop", "com.google.Chrome");
        env.workspace->install("org.gnome.TextEditor.desktop", "org.gnome.TextEditor");
        env.workspace->setDefaultHandler("https", "google-chrome.desktop");
        env.workspace->frontmost = application("org.gnome.TextEditor", 10);
        env.workspace->running = {application("org.gnome.TextEditor", 10),
                                  application("com.google.Chrome", 20)};
        env.appleScript->setTextAnswer(*currentTabScript(Browser::Chrome),
                                       "Chrome page--CV--https://chrome.example/");

        // The program in front is no browser: only the default one is asked.
        QCOMPARE(currentPageBrowsers(*env.workspace), QList{Browser::Chrome});
        QCOMPARE(fetched(*env.workspace, pages),
                 std::optional(BrowserTab{"Chrome page", "https://chrome.example/"}));

        // The default browser is not running: no page.
        env.workspace->running = {application("org.gnome.TextEditor", 10)};
        QCOMPARE(fetched(*env.workspace, pages), std::nullopt);

        // A browser in front wins.
        env.workspace->frontmost = application("com.apple.Safari", 30);
        env.appleScript->setTextAnswer(*currentTabScript(Browser::Safari),
                                       "Safari page--CV--https://safari.example/");
        QCOMPARE(currentPageBrowsers(*env.workspace), QList{Browser::Safari});
        QCOMPARE(fetched(*env.workspace, pages),
                 std::optional(BrowserTab{"Safari page", "https://safari.example/"}));
        // Every page was read off the main thread.
        QCOMPARE(pages->readsOnTheMainThread, 0);
        QVERIFY(pages->reads > 0);
    }

    /// With no page to copy, the copy commands learn which browser is in
    /// front but cannot tell its page, apart from no browser running.
    void currentBrowserTabTellsAPageThatCannotBeTold_data() {
        // `pageNotKnownIn` holds the display name of the browser whose page could not be read, or
        // an empty string when there is none.
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("defaultBrowser");
        QTest::addColumn<bool>("defaultRuns");
        QTest::addColumn<std::optional<BrowserTab>>("page");
        QTest::addColumn<QString>("pageNotKnownIn");
        const QString chromium = "org.chromium.Chromium";
        const QString chrome = "com.google.Chrome";
        const QString editor = "org.gnome.TextEditor";
        const BrowserTab chromePage{"Chrome page", "https://chrome.example/"};
        const std::optional<BrowserTab> none;
        // The front browser cannot tell its page and the default is not running, so the result is
        // no page, named `Chromium`.
        QTest::newRow("Chromium in front") << chromium << chrome << false << none << "Chromium";
        // When the editor is in front, the default browser is asked; it cannot tell its page, so
        // its name is reported.
        QTest::newRow("an editor in front of the default Chromium")
            << editor << chromium << true << none << "Chromium";
        // The default browser stands in, as it does for a browser with no page.
        QTest::newRow("Chromium in front of the default Chrome")
            << chromium << chrome << true << std::optional(chromePage) << QString();
        // With no browser running at all, both fields are empty, which sets this case apart from a
        // browser that could not tell its page.
        QTest::newRow("no browser running") << editor << chromium << false << none << QString();
    }
    void currentBrowserTabTellsAPageThatCannotBeTold() {
        QFETCH(QString, front);
        QFETCH(QString, defaultBrowser);
        QFETCH(bool, defaultRuns);
        QFETCH(std::optional<BrowserTab>, page);
        QFETCH(QString, pageNotKnownIn);
        TestEnvironment env;
        env.workspace->install("chromium.desktop", "org.chromium.Chromium");
        env.workspace->install("google-chrome.desktop", "com.google.Chrome");
        env.workspace->setDefaultHandler("https", defaultBrowser == "com.google.Chrome"
                                                      ? "google-chrome.desktop"
                                                      : "chromium.desktop");
        // Only the Chromium bundle gets the display name `Chromium`, so the reported name can be
        // matched; every other bundle is named `Other`.
        const auto named = [](const QString& bundleIdentifier, qint64 pid) {
            RunningApplication app = application(bundleIdentifier, pid);
            app.localizedName = bundleIdentifier == "org.chromium.Chromium" ? "Chromium" : "Other";
            return app;
        };
        env.workspace->frontmost = named(front, 10);
        env.workspace->running = {named(front, 10)};
        if (defaultRuns)
            env.workspace->running.append(named(defaultBrowser, 20));
        // Chromium always answers page-not-known, while Chrome has a page ready.
        env.browserPages->setPageNotKnown("org.chromium.Chromium");
        env.browserPages->setCurrentPage(
            "com.google.Chrome", platform::PageAnswer{"Chrome page", "https://chrome.example/"});
        // The whole result is compared, including the page and the name of the browser whose page
        // was unknown.
        QCOMPARE(fetchedPage(*env.workspace, env.browserPages),
                 (CurrentBrowserPage{page, pageNotKnownIn}));
    }

    // ---- The tab record ----------------------------------------------------

    void tabCommandJson() {
        // The exact dump fixes the key order as identifier, name, url, and reading that JSON back
        // must give an equal tab.
        const TabCommand tab{2, "Docs", "https://doc.qt.io/qt-6/qstring.html"};
        QCOMPARE(QString::fromStdString(tab.toJson().dump()),
                 QStringLiteral("{\"identifier\":2,\"name\":\"Docs\","
                                "\"url\":\"https://doc.qt.io/qt-6/qstring.html\"}"));
        QCOMPARE(TabCommand::fromJson(tab.toJson()), tab);
        QCOMPARE(tab.host(), QStringLiteral("doc.qt.io"));

        // A missing identifier is refused and reported through the error string.
        QString error;
        QVERIFY(!TabCommand::fromJson(
            nlohmann::ordered_json::parse("{\"name\":\"a\",\"url\":\"b\"}"), &error));
        QVERIFY(error.contains("identifier"));
        // An identifier given as a string is refused too, so only a number is accepted.
        QVERIFY(!TabCommand::fromJson(
            nlohmann::ordered_json::parse("{\"identifier\":\"1\",\"name\":\"a\",\"url\":\"b\"}")));
        // An address with no host, such as `about:blank`, gives no host.
        QCOMPARE(TabCommand({1, "Blank", "about:blank"}).host(), std::nullopt);
    }
};

QTEST_MAIN(TabsTest)
#include "tst_tabs.moc"

/*
 * Tests the application-level actions against the fakes of TestEnvironment: opening addresses,
 * reporting app facts, forwarding key presses, acting on a chosen link and running history rows.
 * Each test builds its own environment, and installDesktop gives it a handler table; the fake
 * workspace, pasteboard and key-event recorder are then inspected. Key forwarding is checked in
 * two steps: the decision is returned at once, while the keystroke is posted only when the event
 * loop next runs. Running a history row stores its id per browser in Settings::visitedHistory and
 * asks a HistoryRefreshSchedule to refresh that browser's snapshot later.
 */
#include "base/AppFacts.h"
#include "base/AppVersion.h"
#include "browser/App.h"
#include "browser/BrowserFiles.h"
#include "browser/HistoryQueries.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/FakeAppShell.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "model/SettingsKeys.h"
#include "model/URLHelpers.h"
#include "platform/testing/TestEnvironment.h"
#include "run/HistoryAction.h"
#include "run/KeyForwarding.h"

#include <QTest>

using namespace corvane;
using corvane::fixtures::HistoryDatabaseBuilder;
using corvane::fixtures::HistoryEntry;
using corvane::platform::RunningApplication;
using corvane::platform::testing::FakeKeyEvents;
using corvane::platform::testing::FakeWorkspace;
using corvane::platform::testing::TestEnvironment;
namespace Flag = corvane::platform::EventFlags;

// Registrations so these optional and fake-workspace types can be QTest data columns.
Q_DECLARE_METATYPE(std::optional<corvane::Browser>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(corvane::platform::testing::FakeWorkspace::OpenedURL)

namespace {

using Opened = FakeWorkspace::OpenedURL;

// Flags an arrow key arrives with; the forwarding rows expect such keys to stay, even with Command
// added.
constexpr std::uint64_t kArrowFlags = Flag::Function | Flag::NumericPad;

/// A desktop where Chrome, Firefox and a mail client are installed, Firefox is
/// the default browser and the mail client handles mailto.
void installDesktop(FakeWorkspace& workspace) {
    // Registers three desktop files with application identifiers and sets default handlers by
    // scheme. mailto points away from the http and https handler, and chrome-extension points at
    // the Chrome file; the URL rows rely on both.
    workspace.install("google-chrome.desktop", "com.google.Chrome");
    workspace.install("firefox-esr.desktop", "org.mozilla.firefox");
    workspace.install("thunderbird.desktop", "org.mozilla.thunderbird");
    workspace.setDefaultHandler("https", "firefox-esr.desktop");
    workspace.setDefaultHandler("http", "firefox-esr.desktop");
    workspace.setDefaultHandler("mailto", "thunderbird.desktop");
    workspace.setDefaultHandler("chrome-extension", "google-chrome.desktop");
}

// A running-process record with just a pid and an application identifier, which is all
// runningDefaultBrowser compares.
RunningApplication running(const QString& bundleIdentifier, qint64 pid) {
    RunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = bundleIdentifier;
    return app;
}

// Parses and dereferences the result, so only addresses that parse may be passed.
UrlComponents url(const QString& text) {
    return *UrlComponents::parse(text);
}

// Access checks handed to forwarding and link actions: trusted reports access granted, untrusted
// reports it refused.
bool trusted() {
    return true;
}
bool untrusted() {
    return false;
}

// The ids stored for a browser in the visited-history setting; empty when the browser has no
// entry.
QList<qint64> visitedIds(Browser browser) {
    return Settings::visitedHistory().read().value(rawValue(browser));
}

// Inclusive at both ends: range(1, 50) holds 50 ids.
QList<qint64> range(qint64 from, qint64 to) {
    QList<qint64> list;
    for (qint64 i = from; i <= to; ++i)
        list.append(i);
    return list;
}

} // namespace

class OpenTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Opening URLs -----------------------------------------------------

    void openURLInBrowser_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::optional<Browser>>("browser");
        QTest::addColumn<Opened>("opened");
        // An empty desktop id in Opened means the workspace used the default handler rather than a
        // named application.
        QTest::newRow("web address in the chosen browser")
            << "https://example.com/" << std::optional(Browser::Chrome)
            << Opened{"https://example.com/", "google-chrome.desktop"};
        // Scheme matching ignores case, so HTTP still counts as a web address for the chosen
        // browser.
        QTest::newRow("upper-case scheme is still web")
            << "HTTP://example.com/" << std::optional(Browser::Chrome)
            << Opened{"HTTP://example.com/", "google-chrome.desktop"};
        QTest::newRow("chosen browser not installed: default handler")
            << "https://example.com/" << std::optional(Browser::Brave)
            << Opened{"https://example.com/", ""};
        QTest::newRow("no browser: default handler")
            << "https://example.com/" << std::optional<Browser>()
            << Opened{"https://example.com/", ""};
        // A scheme with its own handler goes to that handler, unless the handler is the chosen
        // browser itself, as the next row shows.
        QTest::newRow("mail goes to its own handler, not the browser")
            << "mailto:someone@example.com" << std::optional(Browser::Chrome)
            << Opened{"mailto:someone@example.com", ""};
        QTest::newRow("handler is the chosen browser itself: explicitly with it")
            << "chrome-extension://abc/page.html" << std::optional(Browser::Chrome)
            << Opened{"chrome-extension://abc/page.html", "google-chrome.desktop"};
        // With no handler for the scheme, the address is treated as a web address and goes to the
        // chosen browser.
        QTest::newRow("no handler at all: as a web address")
            << "zotero://select/items/1" << std::optional(Browser::Chrome)
            << Opened{"zotero://select/items/1", "google-chrome.desktop"};
        QTest::newRow("no handler, no browser")
            << "zotero://select/items/1" << std::optional<Browser>()
            << Opened{"zotero://select/items/1", ""};
    }

    void openURLInBrowser() {
        QFETCH(QString, address);
        QFETCH(std::optional<Browser>, browser);
        QFETCH(Opened, opened);
        TestEnvironment env;
        installDesktop(*env.workspace);
        App::openURLInBrowser(url(address), browser);
        QCOMPARE(env.workspace->opened(), QList<Opened>{opened});
    }

    void openURLWithApp() {
        TestEnvironment env;
        installDesktop(*env.workspace);
        // An application identifier resolves to its desktop file; an unknown identifier and no
        // identifier both fall back to the default handler.
        App::openURLWithApp(url("cv://tabs"), QStringLiteral("org.mozilla.thunderbird"));
        App::openURLWithApp(url("https://a.example/"), QStringLiteral("com.example.Missing"));
        App::openURLWithApp(url("https://b.example/"), std::nullopt);
        QCOMPARE(env.workspace->opened(), (QList<Opened>{{"cv://tabs", "thunderbird.desktop"},
                                                         {"https://a.example/", ""},
                                                         {"https://b.example/", ""}}));
    }

    void defaultBrowser() {
        TestEnvironment env;
        // Before installDesktop no default handler exists, so both lookups give nullopt.
        QCOMPARE(App::defaultBrowserBundleIdentifier(), std::nullopt);
        QCOMPARE(App::runningDefaultBrowser(), std::nullopt);

        installDesktop(*env.workspace);
        // The default browser is the application behind the http and https handlers.
        QCOMPARE(App::defaultBrowserBundleIdentifier(), QStringLiteral("org.mozilla.firefox"));
        env.workspace->running = {running("com.google.Chrome", 1),
                                  running("org.mozilla.firefox", 2),
                                  running("org.mozilla.firefox", 3)};
        // With two processes of the default browser running, the first in the list is returned:
        // pid 2, not 3.
        QCOMPARE(App::runningDefaultBrowser()->processIdentifier, 2);
        env.workspace->running = {running("com.google.Chrome", 1)};
        // A running browser that is not the default does not count.
        QCOMPARE(App::runningDefaultBrowser(), std::nullopt);
    }

    // ---- App facts ---------------------------------------------------------

    void versionText() {
        // The version is process-wide state, so it is saved here and restored at the end to keep
        // other tests unaffected.
        const AppVersion saved = AppVersion::ofApplication();
        AppVersion::setForApplication({"1.4", "27"});
        QCOMPARE(App::versionText(), QStringLiteral("Version 1.4 (27)"));
        AppVersion::setForApplication({"1.4", ""});
        // An empty build number is shown as a warning sign in place of the number.
        QCOMPARE(App::versionText(), QStringLiteral("Version 1.4 (\u26A0\uFE0F)"));
        AppVersion::setForApplication(saved);
    }

    void fixedKeyLists() {
        // Fifteen reserved keys; entries 5 and 6 are the delete character and carriage return.
        QCOMPARE(commandBarReservedKeys().size(), 15);
        QCOMPARE(commandBarReservedKeys().mid(5, 2),
                 (QStringList{QString(QChar(0x7F)), QStringLiteral("\r")}));
        // Number hints run from the command symbol with 1 to the command symbol with 8.
        QCOMPARE(commandNumberHints().first(), QStringLiteral("\u2318 1"));
        QCOMPARE(commandNumberHints().last(), QStringLiteral("\u2318 8"));
    }

    void darkAppearance() {
        // A dark window with light text counts as dark; the reverse counts as light.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        QVERIFY(isDarkAppearance(dark));
        QPalette light;
        light.setColor(QPalette::Window, QColor(240, 240, 240));
        light.setColor(QPalette::WindowText, QColor(10, 10, 10));
        QVERIFY(!isDarkAppearance(light));
    }

    // ---- Forwarding keys ---------------------------------------------------

    void cgEventFlagsKeepsOnlyModifierBits() {
        // All bits set reduce to the modifier mask; NumericPad and stray low bits are dropped
        // while Command is kept.
        QCOMPARE(cgEventFlags(0xFFFFFFFFFFFFFFFFull), std::uint64_t(0x9F0000));
        QCOMPARE(cgEventFlags(Flag::Command | Flag::NumericPad | 0x108), Flag::Command);
    }

    void forwarding_data() {
        QTest::addColumn<QString>("characters");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("forwarded");
        QTest::addColumn<bool>("settingsOpened");
        // Command with a field editing key stays in the field; Command with an application key
        // such as R is forwarded.
        QTest::newRow("Command-X stays") << "x" << quint64(Flag::Command) << false << false;
        QTest::newRow("Command-8 stays") << "8" << quint64(Flag::Command) << false << false;
        QTest::newRow("Command-Delete stays") << "\x7f" << quint64(Flag::Command) << false << false;
        QTest::newRow("Command-R goes") << "r" << quint64(Flag::Command) << true << false;
        // Shift-Command-X is forwarded, while Shift-Command-Z stays because the field uses it for
        // redo.
        QTest::newRow("Shift-Command-X goes")
            << "X" << quint64(Flag::Command | Flag::Shift) << true << false;
        // Caps Lock changes no key's meaning: the field's editing keys stay,
        // the application's keys still go.
        QTest::newRow("Caps Lock: Command-X stays")
            << "x" << quint64(Flag::Command | Flag::CapsLock) << false << false;
        QTest::newRow("Caps Lock: Command-V stays")
            << "v" << quint64(Flag::Command | Flag::CapsLock) << false << false;
        QTest::newRow("Caps Lock: Command-1 stays")
            << "1" << quint64(Flag::Command | Flag::CapsLock) << false << false;
        QTest::newRow("Caps Lock: Command-Delete stays")
            << "\x7f" << quint64(Flag::Command | Flag::CapsLock) << false << false;
        QTest::newRow("Caps Lock: Control-A stays")
            << "a" << quint64(Flag::Control | Flag::CapsLock) << false << false;
        QTest::newRow("Caps Lock: Command-R goes")
            << "r" << quint64(Flag::Command | Flag::CapsLock) << true << false;
        QTest::newRow("Caps Lock: Function-F5 goes")
            << QString(QChar(0xF708)) << quint64(Flag::Function | Flag::CapsLock) << true << false;
        QTest::newRow("Caps Lock: Command-comma opens the settings")
            << "," << quint64(Flag::Command | Flag::CapsLock) << false << true;
        QTest::newRow("Shift-Command-Z (redo) stays")
            << "Z" << quint64(Flag::Command | Flag::Shift) << false << false;
        // With Control, A stays and K is forwarded; a plain key without modifiers stays.
        QTest::newRow("Control-A stays") << "a" << quint64(Flag::Control) << false << false;
        QTest::newRow("Control-K goes") << "k" << quint64(Flag::Control) << true << false;
        QTest::newRow("no modifier stays") << "k" << quint64(0) << false << false;
        QTest::newRow("Option-Return stays") << "\r" << quint64(Flag::Option) << false << false;
        // A function key is forwarded, but an arrow, which carries the Function and NumericPad
        // flags, stays even with Command.
        QTest::newRow("Function-F5 goes")
            << QString(QChar(0xF708)) << quint64(Flag::Function) << true << false;
        QTest::newRow("arrow stays")
            << QString(QChar(0xF700)) << quint64(kArrowFlags) << false << false;
        QTest::newRow("Command-arrow stays")
            << QString(QChar(0xF700)) << quint64(kArrowFlags | Flag::Command) << false << false;
        // Command-comma, also in its full-width form, opens the settings window instead of being
        // forwarded; with Shift it types '<' and is forwarded.
        QTest::newRow("Command-comma opens the settings")
            << "," << quint64(Flag::Command) << false << true;
        QTest::newRow("Command-full-width comma opens the settings")
            << QString(QChar(0xFF0C)) << quint64(Flag::Command) << false << true;
        QTest::newRow("Shift-Command-comma goes")
            << "<" << quint64(Flag::Command | Flag::Shift) << true << false;
    }

    void forwarding() {
        QFETCH(QString, characters);
        QFETCH(quint64, flags);
        QFETCH(bool, forwarded);
        QFETCH(bool, settingsOpened);
        TestEnvironment env;
        testing::FakeAppShell shell;
        // Makes the fake current event a key press with key code 38 and the row's characters and
        // flags.
        env.currentEvents->pressKey(characters, flags, 38);

        // The return value is the forwarding decision; settingsWindowShown counts how often the
        // shell was asked to show settings.
        QCOMPARE(forwardKeyEventToFrontmostApp(shell, trusted), forwarded);
        QCOMPARE(shell.settingsWindowShown, settingsOpened ? 1 : 0);
        QVERIFY2(env.keyEvents->strokes().isEmpty(), "posted on a later turn, never at once");
        // Running the event loop lets the deferred post happen; the expected stroke carries key
        // code 38 and the masked cgEventFlags of the press, not the raw flags.
        QCoreApplication::processEvents();
        const QList<FakeKeyEvents::Stroke> expected =
            forwarded ? QList<FakeKeyEvents::Stroke>{{38, cgEventFlags(flags), false}}
                      : QList<FakeKeyEvents::Stroke>{};
        QCOMPARE(env.keyEvents->strokes(), expected);
    }

    void nothingIsForwardedWithoutAccessOrEvent() {
        TestEnvironment env;
        testing::FakeAppShell shell;
        // Without a current event there is nothing to forward, even with access.
        QVERIFY(!forwardKeyEventToFrontmostApp(shell, trusted)); // no current event
        env.currentEvents->pressKey("r", Flag::Command, 27);
        // With access refused the press is not forwarded, and nothing is posted after the event
        // loop runs.
        QVERIFY(!forwardKeyEventToFrontmostApp(shell, untrusted));
        QCoreApplication::processEvents();
        QVERIFY(env.keyEvents->strokes().isEmpty());
    }

    void keysArePostedWhateverTheAccessibilitySwitch() {
        TestEnvironment env; // the accessibility service reports no access
        testing::FakeAppShell shell;
        env.currentEvents->pressKey("r", Flag::Command, 27);
        // The overload without an access argument forwards although the accessibility service
        // reports no access.
        QVERIFY(forwardKeyEventToFrontmostApp(shell));
        QCoreApplication::processEvents();
        QCOMPARE(env.keyEvents->strokes(),
                 (QList<FakeKeyEvents::Stroke>{{27, Flag::Command, false}}));

        // Only a window system that takes no keystrokes keeps them.
        env.keyEvents->clear();
        // Once the window system refuses posts, forwarding returns false and nothing is recorded.
        env.keyEvents->setCanPost(false);
        QVERIFY(!forwardKeyEventToFrontmostApp(shell));
        QCoreApplication::processEvents();
        QVERIFY(env.keyEvents->strokes().isEmpty());
    }

    // ---- Link action -------------------------------------------------------

    void linkAction_data() {
        QTest::addColumn<QString>("characters");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<bool>("trust");
        QTest::addColumn<QStringList>("pasteboard");
        QTest::addColumn<int>("pastes");
        QTest::addColumn<int>("opens");
        const QString address = "https://doc.qt.io/qt-6/qstring.html";
        // Pasteboard operations are recorded in order: a clear, then the text that was set.
        QTest::newRow("Command-Return copies and pastes")
            << "\r" << quint64(Flag::Command) << true << QStringList{"clear", "set:" + address} << 1
            << 0;
        // With Shift the copied text is a Markdown link: the title in brackets, then the address
        // in parentheses.
        QTest::newRow("Shift-Command-Return copies a Markdown link")
            << "\r" << quint64(Flag::Command | Flag::Shift) << true
            << QStringList{"clear", "set:[QString | Qt](" + address + ")"} << 1 << 0;
        // Without access the address is still copied but not pasted.
        QTest::newRow("without access it only copies")
            << "\r" << quint64(Flag::Command) << false << QStringList{"clear", "set:" + address}
            << 0 << 0;
        // Return alone, Option-Return and Command-1 open the address in the given browser and
        // leave the pasteboard untouched.
        QTest::newRow("Return alone opens")
            << "\r" << quint64(0) << true << QStringList{} << 0 << 1;
        QTest::newRow("Option-Return opens")
            << "\r" << quint64(Flag::Option) << true << QStringList{} << 0 << 1;
        QTest::newRow("Command-1 opens")
            << "1" << quint64(Flag::Command) << true << QStringList{} << 0 << 1;
    }

    void linkAction() {
        QFETCH(QString, characters);
        QFETCH(quint64, flags);
        QFETCH(bool, trust);
        QFETCH(QStringList, pasteboard);
        QFETCH(int, pastes);
        QFETCH(int, opens);
        TestEnvironment env;
        installDesktop(*env.workspace);
        // Key code 36 for the press; the characters and flags choose the action.
        env.currentEvents->pressKey(characters, flags, 36);
        performLinkAction(Browser::Chrome, "QString | Qt", "https://doc.qt.io/qt-6/qstring.html",
                          trust ? trusted : untrusted);
        QCOMPARE(env.pasteboard->operations(), pasteboard);
        QCOMPARE(env.keyEvents->pasteCount(), pastes);
        QCOMPARE(env.workspace->opened().size(), opens);
        if (opens)
            QCOMPARE(env.workspace->opened().first().desktopId,
                     QStringLiteral("google-chrome.desktop"));
    }

    void linkActionOnClickAndBadAddress() {
        TestEnvironment env;
        installDesktop(*env.workspace);
        env.currentEvents->click(Flag::Command);
        // A Command click with no browser opens with the default handler, and the space in the
        // address is percent-encoded first.
        performLinkAction(std::nullopt, "Page", "https://example.com/a b", trusted);
        QCOMPARE(env.workspace->opened(), (QList<Opened>{{"https://example.com/a%20b", ""}}));
        env.workspace->clearOpened();
        // An address without a scheme does not parse, so nothing is opened or copied.
        performLinkAction(Browser::Chrome, "Page", "example.com", trusted); // no scheme: no URL
        QVERIFY(env.workspace->opened().isEmpty());
        QVERIFY(env.pasteboard->operations().isEmpty());
    }

    // ---- History rows ------------------------------------------------------

    void visitedList_data() {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<qint64>("run");
        QTest::addColumn<QList<qint64>>("after");
        // Columns: the stored ids, the id of the row run, and the ids expected afterwards.
        QTest::newRow("first run creates the entry")
            << QList<qint64>{} << qint64(7) << QList<qint64>{7};
        QTest::newRow("new id is appended")
            << QList<qint64>{7, 3} << qint64(9) << QList<qint64>{7, 3, 9};
        QTest::newRow("known id is not added twice")
            << QList<qint64>{7, 3} << qint64(7) << QList<qint64>{7, 3};
        QTest::newRow("50 plus a new one makes 51")
            << range(1, 50) << qint64(100) << range(1, 50) + QList<qint64>{100};
        // The rows show a stored list over 50 ids cut to its last 26 before the run id is appended
        // if absent. For example, 51 stored plus new id 100 give 26..51 then 100, 27 ids; with
        // known id 30, the cut list of 26 stays as is.
        QTest::newRow("51 plus a new one keeps 27")
            << range(1, 51) << qint64(100) << range(26, 51) + QList<qint64>{100};
        QTest::newRow("51 plus a known one keeps 26")
            << range(1, 51) << qint64(30) << range(26, 51);
    }

    void visitedList() {
        QFETCH(QList<qint64>, stored);
        QFETCH(qint64, run);
        QFETCH(QList<qint64>, after);
        TestEnvironment env;
        fixtures::BrowserObjects browsers;
        HistoryRefreshSchedule refreshes(browsers.connections);
        installDesktop(*env.workspace);
        // An empty stored list is left unwritten, so the first-run row starts with no Chrome
        // entry; the Brave entry shows that other browsers are left alone.
        if (!stored.isEmpty())
            Settings::visitedHistory().write(
                {{rawValue(Browser::Chrome), stored}, {rawValue(Browser::Brave), {1}}});
        // The row's address opens with Chrome's desktop file, and its id is recorded under Chrome.
        runHistoryCommand(HistoryCommand{run, "Page", "https://example.com/"}, Browser::Chrome,
                          refreshes, trusted);
        QCOMPARE(visitedIds(Browser::Chrome), after);
        QCOMPARE(env.workspace->opened(),
                 (QList<Opened>{{"https://example.com/", "google-chrome.desktop"}}));
        if (!stored.isEmpty())
            QCOMPARE(visitedIds(Browser::Brave), QList<qint64>{1}); // other browsers untouched
    }

    void historyRowWithoutBrowser() {
        TestEnvironment env;
        fixtures::BrowserObjects browsers;
        HistoryRefreshSchedule refreshes(browsers.connections);
        installDesktop(*env.workspace);
        // Without a browser the address opens with the default handler, and no visited id is
        // stored anywhere.
        runHistoryCommand(HistoryCommand{4, "Page", "https://example.com/"}, std::nullopt,
                          refreshes, trusted);
        QCOMPARE(env.workspace->opened(), (QList<Opened>{{"https://example.com/", ""}}));
        QVERIFY(Settings::visitedHistory().read().isEmpty());
        // A bad address is neither opened nor reported, but still recorded.
        runHistoryCommand(HistoryCommand{5, "Bad", "not a url"}, Browser::Chrome, refreshes,
                          trusted);
        QCOMPARE(env.workspace->opened().size(), 1);
        QCOMPARE(visitedIds(Browser::Chrome), QList<qint64>{5});
    }

    void onlyTheLatestRunRefreshesItsSnapshot() {
        TestEnvironment env;
        fixtures::BrowserObjects browsers;
        HistoryRefreshSchedule refreshes(browsers.connections, 0.05);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const HistoryEntry old{1, "https://old.example/", QStringLiteral("Old page"), now, 1};
        const HistoryEntry fresh{2, "https://fresh.example/", QStringLiteral("Fresh page"), now, 1};
        const QString chrome = *profileDirectory(Browser::Chrome) + "/History";
        const QString brave = *profileDirectory(Browser::Brave) + "/History";
        for (const QString& path : {chrome, brave})
            QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                        .add(old)
                        .write(path));
        // These first searches open a snapshot of each file while it holds only the old page, so
        // each finds one row.
        QCOMPARE(searchHistory(browsers.connections, "page", 50, Browser::Chrome).size(), 1);
        QCOMPARE(searchHistory(browsers.connections, "page", 50, Browser::Brave).size(), 1);
        // Rewriting the files adds the fresh page, which stays unseen until a snapshot refresh.
        for (const QString& path : {chrome, brave})
            QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                        .add({old, fresh})
                        .write(path));

        // Runs in Chrome and then in Brave each schedule a refresh; the checks below show that the
        // later Brave run replaces Chrome's pending one.
        runHistoryCommand(HistoryCommand{1, "Old page", "https://old.example/"}, Browser::Chrome,
                          refreshes, trusted);
        runHistoryCommand(HistoryCommand{1, "Old page", "https://old.example/"}, Browser::Brave,
                          refreshes, trusted);
        // The refresh is not immediate: right after the run Brave still sees one row, and
        // QTRY_COMPARE polls until the second appears.
        QCOMPARE(searchHistory(browsers.connections, "page", 50, Browser::Brave).size(),
                 1); // not yet
        QTRY_COMPARE(searchHistory(browsers.connections, "page", 50, Browser::Brave).size(), 2);
        // A further wait shows Chrome's refresh never runs, so its snapshot keeps the single old
        // row.
        QTest::qWait(200);
        QCOMPARE(searchHistory(browsers.connections, "page", 50, Browser::Chrome).size(),
                 1); // cancelled
    }
};

QTEST_MAIN(OpenTest)
#include "tst_open.moc"

// Integration test against Debian's real Chromium: it starts Xvfb, openbox, a
// loopback HTTP server and Chromium with a throw-away profile, then reads the
// browser's pages through the Linux pages service and brings tabs forward,
// titled and untitled ones, timing each activation against what a user
// waits for. A missing program is a failure, never a skip.
//
// CORVANE_TAB_ACTIVATIONS sets how many activations each kind of tab gets
// (6 unless set, one from each starting tab; 30 or more to measure).

#include "browser/BrowserFiles.h"
#include "browser/BrowserTabs.h"
#include "fixtures/BrowserWindowPlace.h"
#include "fixtures/ChromiumUnderTest.h"
#include "fixtures/DesktopSession.h"
#include "fixtures/LoopbackHttpServer.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/ChromiumSessionFile.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/X11BrowserWindows.h"
#include "platform/linux/X11Windows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <xcb/xcb.h>

using namespace corvane;
using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::DesktopSession;

namespace {

const QString kChromium = fixtures::ChromiumUnderTest::kBundle;

/// Serves small pages on 127.0.0.1; page "a" goes to page "d" when the
/// key "n" is pressed in it. Pages "u4" to "u11" have no title.
class PageServer final {
public:
    PageServer() {
        for (const char* page : {"a", "b", "c", "d"})
            serve(page, titledPage(title(page)));
        for (int n = 4; n <= 11; ++n) {
            const QByteArray titled = "t" + QByteArray::number(n);
            serve(titled.constData(), titledPage(title(titled.constData())));
            const QByteArray untitled = "u" + QByteArray::number(n);
            serve(untitled.constData(),
                  "<!doctype html><html><body><p>" + untitled + "</p></body></html>");
        }
    }
    bool isListening() const { return http_.isListening(); }
    QString url(const char* page) const { return http_.url("/" + QString::fromLatin1(page)); }
    /// "a" to "d", and "t4" to "t11" ("Tab 4 page" ...) for a window of eleven tabs.
    static QString title(const char* page) {
        static const QHash<QByteArray, QString> titles = [] {
            QHash<QByteArray, QString> pages{{"a", "Alpha page"},
                                             {"b", "Bravo page"},
                                             {"c", "Charlie page"},
                                             {"d", "Delta page"}};
            for (int n = 4; n <= 11; ++n)
                pages.insert("t" + QByteArray::number(n), QStringLiteral("Tab %1 page").arg(n));
            return pages;
        }();
        return titles.value(page);
    }

private:
    static QByteArray titledPage(const QString& title) {
        return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title.toUtf8() +
               "</title></head><body><h1>" + title.toUtf8() +
               "</h1><script>document.addEventListener('keydown', e => {"
               " if (e.key === 'n') location.href = '/d'; });</script></body></html>";
    }
    void serve(const char* name, const QByteArray& body) {
        corvane::testing::LoopbackHttpServer::Response page;
        page.contentType = "text/html; charset=utf-8";
        page.body = body;
        http_.serve("/" + QString::fromLatin1(name), page);
    }

    corvane::testing::LoopbackHttpServer http_;
};

/// Another program's window: a client of its own on the X server, which
/// counts the key events it receives.
class KeyRecorder final {
public:
    KeyRecorder() = default;
    ~KeyRecorder() {
        if (connection_)
            xcb_disconnect(connection_);
    }
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    /// Connects and maps a window that takes key events; false when it cannot.
    bool open() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 200,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        const QByteArray wmClass("key-recorder\0Key-recorder\0", 26);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, std::uint32_t(wmClass.size()), wmClass.constData());
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        return true;
    }

    std::uint32_t window() const { return window_; }

    /// The key events received since the last call.
    int keys() {
        // A round trip: every event sent before it is queued after it.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        int count = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                ++count;
            std::free(event);
        }
        return count;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

} // namespace

class ChromiumPagesTest : public QObject {
    Q_OBJECT

    DesktopSession* desktop_ = nullptr;
    PageServer server_;
    std::unique_ptr<fixtures::ChromiumUnderTest> chromium_;
    QElapsedTimer clock_;

    QString windowTitle() const { return chromium_->windowTitle(); }

    std::optional<BrowserTab> current() {
        return currentTab(Browser::ChromeChromium, *chromium_->pages);
    }

    /// The front window's tabs as the palette lists them.
    QList<TabCommand> listed() {
        return fetchBrowserTabs(Browser::ChromeChromium, *chromium_->pages).tabs;
    }

    /// Chooses the tab at `position` of the list, as Return on its row does.
    void activate(int position) {
        const QList<TabCommand> tabs = listed();
        QVERIFY2(position <= tabs.size(), qPrintable(QStringLiteral("%1 tabs").arg(tabs.size())));
        activateTab(tabs.at(position - 1), Browser::ChromeChromium, *chromium_->pages);
    }

    /// The browser's desktop windows and the windows its session log holds:
    /// what a list was made from, for a failure's message.
    QString describeWindows() const {
        QStringList lines;
        const auto front = chromium_->windows->frontWindowOf(kChromium);
        lines << QStringLiteral("front window %1").arg(front ? front->id : 0);
        for (const BrowserWindowSystem::Window& w : chromium_->windows->windowsOf(kChromium))
            lines << QStringLiteral("desktop %1 %2,%3 %4x%5 state %6 \"%7\"")
                         .arg(w.id)
                         .arg(w.bounds.x())
                         .arg(w.bounds.y())
                         .arg(w.bounds.width())
                         .arg(w.bounds.height())
                         .arg(int(w.state))
                         .arg(w.title);
        ChromiumSessionFile file;
        const auto session = file.read(chromium_->profile());
        if (!session)
            lines << QStringLiteral("no session log read");
        for (const SessionWindow& w : session ? session->windows : QList<SessionWindow>{}) {
            lines << QStringLiteral("logged %1 tabs %2 at %3,%4 %5x%6 state %7")
                         .arg(w.id)
                         .arg(w.tabs.size())
                         .arg(w.placement ? w.placement->x : -1)
                         .arg(w.placement ? w.placement->y : -1)
                         .arg(w.placement ? w.placement->width : -1)
                         .arg(w.placement ? w.placement->height : -1)
                         .arg(w.placement ? int(w.placement->state) : -1);
            for (const SessionTab& tab : w.tabs)
                lines << QStringLiteral("  tab %1 \"%2\" %3").arg(tab.id).arg(tab.title, tab.url);
        }
        return lines.join('\n');
    }

    /// The URLs of the front window's tabs as listed; empty when none are.
    QStringList listedUrls() {
        QStringList urls;
        for (const TabCommand& tab : listed())
            urls << tab.url;
        return urls;
    }

    /// The selected tab (0-based) the session log holds for its window of
    /// `tabs` tabs; -1 when it holds no such window.
    int loggedSelection(qsizetype tabs) const {
        ChromiumSessionFile file;
        const auto session = file.read(chromium_->profile());
        for (const SessionWindow& w : session ? session->windows : QList<SessionWindow>{}) {
            if (w.tabs.size() == tabs)
                return int(w.selectedTab);
        }
        return -1;
    }

    /// Gives `window` the keyboard, as the user clicking it does.
    static bool focus(std::uint32_t window) {
        X11Windows::requestActivation(window);
        return fixtures::waitForInputFocus(window, 20000);
    }

    void pressKey(std::uint32_t keysym, std::uint64_t flags = 0) {
        chromium_->keys->postKeyEvent(chromium_->windows->keyCodeFor(keysym), flags);
    }

    /// How long a user may wait from choosing a tab until it is in front.
    static constexpr int kUserBoundMs = 3000;
    /// Longer than any activation takes to end.
    static constexpr int kActivationWaitMs = int(SessionBrowserPages::kActivationBoundMs) * 3;

    static int activationsPerKind() {
        bool ok = false;
        const int count = qEnvironmentVariableIntValue("CORVANE_TAB_ACTIVATIONS", &ok);
        return ok && count > 0 ? count : 6;
    }

    /// The window title while titled tab `position` is in front.
    static QString titledWindowTitle(int position) {
        static const QStringList titles = [] {
            QStringList list{"Delta page", "Bravo page", "Charlie page"};
            for (int n = 4; n <= 11; ++n)
                list << QStringLiteral("Tab %1 page").arg(n);
            return list;
        }();
        return titles.at(position - 1) + QStringLiteral(" - Chromium");
    }

    /// The window title while untitled tab `position` ("u<position>") is in
    /// front: Chromium shows the address without its scheme.
    QString untitledWindowTitle(int position) const {
        return server_.url(QStringLiteral("u%1").arg(position).toLatin1().constData())
                   .mid(int(qstrlen("http://"))) +
               QStringLiteral(" - Chromium");
    }

    /// Brings tabs 9, 10 and 11 forward, each `activationsPerKind` times from
    /// several starting tabs: each must be in front within the user's bound
    /// and stay there once its activation has ended. Prints the median and
    /// worst time per tab.
    void bringTabsAfterTheEighthForward(const char* kind,
                                        const std::function<QString(int)>& shown) {
        const QList<int> starts{1, 4, 8, 11, 9, 10};
        for (const int target : {9, 10, 11}) {
            QList<qint64> times;
            for (int attempt = 0; attempt < activationsPerKind(); ++attempt) {
                int start = starts.at(attempt % starts.size());
                if (start == target)
                    start = starts.at((attempt + 1) % starts.size());
                activate(start);
                QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), shown(start), 10000);

                QElapsedTimer sinceChoice;
                sinceChoice.start();
                activate(target);
                const bool inFront =
                    QTest::qWaitFor([&] { return windowTitle() == shown(target); }, kUserBoundMs);
                const qint64 took = sinceChoice.elapsed();
                QVERIFY2(inFront, qPrintable(QStringLiteral("%1 tab %2 from tab %3 not in front "
                                                            "within %4 ms; the window shows \"%5\"")
                                                 .arg(kind)
                                                 .arg(target)
                                                 .arg(start)
                                                 .arg(kUserBoundMs)
                                                 .arg(windowTitle())));
                times.append(took);
                // It stays in front: nothing typed later moves it away.
                QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
                QCOMPARE(windowTitle(), shown(target));
            }
            std::sort(times.begin(), times.end());
            qInfo("%s tab %d: %lld activations, median %lld ms, worst %lld ms", kind, target,
                  qint64(times.size()), times.at(times.size() / 2), times.last());
        }
    }

public:
    explicit ChromiumPagesTest(DesktopSession& desktop)
        : desktop_(&desktop) {}

private slots:
    void initTestCase() {
        clock_.start();
        QVERIFY(server_.isListening());
        chromium_ = std::make_unique<fixtures::ChromiumUnderTest>();
        QVERIFY2(!chromium_->program.isEmpty(),
                 "chromium is not installed (scripts/setup installs it)");
        QVERIFY(desktop_->startProgram(chromium_->program,
                                       chromium_->arguments + QStringList{server_.url("a"),
                                                                          server_.url("b"),
                                                                          server_.url("c")}));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Alpha page - Chromium"), 60000);
        // Keys are typed into the page below: they go where the input focus is.
        const auto window = chromium_->windows->frontWindowOf(kChromium);
        QVERIFY(window);
        QVERIFY2(fixtures::waitForInputFocus(window->id, 20000),
                 "the browser window did not get the keyboard");
        // A move the log misses is a test of its own below.
        QVERIFY2(fixtures::settleNewWindow(*chromium_->windows, kChromium, window->id),
                 qPrintable(describeWindows()));
        qInfo("browser window after %lld ms", clock_.elapsed());
    }

    void tabsOfTheFrontWindow() {
        // The session file reaches the disk a few seconds after the pages open.
        QList<TabCommand> tabs;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (tabs = listed()).size() == 3,
            qPrintable(QStringLiteral("%1 tabs listed\n").arg(tabs.size()) + describeWindows()),
            60000);
        qInfo("session file read after %lld ms", clock_.elapsed());
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs.at(i).identifier, i + 1);
            QCOMPARE(tabs.at(i).url, server_.url(names[i]));
            // Titles come from the file, the history or the window; never a wrong one.
            QVERIFY2(tabs.at(i).name.isEmpty() || tabs.at(i).name == PageServer::title(names[i]),
                     qPrintable(tabs.at(i).name));
        }
        QCOMPARE(tabs.at(0).name, QStringLiteral("Alpha page")); // the front tab, by its window
        QCOMPARE(current(), std::optional(BrowserTab{"Alpha page", server_.url("a")}));
    }

    /// The user drags the window elsewhere: the browser logs no move, and
    /// its only window still lists its tabs and brings them forward.
    void theOnlyWindowMovedKeepsItsTabs() {
        // Listed once where the log has it.
        QTRY_COMPARE_WITH_TIMEOUT(listed().size(), 3, 30000);
        const auto window = chromium_->windows->frontWindowOf(kChromium);
        QVERIFY(window);
        const QRect before = window->bounds;
        const QRect moved(before.topLeft() + QPoint(90, 60), before.size());
        fixtures::placeWindow(window->id, moved);
        QVERIFY2(fixtures::waitForPlace(*chromium_->windows, kChromium, window->id, moved),
                 qPrintable(describeWindows()));

        QList<TabCommand> tabs;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (tabs = listed()).size() == 3,
            qPrintable(QStringLiteral("%1 tabs listed\n").arg(tabs.size()) + describeWindows()),
            10000);
        QCOMPARE(current(), std::optional(BrowserTab{"Alpha page", server_.url("a")}));
        activate(2);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Bravo page - Chromium"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
        activate(1);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Alpha page - Chromium"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);

        // Back where the log has it: the tests after this one open a second
        // window, beside which a moved one cannot be told.
        fixtures::placeWindow(window->id, before);
        QVERIFY2(fixtures::waitForPlace(*chromium_->windows, kChromium, window->id, before),
                 qPrintable(describeWindows()));
    }

    void currentPageFollowsANavigation() {
        pressKey('n');
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Delta page - Chromium"), 60000);
        QTRY_VERIFY2_WITH_TIMEOUT(current() ==
                                      std::optional(BrowserTab{"Delta page", server_.url("d")}),
                                  qPrintable(describeWindows()), 60000);
        qInfo("navigation read after %lld ms", clock_.elapsed());
    }

    void currentPageFollowsATabSwitch() {
        pressKey('2', EventFlags::Command);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Bravo page - Chromium"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(current(),
                                  std::optional(BrowserTab{"Bravo page", server_.url("b")}), 60000);
        qInfo("tab switch read after %lld ms", clock_.elapsed());
    }

    void activatingTabThreeBringsItForward() {
        activate(3);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Charlie page - Chromium"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(
            current(), std::optional(BrowserTab{"Charlie page", server_.url("c")}), 60000);
        qInfo("whole test %lld ms", clock_.elapsed());
    }

    /// Tabs past the eighth come forward within the time a user waits, from
    /// several starting tabs, and stay in front once the activation is over.
    void titledTabsAfterTheEighthComeForward() {
        // A second start hands its addresses to the running browser, which
        // opens them as new tabs after the three it has.
        QStringList added;
        for (int n = 4; n <= 11; ++n)
            added << server_.url(QStringLiteral("t%1").arg(n).toLatin1().constData());
        QVERIFY(desktop_->startProgram(chromium_->program, chromium_->arguments + added));
        QList<TabCommand> tabs;
        QTRY_VERIFY_WITH_TIMEOUT((tabs = listed()).size() == 11, 30000);
        QCOMPARE(tabs.at(3).url, added.first());
        QCOMPARE(tabs.at(10).url, added.last());
        qInfo("eleven tabs after %lld ms", clock_.elapsed());

        bringTabsAfterTheEighthForward("titled", titledWindowTitle);
        qInfo("titled activations done after %lld ms", clock_.elapsed());
    }

    /// The same with tabs 4 to 11 untitled: neither the session log nor the
    /// history holds a title for them, so only the log's selection confirms.
    void untitledTabsAfterTheEighthComeForward() {
        // Close tabs 11 down to 4, the last tab each time (Ctrl+9 picks it).
        for (int n = 11; n >= 4; --n) {
            pressKey('9', EventFlags::Command);
            QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), titledWindowTitle(n), 10000);
            pressKey('w', EventFlags::Command);
            QTRY_VERIFY_WITH_TIMEOUT(windowTitle() != titledWindowTitle(n), 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(listed().size(), 3, 30000);
        QStringList added;
        for (int n = 4; n <= 11; ++n)
            added << server_.url(QStringLiteral("u%1").arg(n).toLatin1().constData());
        QVERIFY(desktop_->startProgram(chromium_->program, chromium_->arguments + added));
        QList<TabCommand> tabs;
        QTRY_VERIFY_WITH_TIMEOUT((tabs = listed()).size() == 11 && tabs.at(10).url == added.last(),
                                 30000);
        qInfo("eleven tabs, eight untitled, after %lld ms", clock_.elapsed());

        bringTabsAfterTheEighthForward("untitled", [this](int position) {
            return position <= 3 ? titledWindowTitle(position) : untitledWindowTitle(position);
        });
        qInfo("untitled activations done after %lld ms", clock_.elapsed());
    }

    /// The user goes to another program's window right after choosing a tab:
    /// that window receives no key of the activation, and the browser is not
    /// raised over it again.
    void noKeyReachesTheWindowTheUserWentTo() {
        KeyRecorder recorder;
        QVERIFY(recorder.open());
        QVERIFY(fixtures::waitForViewable(recorder.window(), true));
        // The window manager may focus a new window a moment after mapping
        // it: done before the browser is raised, not over it.
        QVERIFY2(focus(recorder.window()), "the other window did not get the keyboard");
        for (const int target : {9, 10, 11}) {
            chromium_->env->output->clear();
            activate(1);
            QTRY_VERIFY2_WITH_TIMEOUT(
                windowTitle() == titledWindowTitle(1),
                qPrintable(chromium_->env->output->lines().join('\n') + '\n' + describeWindows()),
                10000);
            QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
            recorder.keys(); // none so far

            activate(target);
            X11Windows::requestActivation(recorder.window());
            QVERIFY2(fixtures::waitForInputFocus(recorder.window(), 10000),
                     "the other window did not get the keyboard");
            QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
            const int received = recorder.keys();
            QVERIFY2(
                received == 0,
                qPrintable(QStringLiteral("%1 key events after tab %2").arg(received).arg(target)));
            QVERIFY2(fixtures::hasInputFocus(recorder.window()),
                     "the browser was raised over the window the user went to");
        }
    }

    /// The user switches tabs with a key, chooses another tab while the log
    /// has not caught up with the switch, and goes to another program's
    /// window during the wait: the browser is not raised over it, no key
    /// reaches it, and a line says why.
    void goingElsewhereWhileTheLogLagsRaisesNothing() {
        KeyRecorder recorder;
        QVERIFY(recorder.open());
        QVERIFY(fixtures::waitForViewable(recorder.window(), true));
        // The window manager may focus a new window a moment after mapping
        // it: done before the browser is raised, not over it.
        QVERIFY2(focus(recorder.window()), "the other window did not get the keyboard");
        activate(1);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), titledWindowTitle(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
        // Once the log holds tab 1, the switch below is logged seconds late.
        QTRY_VERIFY2_WITH_TIMEOUT(loggedSelection(11) == 0, qPrintable(describeWindows()), 30000);
        pressKey('2', EventFlags::Command);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), titledWindowTitle(2), 10000);
        recorder.keys(); // none so far

        chromium_->env->output->clear();
        const QList<TabCommand> tabs = listed();
        QCOMPARE(tabs.size(), 11);
        std::optional<TabActivationOutcome> told;
        activateTab(tabs.at(10), Browser::ChromeChromium, *chromium_->pages,
                    [&told](TabActivationOutcome outcome) { told = outcome; });
        X11Windows::requestActivation(recorder.window());
        QVERIFY2(fixtures::waitForInputFocus(recorder.window(), 10000),
                 "the other window did not get the keyboard");
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
        QCOMPARE(recorder.keys(), 0);
        QVERIFY2(fixtures::hasInputFocus(recorder.window()),
                 "the browser was raised over the window the user went to");
        QCOMPARE(windowTitle(), titledWindowTitle(2));
        QCOMPARE(told, TabActivationOutcome::FocusLeft);
        QCOMPARE(chromium_->env->output->lines(),
                 QStringList{
                     "activateTab() the keyboard focus went to another window; nothing was raised "
                     "or typed for tab 11"});
    }

    /// A second window on the same pages, in front, shows the same title as
    /// the first: the list is the second window's tabs, or nothing with the
    /// gap said, never the first window's. Then a tab of that window closed
    /// just before Return: the tab after it is not replaced by its neighbour,
    /// and the closed one brings nothing forward.
    void twoWindowsWithTheSameTitles() {
        activate(2);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Bravo page - Chromium"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
        const std::optional<BrowserWindowSystem::Window> first =
            chromium_->windows->frontWindowOf(kChromium);
        QVERIFY(first);

        const QStringList pages{server_.url("b"), server_.url("c"), server_.url("d"),
                                server_.url("t4"), server_.url("t5")};
        QVERIFY(desktop_->startProgram(chromium_->program,
                                       chromium_->arguments + QStringList{"--new-window"} + pages));
        std::optional<BrowserWindowSystem::Window> second;
        QTRY_VERIFY_WITH_TIMEOUT((second = chromium_->windows->frontWindowOf(kChromium)) &&
                                     second->id != first->id &&
                                     second->title == QStringLiteral("Bravo page - Chromium"),
                                 30000);
        QVERIFY2(fixtures::waitForInputFocus(second->id, 20000),
                 "the second window did not get the keyboard");

        // Whatever the log holds so far, the list is never the first window's.
        QStringList wrongLists;
        int unknown = 0;
        QList<TabCommand> tabs; // the second window's, once listed
        const auto listsTheSecondWindow = [&] {
            const BrowserTabList list =
                fetchBrowserTabs(Browser::ChromeChromium, *chromium_->pages);
            QStringList urls;
            for (const TabCommand& tab : list.tabs)
                urls << tab.url;
            if (list.frontWindowUnknown && urls.isEmpty()) {
                ++unknown;
                return false;
            }
            if (urls == pages && !list.frontWindowUnknown) {
                tabs = list.tabs;
                return true;
            }
            wrongLists << urls.join(' ');
            return false;
        };
        if (!QTest::qWaitFor(listsTheSecondWindow, 4000))
            qInfo("the second window is not known yet where the first one is");
        // Apart from the first window, in a size of its own, the log soon
        // tells them apart. The window manager places the window when it
        // gets to it, and the browser logs the new place when it gets to
        // that: a list taken before the window moved may be followed by
        // others that do not know the window until the log catches up. So
        // the list counts once the window has its new size, and the test
        // keeps that list, however long a loaded machine takes to get there.
        fixtures::placeWindow(second->id, QRect(first->frame.topLeft() + QPoint(160, 120),
                                                first->bounds.size() - QSize(100, 80)));
        const auto resized = [&] {
            for (const BrowserWindowSystem::Window& w : chromium_->windows->windowsOf(kChromium)) {
                if (w.id == second->id)
                    return w.bounds.size() != first->bounds.size();
            }
            return false;
        };
        QVERIFY2(QTest::qWaitFor(resized, 30000),
                 qPrintable("the second window was never resized\n" + describeWindows()));
        tabs.clear();
        QVERIFY2(QTest::qWaitFor(listsTheSecondWindow, 60000),
                 qPrintable("the second window's tabs were never listed\n" + describeWindows()));
        QVERIFY2(wrongLists.isEmpty(), qPrintable(wrongLists.join(" | ")));
        qInfo("two windows with the same title: %d lists said the window is not known yet",
              unknown);
        QCOMPARE(tabs.size(), 5);
        // Close the second tab ("Charlie page"); the window shows the next one.
        pressKey('2', EventFlags::Command);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Charlie page - Chromium"), 10000);
        pressKey('w', EventFlags::Command);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Delta page - Chromium"), 10000);

        // Return on the fourth row: tab 4 comes forward, never tab 5 after it.
        // A browser too slow to log the closed tab within the wait (a loaded
        // machine) gets nothing typed, and a line says why.
        chromium_->env->output->clear();
        activateTab(tabs.at(3), Browser::ChromeChromium, *chromium_->pages);
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
        const QString shown = windowTitle();
        if (shown == QStringLiteral("Tab 4 page - Chromium")) {
            QCOMPARE(chromium_->env->output->lines(), QStringList());
        } else {
            QCOMPARE(shown, QStringLiteral("Delta page - Chromium"));
            QVERIFY2(!chromium_->env->output->lines().isEmpty(),
                     "nothing came forward and nothing said why");
            qInfo("tab 4 was not brought forward: %s",
                  qPrintable(chromium_->env->output->lines().join(' ')));
            chromium_->env->output->clear();
        }

        // Return on the closed tab's row: nothing comes forward, a line says why.
        activateTab(tabs.at(1), Browser::ChromeChromium, *chromium_->pages);
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->pages->isActivating(), kActivationWaitMs);
        QCOMPARE(windowTitle(), shown);
        const QStringList lines = chromium_->env->output->lines();
        QCOMPARE(lines.size(), 1);
        if (shown == QStringLiteral("Tab 4 page - Chromium"))
            QCOMPARE(lines.first(),
                     QStringLiteral("activateTab() the tab has been closed or moved to another "
                                    "window; tab 2 was not brought forward"));
        else // the log may still lag: the line gives that reason instead
            QVERIFY2(lines.first().endsWith(QStringLiteral("tab 2 was not brought forward")),
                     qPrintable(lines.first()));
    }

    /// The front window goes full screen (F11): the browser logs it as a
    /// normal window at its restored bounds while the desktop window covers
    /// the screen. Its tabs are listed all the same, never another window's.
    void aFullScreenWindowListsItsTabs() {
        const std::optional<BrowserWindowSystem::Window> window =
            chromium_->windows->frontWindowOf(kChromium);
        QVERIFY(window);
        QVERIFY2(focus(window->id), "the browser window did not get the keyboard");
        QStringList urls;
        QTRY_VERIFY2_WITH_TIMEOUT(!(urls = listedUrls()).isEmpty(), qPrintable(describeWindows()),
                                  30000);

        pressKey(0xffc8); // F11
        QVERIFY2(fixtures::waitForState(*chromium_->windows, kChromium, window->id,
                                        BrowserWindowSystem::ShowState::Fullscreen),
                 qPrintable("F11 did not make the window full screen\n" + describeWindows()));
        QStringList wrong;
        const bool listedFullScreen = QTest::qWaitFor(
            [&] {
                const QStringList now = listedUrls();
                if (!now.isEmpty() && now != urls)
                    wrong << now.join(' ');
                return now == urls;
            },
            30000);
        const QString described = describeWindows();
        pressKey(0xffc8); // back
        QVERIFY(fixtures::waitForState(*chromium_->windows, kChromium, window->id,
                                       BrowserWindowSystem::ShowState::Normal));
        QVERIFY2(listedFullScreen,
                 qPrintable("the full-screen window's tabs were never listed\n" + described));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(" | ")));
    }

    /// A private window, never logged, sits where the log places a normal
    /// window, which the user minimized: while the log records that, and
    /// after, the list is never the normal window's tabs.
    void aPrivateWindowWhereANormalOneIsLogged() {
        const std::optional<BrowserWindowSystem::Window> normal =
            chromium_->windows->frontWindowOf(kChromium);
        QVERIFY(normal);
        QVERIFY2(focus(normal->id), "the browser window did not get the keyboard");
        QStringList urls;
        QTRY_VERIFY2_WITH_TIMEOUT(!(urls = listedUrls()).isEmpty(), qPrintable(describeWindows()),
                                  30000);

        QVERIFY(desktop_->startProgram(chromium_->program,
                                       chromium_->arguments +
                                           QStringList{"--incognito", server_.url("t6")}));
        std::optional<BrowserWindowSystem::Window> secret;
        QTRY_VERIFY_WITH_TIMEOUT((secret = chromium_->windows->frontWindowOf(kChromium)) &&
                                     secret->id != normal->id &&
                                     secret->title == QStringLiteral("Tab 6 page - Chromium"),
                                 30000);
        fixtures::placeWindow(secret->id, normal->bounds);
        QVERIFY2(fixtures::waitForPlace(*chromium_->windows, kChromium, secret->id, normal->bounds),
                 qPrintable(describeWindows()));
        fixtures::minimizeWindow(normal->id);
        QVERIFY2(fixtures::waitForState(*chromium_->windows, kChromium, normal->id,
                                        BrowserWindowSystem::ShowState::Minimized),
                 qPrintable(describeWindows()));
        QVERIFY2(focus(secret->id), "the private window did not get the keyboard");

        // Longer than the browser takes to log the minimize.
        QStringList wrong;
        int lists = 0;
        QVERIFY(!QTest::qWaitFor(
            [&] {
                ++lists;
                if (listedUrls() == urls)
                    wrong << describeWindows();
                return false;
            },
            5000));
        qInfo("a private window at a normal window's place: %d lists", lists);

        // The private window closes, the normal one comes back.
        pressKey('w', EventFlags::Command | EventFlags::Shift);
        const auto secretOpen = [&] {
            const QList<BrowserWindowSystem::Window> all = chromium_->windows->windowsOf(kChromium);
            return std::any_of(all.cbegin(), all.cend(), [&](const BrowserWindowSystem::Window& w) {
                return w.id == secret->id;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!secretOpen(), 30000);
        QVERIFY2(focus(normal->id), "the normal window did not come back");
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 lists were the normal "
                                                            "window's tabs; the first:\n")
                                                 .arg(wrong.size())
                                                 .arg(lists) +
                                             wrong.value(0)));
    }

    void cleanupTestCase() { chromium_.reset(); }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, ChromiumPagesTest>(
        argc, argv, {.privateSessionBus = false});
}

#include "tst_chromium_pages.moc"

// Which logged window is the browser window in front, and bringing a chosen
// tab forward by its identity: session logs from the fixture writer, desktop
// windows from a fake window system.

#include "fixtures/SessionFileWriter.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/ChromiumSession.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/SessionFrontWindow.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::SessionFileWriter;
using corvane::platform::testing::FakeKeyEvents;
using corvane::platform::testing::TestEnvironment;
using DesktopWindow = BrowserWindowSystem::Window;
using ShowState = BrowserWindowSystem::ShowState;

Q_DECLARE_METATYPE(DesktopWindow)
Q_DECLARE_METATYPE(corvane::platform::linux_impl::SessionWindow)
Q_DECLARE_METATYPE(std::optional<SessionFrontWindow>)
Q_DECLARE_METATYPE(std::optional<WindowTie>)
Q_DECLARE_METATYPE(corvane::platform::TabActivationOutcome)
Q_DECLARE_METATYPE(corvane::platform::linux_impl::BrowserWindowSystem::ActiveWindow)

namespace {

const QRect kLeft(0, 0, 800, 600);
const QRect kRight(820, 40, 700, 500);
const QRect kScreen(0, 0, 1920, 1080);

DesktopWindow desktop(std::uint32_t id, const QString& title, QRect bounds,
                      ShowState state = ShowState::Normal) {
    return DesktopWindow{id, title, bounds, bounds, state};
}

WindowPlacement placement(QRect bounds, WindowShowState state = WindowShowState::Normal) {
    return WindowPlacement{bounds.x(), bounds.y(), bounds.width(), bounds.height(), state};
}

SessionWindow loggedWindow(std::int32_t id, QList<SessionTab> tabs,
                           std::optional<WindowPlacement> placed, qsizetype selected = 0) {
    return SessionWindow{id, std::move(tabs), selected, 0, placed};
}

/// Windows and keys for the pages service: the front window, the browser's
/// other windows, the active window, raising (always granted) and a common
/// PC keymap (digits type as 10..18, Page Up as 112, Page Down as 117).
class FakeWindows final : public BrowserWindowSystem {
public:
    std::optional<Window> front;
    QList<Window> others;
    QList<std::uint32_t> raised;
    std::optional<ActiveWindow> active;

    std::optional<ActiveWindow> activeWindow() const override { return active; }
    std::optional<Window> frontWindowOf(const QString&) const override { return front; }
    QList<Window> windowsOf(const QString&) const override {
        QList<Window> all = others;
        if (front)
            all.prepend(*front);
        return all;
    }
    void raise(std::uint32_t window, std::function<void(bool)> then) override {
        raised.append(window);
        then(true);
    }
    std::uint32_t keyCodeFor(std::uint32_t keysym) const override {
        if (keysym >= '1' && keysym <= '9')
            return keysym - '1' + 10;
        if (keysym == 0xff55)
            return 112;
        return keysym == 0xff56 ? 117 : 0;
    }
};

constexpr std::uint64_t kCtrl = EventFlags::Command;
constexpr std::uint32_t kLeftWindow = 0x400002;
constexpr std::uint32_t kRightWindow = 0x400010;
const QString kBrave = QStringLiteral("com.brave.Browser");

/// Two windows with the same titles: window 1 (left) with tabs 101..110
/// ("Tab 1".."Tab 10"), window 2 (right) with tabs 201..210, the same
/// titles; the first tab of each selected. The log names window 2 active.
SessionFileWriter twoLookalikeWindows() {
    SessionFileWriter log;
    for (int i = 0; i < 10; ++i) {
        const QString title = QStringLiteral("Tab %1").arg(i + 1);
        log.openTab(1, 101 + i, i, QStringLiteral("https://left/%1").arg(i), title);
        log.openTab(2, 201 + i, i, QStringLiteral("https://right/%1").arg(i), title);
    }
    log.selectTab(1, 0)
        .selectTab(2, 0)
        .windowBounds(1, kLeft.x(), kLeft.y(), kLeft.width(), kLeft.height())
        .windowBounds(2, kRight.x(), kRight.y(), kRight.width(), kRight.height())
        .activeWindow(2);
    return log;
}

/// The pages service over a profile whose log the test writes.
struct PagesFixture {
    TestEnvironment env;
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    QString path;
    std::unique_ptr<SessionBrowserPages> pages;

    PagesFixture() {
        path = SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(kBrave), 1);
        pages = std::make_unique<SessionBrowserPages>(env.browserProfiles, QSet<QString>{kBrave},
                                                      windows, env.keyEvents,
                                                      SessionBrowserPages::HistoryTitles());
    }
    /// The strokes typed, each with Ctrl into `window`.
    static QList<FakeKeyEvents::Stroke> strokes(QList<std::uint32_t> keys, std::uint32_t window) {
        QList<FakeKeyEvents::Stroke> typed;
        for (std::uint32_t key : keys)
            typed.append({key, kCtrl, false, window});
        return typed;
    }
};

} // namespace

class SessionFrontWindowTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Which logged window is in front ------------------------------------

    void frontWindowByPlaceAndTitle_data() {
        QTest::addColumn<QList<SessionWindow>>("logged");
        QTest::addColumn<DesktopWindow>("front");
        QTest::addColumn<QList<DesktopWindow>>("others");
        QTest::addColumn<std::optional<SessionFrontWindow>>("expected");
        using Front = std::optional<SessionFrontWindow>;
        const QList<SessionTab> mail{{11, "https://mail/", "Mail"}, {12, "https://docs/", "Docs"}};
        const QList<SessionTab> mailToo{{21, "https://mail/", "Mail"},
                                        {22, "https://docs/", "Docs"}};
        const QList<SessionTab> newTab{{31, "chrome://newtab/", "New Tab"}};
        const QList<SessionTab> newTabToo{{41, "chrome://newtab/", "New Tab"}};
        const auto max = WindowShowState::Maximized;
        const QList<SessionTab> news{{51, "https://news/", "News"},
                                     {52, "https://weather/", "Weather"}};

        QTest::newRow("same titles, the front one's place tells")
            << QList{loggedWindow(1, mail, placement(kLeft)),
                     loggedWindow(2, mailToo, placement(kRight))}
            << desktop(kRightWindow, "Mail - Brave", kRight)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft)}
            << Front(SessionFrontWindow{1, 0, "Mail", true});
        QTest::newRow("both on New Tab, the place tells")
            << QList{loggedWindow(3, newTab, placement(kLeft)),
                     loggedWindow(4, newTabToo, placement(kRight))}
            << desktop(kLeftWindow, "New Tab - Brave", kLeft)
            << QList{desktop(kRightWindow, "New Tab - Brave", kRight)}
            << Front(SessionFrontWindow{0, 0, "New Tab", true});
        QTest::newRow("the frame's place matches what the log holds")
            << QList{loggedWindow(1, mail, placement(kRight))}
            << DesktopWindow{kRightWindow, "Mail - Brave", kRight.adjusted(2, 20, -2, -2), kRight,
                             ShowState::Normal}
            << QList<DesktopWindow>{} << Front(SessionFrontWindow{0, 0, "Mail", true});
        QTest::newRow("both maximized, same titles: cannot tell")
            << QList{loggedWindow(1, mail, placement(kLeft, max)),
                     loggedWindow(2, mailToo, placement(kRight, max))}
            << desktop(kRightWindow, "Mail - Brave", kLeft, ShowState::Maximized)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Maximized)} << Front();
        QTest::newRow("both maximized, the title tells")
            << QList{loggedWindow(1, mail, placement(kLeft, max)),
                     loggedWindow(3, newTab, placement(kRight, max))}
            << desktop(kRightWindow, "New Tab - Brave", kLeft, ShowState::Maximized)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Maximized)}
            << Front(SessionFrontWindow{1, 0, "New Tab", true});
        QTest::newRow("a private window in a place of its own")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Mail - Brave", kRight)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft)} << Front();
        QTest::newRow("a private window over a logged one, same place and title")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Mail - Brave", kLeft)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft)} << Front();
        QTest::newRow("a private window over a logged one, same place, another page")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Secret - Brave", kLeft)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft)} << Front();
        // The browser logs no move: a window the window manager or the user
        // moved keeps its old place in the log. The browser's only window is
        // the one logged window of its size when its title shows one of its
        // tabs; anything else could be meant otherwise.
        const QRect moved = kLeft.translated(30, 45);
        QTest::newRow("the only window, moved")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Docs - Brave", moved) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 1, "Docs", false});
        QTest::newRow("the only window, moved, among logged windows of other sizes")
            << QList{loggedWindow(1, mail, placement(kLeft)),
                     loggedWindow(2, news, placement(kRight))}
            << desktop(kLeftWindow, "Mail - Brave", moved) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 0, "Mail", true});
        QTest::newRow("the only window, moved, on a page none of its tabs has")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Secret - Brave", moved) << QList<DesktopWindow>{} << Front();
        QTest::newRow("the only window, moved, two logged windows of its size")
            << QList{loggedWindow(1, mail, placement(kLeft)),
                     loggedWindow(2, news, placement(kLeft.translated(0, 200)))}
            << desktop(kLeftWindow, "Mail - Brave", moved) << QList<DesktopWindow>{} << Front();
        QTest::newRow("the only window, moved and of another size")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", moved.adjusted(0, 0, 10, 0))
            << QList<DesktopWindow>{} << Front();
        QTest::newRow("a moved window beside another of the browser's windows")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", moved)
            << QList{desktop(kRightWindow, "Secret - Brave", kRight)} << Front();
        QTest::newRow("a window the log never placed")
            << QList{loggedWindow(1, mail, std::nullopt)}
            << desktop(kLeftWindow, "Mail - Brave", kLeft) << QList<DesktopWindow>{} << Front();
        QTest::newRow("a maximized window is not the normal one in its restored place")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Maximized)
            << QList<DesktopWindow>{} << Front();
        QTest::newRow("a tab switch the log has not caught up with")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Docs - Brave", kLeft) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 1, "Docs", false});
        // A place alone is no proof: a private window may sit where the log
        // places a window, which the log has not yet seen minimized or closed.
        // The title must show one of the window's tabs (unless none has a
        // title), else the window is not known until the log catches up.
        QTest::newRow("a page the log does not know yet, the window never seen there")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Inbox (3) - Brave", kLeft) << QList<DesktopWindow>{}
            << Front();
        QTest::newRow("a private window at the place of a normal one since minimized")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Secret - Brave", kLeft)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Minimized)} << Front();
        QTest::newRow("a private window at the place of a normal one since closed")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Secret - Brave", kLeft) << QList<DesktopWindow>{} << Front();
        QTest::newRow("a private window on a page the minimized normal one has too")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Docs - Brave", kLeft)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Minimized)} << Front();
        QTest::newRow("a minimized window of another size is not the logged one")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Docs - Brave", kLeft)
            << QList{desktop(kRightWindow, "Mail - Brave", kRight, ShowState::Minimized)}
            << Front(SessionFrontWindow{0, 1, "Docs", false});
        // Windows of the same size trade places when the window manager
        // moves them, and the browser logs no move: the place alone does not
        // tell, the title must show one of the window's tabs.
        const QRect besideLeft = kLeft.translated(kLeft.width() + 20, 0);
        QTest::newRow("two same-size windows swapped by the window manager")
            << QList{loggedWindow(1, mail, placement(kLeft)),
                     loggedWindow(2, news, placement(besideLeft))}
            << desktop(kLeftWindow, "Mail - Brave", besideLeft)
            << QList{desktop(kRightWindow, "News - Brave", kLeft)} << Front();
        QTest::newRow("two same-size windows, each where the log has it")
            << QList{loggedWindow(1, mail, placement(kLeft)),
                     loggedWindow(2, news, placement(besideLeft))}
            << desktop(kLeftWindow, "Mail - Brave", kLeft)
            << QList{desktop(kRightWindow, "News - Brave", besideLeft)}
            << Front(SessionFrontWindow{0, 0, "Mail", true});
        // The private window shows a page one of the normal window's tabs has
        // too, while the normal window shows a page its log has no title for:
        // either of the two may be the logged one.
        QTest::newRow("a maximized private window over a maximized normal one")
            << QList{loggedWindow(1, mail, placement(kLeft, max))}
            << desktop(kRightWindow, "Docs - Brave", kLeft, ShowState::Maximized)
            << QList{desktop(kLeftWindow, "Unlogged page - Brave", kLeft, ShowState::Maximized)}
            << Front();
        QTest::newRow("a maximized normal window over a maximized private one")
            << QList{loggedWindow(1, mail, placement(kLeft, max))}
            << desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Maximized)
            << QList{desktop(kRightWindow, "Secret - Brave", kLeft, ShowState::Maximized)}
            << Front(SessionFrontWindow{0, 0, "Mail", true});
        QTest::newRow("bounds at the far end of int")
            << QList{loggedWindow(1, mail,
                                  WindowPlacement{2147483600, 2147483600, 2147483647, 2147483647,
                                                  WindowShowState::Normal})}
            << desktop(kLeftWindow, "Mail - Brave", kLeft) << QList<DesktopWindow>{} << Front();
        // Tabs of the same title: the window title does not say which one is
        // in front, never the first of them.
        const QList<SessionTab> cats{{61, "https://x/cats.html", "Page about cats"},
                                     {62, "https://x/cats.html?p=2", "Page about cats"},
                                     {63, "https://x/dogs.html", "Dogs"},
                                     {64, "https://x/cats.html?q=kittens", ""}};
        QTest::newRow("same-titled tabs, the selected one untitled: the selected one")
            << QList{loggedWindow(1, cats, placement(kLeft), 3)}
            << desktop(kLeftWindow, "Page about cats - Brave", kLeft) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 3, "Page about cats", false});
        QTest::newRow("same-titled tabs, the selected one titled otherwise: not known")
            << QList{loggedWindow(1, cats, placement(kLeft), 2)}
            << desktop(kLeftWindow, "Page about cats - Brave", kLeft) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 2, "Dogs", false, false});
        QTest::newRow("same-titled tabs, the selected one among them")
            << QList{loggedWindow(1, cats, placement(kLeft), 1)}
            << desktop(kLeftWindow, "Page about cats - Brave", kLeft) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 1, "Page about cats", true});
        QTest::newRow("an untitled tab takes the window's title")
            << QList{loggedWindow(1, {{11, "https://x/", ""}}, placement(kLeft))}
            << desktop(kLeftWindow, "Error response - Brave", kLeft) << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 0, "Error response", true});
    }
    void frontWindowByPlaceAndTitle() {
        QFETCH(QList<SessionWindow>, logged);
        QFETCH(DesktopWindow, front);
        QFETCH(QList<DesktopWindow>, others);
        QFETCH(std::optional<SessionFrontWindow>, expected);
        // The log's active window names another window: it never decides.
        const ChromiumSession session{logged, logged.last().id};
        QList<DesktopWindow> all = others;
        all.prepend(front);
        const std::optional<SessionFrontWindow> chosen = chooseFrontWindow(session, front, all, {});
        QCOMPARE(chosen.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(chosen->window, expected->window);
            QCOMPARE(chosen->currentTab, expected->currentTab);
            QCOMPARE(chosen->currentTitle, expected->currentTitle);
            QCOMPARE(chosen->logCaughtUp, expected->logCaughtUp);
            QCOMPARE(chosen->currentPageKnown, expected->currentPageKnown);
        }
    }

    /// A desktop window seen where the log placed a window stays that
    /// window after a move the log misses, while the log keeps the place and
    /// the window its size; the tie never stands for another window.
    void aMovedWindowStaysTied_data() {
        QTest::addColumn<QList<SessionWindow>>("logged");
        QTest::addColumn<DesktopWindow>("front");
        QTest::addColumn<QList<DesktopWindow>>("others");
        QTest::addColumn<std::optional<WindowTie>>("tie");
        QTest::addColumn<std::optional<SessionFrontWindow>>("expected");
        using Front = std::optional<SessionFrontWindow>;
        using Tie = std::optional<WindowTie>;
        const QList<SessionTab> mail{{11, "https://mail/", "Mail"}, {12, "https://docs/", "Docs"}};
        const QList<SessionTab> untitled{{13, "https://x/", ""}};
        const QRect moved = kLeft.translated(30, 45);
        const Tie tie = WindowTie{kLeftWindow, 1, placement(kLeft)};
        const QList<DesktopWindow> privateWindow{desktop(kRightWindow, "Secret - Brave", kRight)};

        QTest::newRow("beside a private window")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Docs - Brave", moved) << privateWindow << tie
            << Front(SessionFrontWindow{0, 1, "Docs", false});
        QTest::newRow("on a page the log has no title for")
            << QList{loggedWindow(1, untitled, placement(kLeft))}
            << desktop(kLeftWindow, "Error response - Brave", moved) << privateWindow << tie
            << Front(SessionFrontWindow{0, 0, "Error response", true});
        QTest::newRow("another window now in the logged place")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", moved)
            << QList{desktop(kRightWindow, "Mail - Brave", kLeft)} << tie
            << Front(SessionFrontWindow{0, 0, "Mail", true});
        QTest::newRow("without a tie")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", moved) << privateWindow << Tie() << Front();
        QTest::newRow("the tie is another desktop window's")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", moved) << privateWindow
            << Tie(WindowTie{kRightWindow, 1, placement(kLeft)}) << Front();
        QTest::newRow("the log placed the window anew since")
            << QList{loggedWindow(1, mail, placement(kLeft.translated(0, 10)))}
            << desktop(kLeftWindow, "Mail - Brave", moved) << privateWindow << tie << Front();
        QTest::newRow("resized since")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", moved.adjusted(0, 0, -10, 0)) << privateWindow
            << tie << Front();
        QTest::newRow("maximized since")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Maximized) << privateWindow
            << tie << Front();
        QTest::newRow("the logged window is gone")
            << QList{loggedWindow(2, mail, placement(kRight))}
            << desktop(kLeftWindow, "Mail - Brave", moved) << privateWindow << tie << Front();
        // Seen at its logged place before, the window stays known there on a
        // page the log has not caught up with; another window is not.
        QTest::newRow("at its place, on a page the log does not know yet")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Inbox (3) - Brave", kLeft) << privateWindow << tie
            << Front(SessionFrontWindow{0, 0, "Mail", false});
        QTest::newRow("another window at its place, on a page the log does not know")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Inbox (3) - Brave", kLeft)
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Minimized)}
            << Tie(WindowTie{kLeftWindow, 1, placement(kLeft)}) << Front();
        // The browser logs full screen as the normal state at the restored
        // bounds: the tie holds across it.
        QTest::newRow("gone full screen")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kLeftWindow, "Docs - Brave", kScreen, ShowState::Fullscreen) << privateWindow
            << tie << Front(SessionFrontWindow{0, 1, "Docs", false});
    }

    /// A full-screen window: the log holds it as a normal window at its
    /// restored bounds, which no desktop window shows while it is full
    /// screen. Without a tie, it is the one logged normal window no other
    /// desktop window is seen at whose tabs its title shows.
    void aFullScreenWindowIsItsLoggedOne_data() {
        QTest::addColumn<QList<SessionWindow>>("logged");
        QTest::addColumn<DesktopWindow>("front");
        QTest::addColumn<QList<DesktopWindow>>("others");
        QTest::addColumn<std::optional<SessionFrontWindow>>("expected");
        using Front = std::optional<SessionFrontWindow>;
        const QList<SessionTab> mail{{11, "https://mail/", "Mail"}, {12, "https://docs/", "Docs"}};
        const QList<SessionTab> mailToo{{21, "https://mail/", "Mail"},
                                        {22, "https://docs/", "Docs"}};
        const QList<SessionTab> news{{51, "https://news/", "News"}};
        const auto fullScreen = [](std::uint32_t id, const QString& title) {
            return desktop(id, title, kScreen, ShowState::Fullscreen);
        };

        QTest::newRow("the only window")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << fullScreen(kLeftWindow, "Docs - Brave") << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 1, "Docs", false});
        QTest::newRow("beside a window at its logged place")
            << QList{loggedWindow(1, news, placement(kRight)),
                     loggedWindow(2, mail, placement(kLeft))}
            << fullScreen(kLeftWindow, "Mail - Brave")
            << QList{desktop(kRightWindow, "News - Brave", kRight)}
            << Front(SessionFrontWindow{1, 0, "Mail", true});
        QTest::newRow("logged full screen")
            << QList{loggedWindow(1, mail, placement(kScreen, WindowShowState::Fullscreen))}
            << fullScreen(kLeftWindow, "Mail - Brave") << QList<DesktopWindow>{}
            << Front(SessionFrontWindow{0, 0, "Mail", true});
        QTest::newRow("two logged windows with that title")
            << QList{loggedWindow(1, mail, placement(kLeft)),
                     loggedWindow(2, mailToo, placement(kRight))}
            << fullScreen(kLeftWindow, "Mail - Brave") << QList<DesktopWindow>{} << Front();
        QTest::newRow("the logged window is seen at its place")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << fullScreen(kRightWindow, "Mail - Brave")
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft)} << Front();
        QTest::newRow("on a page none of the tabs has")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << fullScreen(kRightWindow, "Secret - Brave") << QList<DesktopWindow>{} << Front();
        QTest::newRow("a private window over the minimized logged one")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << fullScreen(kRightWindow, "Docs - Brave")
            << QList{desktop(kLeftWindow, "Mail - Brave", kLeft, ShowState::Minimized)} << Front();
        // Either of the two may be the logged window.
        QTest::newRow("a window at the place, the full-screen one on another of its tabs")
            << QList{loggedWindow(1, mail, placement(kLeft))}
            << desktop(kRightWindow, "Mail - Brave", kLeft)
            << QList{fullScreen(kLeftWindow, "Docs - Brave")} << Front();
    }
    void aFullScreenWindowIsItsLoggedOne() {
        QFETCH(QList<SessionWindow>, logged);
        QFETCH(DesktopWindow, front);
        QFETCH(QList<DesktopWindow>, others);
        QFETCH(std::optional<SessionFrontWindow>, expected);
        const ChromiumSession session{logged, logged.last().id};
        QList<DesktopWindow> all = others;
        all.prepend(front);
        QCOMPARE(chooseFrontWindow(session, front, all, {}), expected);
    }
    void aMovedWindowStaysTied() {
        QFETCH(QList<SessionWindow>, logged);
        QFETCH(DesktopWindow, front);
        QFETCH(QList<DesktopWindow>, others);
        QFETCH(std::optional<WindowTie>, tie);
        QFETCH(std::optional<SessionFrontWindow>, expected);
        const ChromiumSession session{logged, logged.last().id};
        QList<DesktopWindow> all = others;
        all.prepend(front);
        QCOMPARE(chooseFrontWindow(session, front, all, {}, tie), expected);
    }

    void boundsAndShowStateAreReplayed() {
        const ChromiumSession session =
            replayChromiumSession(SessionFileWriter()
                                      .openTab(1, 11, 0, "https://a/", "A")
                                      .windowBounds(1, 10, 20, 300, 200, 1)
                                      .windowBounds(1, -5, 7, 640, 480, 3)
                                      .openTab(2, 21, 0, "https://b/", "B")
                                      .bytes());
        QCOMPARE(session.windows.size(), 2);
        QCOMPARE(session.windows.at(0).placement,
                 std::optional(WindowPlacement{-5, 7, 640, 480, WindowShowState::Maximized}));
        QCOMPARE(session.windows.at(1).placement, std::nullopt);
        // A bounds command too short ends the replay, as any malformed one.
        ChromiumSessionReplay replay;
        replay.feed(SessionFileWriter().command(14, QByteArray(20, '\0')).bytes());
        QVERIFY(replay.stopped());
    }

    // ---- The list and the activation ----------------------------------------

    void theListIsTheFrontWindowsOrNothing() {
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        // Over the left window; the log's active window is the right one.
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        f.windows->others = {desktop(kRightWindow, "Tab 1 - Brave", kRight)};
        const FrontWindowTabs listed = f.pages->frontWindowTabs(kBrave);
        QCOMPARE(listed.gap, FrontWindowTabs::Gap::None);
        QCOMPARE(listed.tabs.size(), 10);
        QCOMPARE(listed.tabs.at(4), (TabAnswer{5, "Tab 5", "https://left/4", 1, 105}));
        QCOMPARE(f.pages->currentPage(kBrave),
                 std::optional(PageAnswer{"Tab 1", "https://left/0"}));

        // A private window in front, in a place of its own: nothing listed.
        f.windows->others.append(*f.windows->front);
        f.windows->front = desktop(0x400020, "Tab 1 - Brave", QRect(300, 300, 500, 400));
        QCOMPARE(f.pages->frontWindowTabs(kBrave),
                 (FrontWindowTabs{{}, FrontWindowTabs::Gap::WindowNotKnown}));
        QCOMPARE(f.pages->currentPage(kBrave), std::nullopt);

        // The browser has quit: no gap to tell, nothing listed.
        f.windows->front.reset();
        f.windows->others.clear();
        QCOMPARE(f.pages->frontWindowTabs(kBrave), FrontWindowTabs{});
    }

    /// The list follows a window the window manager or the user moved after
    /// it was listed once where the log placed it; a service that never saw
    /// it there cannot tell it from the other window.
    void theListFollowsAMovedWindow() {
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        f.windows->others = {desktop(kRightWindow, "Tab 1 - Brave", kRight)};
        QCOMPARE(f.pages->frontWindowTabs(kBrave).tabs.size(), 10);

        f.windows->front->bounds = f.windows->front->frame = kLeft.translated(30, 45);
        const FrontWindowTabs moved = f.pages->frontWindowTabs(kBrave);
        QCOMPARE(moved.gap, FrontWindowTabs::Gap::None);
        QCOMPARE(moved.tabs.size(), 10);
        QCOMPARE(moved.tabs.at(4), (TabAnswer{5, "Tab 5", "https://left/4", 1, 105}));

        SessionBrowserPages unseen(f.env.browserProfiles, QSet<QString>{kBrave}, f.windows,
                                   f.env.keyEvents, SessionBrowserPages::HistoryTitles());
        QCOMPARE(unseen.frontWindowTabs(kBrave),
                 (FrontWindowTabs{{}, FrontWindowTabs::Gap::WindowNotKnown}));
    }

    /// The tab chosen from the list is found by its ids in the log as it is
    /// at Return; whatever changed since, the keys bring that tab or none.
    void theChosenTabOrNothing_data() {
        QTest::addColumn<QByteArray>("afterList");
        QTest::addColumn<QString>("frontTitle");
        QTest::addColumn<bool>("rightInFront");
        QTest::addColumn<QList<std::uint32_t>>("keys");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<TabActivationOutcome>("outcome");
        const std::uint32_t ctrl4 = 13, ctrl5 = 14, ctrl6 = 15;
        // This window never shows the switch the keys make: they are typed,
        // and the tab is not seen to come forward.
        const auto typed = TabActivationOutcome::NotForward;
        QTest::newRow("nothing changed") << QByteArray() << "Tab 1 - Brave" << false
                                         << QList<std::uint32_t>{ctrl5} << QString() << typed;
        // Tab 105 (fifth) moved to the sixth place: Ctrl+6, not Ctrl+5.
        QTest::newRow("the tab moved")
            << SessionFileWriter().setTabIndex(105, 5).setTabIndex(106, 4).commandBytes()
            << "Tab 1 - Brave" << false << QList<std::uint32_t>{ctrl6} << QString() << typed;
        // Tab 103 closed: tab 105 is fourth now.
        QTest::newRow("a tab before it closed")
            << SessionFileWriter()
                   .closeTab(103)
                   .setTabIndex(104, 2)
                   .setTabIndex(105, 3)
                   .setTabIndex(106, 4)
                   .commandBytes()
            << "Tab 1 - Brave" << false << QList<std::uint32_t>{ctrl4} << QString() << typed;
        QTest::newRow("the tab closed")
            << SessionFileWriter().closeTab(105).commandBytes() << "Tab 1 - Brave" << false
            << QList<std::uint32_t>{}
            << "activateTab() the tab has been closed or moved to another window; tab 5 was "
               "not brought forward"
            << TabActivationOutcome::TabGone;
        QTest::newRow("the tab moved to another window")
            << SessionFileWriter().setTabWindow(2, 105).setTabIndex(105, 10).commandBytes()
            << "Tab 1 - Brave" << false << QList<std::uint32_t>{}
            << "activateTab() the tab has been closed or moved to another window; tab 5 was "
               "not brought forward"
            << TabActivationOutcome::TabGone;
        QTest::newRow("its window closed")
            << SessionFileWriter().closeWindow(1).commandBytes() << "Tab 1 - Brave" << true
            << QList<std::uint32_t>{}
            << "activateTab() the window the tab was listed in has been closed; tab 5 was not "
               "brought forward"
            << TabActivationOutcome::TabGone;
        QTest::newRow("another window in front now")
            << QByteArray() << "Tab 1 - Brave" << true << QList<std::uint32_t>{}
            << "activateTab() another browser window is in front now; tab 5 was not brought "
               "forward"
            << TabActivationOutcome::AnotherWindow;
    }
    void theChosenTabOrNothing() {
        QFETCH(QByteArray, afterList);
        QFETCH(QString, frontTitle);
        QFETCH(bool, rightInFront);
        QFETCH(QList<std::uint32_t>, keys);
        QFETCH(QString, printed);
        QFETCH(TabActivationOutcome, outcome);
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        f.windows->others = {desktop(kRightWindow, "Tab 1 - Brave", kRight)};
        const QList<TabAnswer> listed = f.pages->frontWindowTabs(kBrave).tabs;
        QCOMPARE(listed.size(), 10);
        const TabAnswer chosen = listed.at(4);

        QVERIFY(SessionFileWriter().raw(afterList).appendTo(f.path));
        if (rightInFront) {
            f.windows->front = desktop(kRightWindow, frontTitle, kRight);
            f.windows->others = {desktop(kLeftWindow, "Tab 1 - Brave", kLeft)};
        } else {
            f.windows->front->title = frontTitle;
        }
        QList<TabActivationOutcome> told;
        f.pages->activateTab(TabIdentity{chosen.position, chosen.windowId, chosen.tabId}, kBrave,
                             [&told](TabActivationOutcome o) { told.append(o); });
        QTRY_VERIFY_WITH_TIMEOUT(!f.pages->isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(told, QList{outcome});
        // This window never shows a switch: the keys may be typed again, the
        // same keys into the same window.
        const QList<FakeKeyEvents::Stroke> typed = f.env.keyEvents->strokes();
        QCOMPARE(typed.mid(0, keys.size()), PagesFixture::strokes(keys, kLeftWindow));
        for (qsizetype i = keys.size(); i < typed.size(); ++i)
            QCOMPARE(typed.at(i), typed.at(i % keys.size()));
        QCOMPARE(f.windows->raised,
                 keys.isEmpty() ? QList<std::uint32_t>{} : QList<std::uint32_t>{kLeftWindow});
        if (!printed.isEmpty())
            QCOMPARE(f.env.output->lines(), QStringList{printed});
    }

    /// The window shows another tab than the log (a tab closed seconds ago)
    /// and positions from the log may be stale: the activation waits for the
    /// browser's next log write before it types anything.
    void aTabClosedJustBeforeReturnIsNotReplacedByItsNeighbour() {
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        const TabAnswer chosen = f.pages->frontWindowTabs(kBrave).tabs.at(4);

        // Tab 1 was closed: the window shows Tab 2, the log still holds Tab 1.
        f.windows->front->title = "Tab 2 - Brave";
        f.pages->activateTab(TabIdentity{chosen.position, chosen.windowId, chosen.tabId}, kBrave);
        QTest::qWait(200);
        QVERIFY(f.pages->isActivating());
        QVERIFY(f.env.keyEvents->strokes().isEmpty());

        // The log catches up: Tab 5 is fourth now, and Ctrl+4 brings it.
        QVERIFY(SessionFileWriter()
                    .closeTab(101)
                    .setTabIndex(102, 0)
                    .setTabIndex(103, 1)
                    .setTabIndex(104, 2)
                    .setTabIndex(105, 3)
                    .selectTab(1, 0)
                    .appendTo(f.path));
        QTRY_VERIFY(!f.env.keyEvents->strokes().isEmpty());
        QCOMPARE(f.env.keyEvents->strokes().first(),
                 PagesFixture::strokes({13}, kLeftWindow).first());
        QTRY_VERIFY_WITH_TIMEOUT(!f.pages->isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
    }

    void aLogThatNeverCatchesUpTypesNothing() {
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        const TabAnswer chosen = f.pages->frontWindowTabs(kBrave).tabs.at(4);
        f.windows->front->title = "Tab 2 - Brave";
        std::optional<TabActivationOutcome> told;
        f.pages->activateTab(TabIdentity{chosen.position, chosen.windowId, chosen.tabId}, kBrave,
                             [&told](TabActivationOutcome o) { told = o; });
        QTRY_VERIFY_WITH_TIMEOUT(!f.pages->isActivating(),
                                 int(SessionBrowserPages::kLogCatchUpMs) * 3);
        QCOMPARE(told, TabActivationOutcome::BrowserBehind);
        QVERIFY(f.env.keyEvents->strokes().isEmpty());
        QCOMPARE(f.env.output->lines(),
                 QStringList{"activateTab() the browser window shows another page than its "
                             "session log; tab 5 was not brought forward"});
    }

    /// The page the copy actions and placeholders use: among tabs of the
    /// window's title, the selected one when it may be that page, else none.
    void theCurrentPageAmongSameTitledTabs() {
        PagesFixture f;
        SessionFileWriter log;
        for (int i = 0; i < 4; ++i)
            log.openTab(1, 101 + i, i, QStringLiteral("https://x/cats.html?p=%1").arg(i),
                        "Page about cats");
        log.openTab(1, 105, 4, "https://x/cats.html?q=kittens")
            .openTab(1, 106, 5, "https://d/", "Dogs");
        log.selectTab(1, 4).windowBounds(1, kLeft.x(), kLeft.y(), kLeft.width(), kLeft.height());
        QVERIFY(log.writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Page about cats - Brave", kLeft);
        QCOMPARE(f.pages->currentPage(kBrave),
                 std::optional(PageAnswer{"Page about cats", "https://x/cats.html?q=kittens"}));
        QCOMPARE(f.pages->frontWindowTabs(kBrave).tabs.at(4).title, "Page about cats");

        // The log has the Dogs tab selected: which cats tab is in front
        // cannot be told. The tabs are listed all the same.
        QVERIFY(SessionFileWriter().selectTab(1, 5).appendTo(f.path));
        QCOMPARE(f.pages->currentPage(kBrave), std::nullopt);
        QCOMPARE(f.pages->frontWindowTabs(kBrave).tabs.size(), 6);
    }

    void aBrowserThatQuitBeforeReturnIsNamed() {
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        const TabAnswer chosen = f.pages->frontWindowTabs(kBrave).tabs.at(2);
        f.windows->front.reset();
        std::optional<TabActivationOutcome> told;
        const auto tell = [&told](TabActivationOutcome o) { told = o; };
        f.pages->activateTab(TabIdentity{chosen.position, chosen.windowId, chosen.tabId}, kBrave,
                             tell);
        QVERIFY(!f.pages->isActivating());
        QCOMPARE(told, TabActivationOutcome::BrowserUnavailable);
        QVERIFY(f.env.keyEvents->strokes().isEmpty());
        QCOMPARE(f.env.output->lines(),
                 QStringList{"activateTab() the browser has quit (it has no window any more); "
                             "tab 3 was not brought forward"});

        // A tab without ids (a position alone) is not guessed at either.
        f.env.output->clear();
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        f.pages->activateTab(TabIdentity{3, 0, 0}, kBrave, tell);
        QVERIFY(f.env.keyEvents->strokes().isEmpty());
        QCOMPARE(f.env.output->lines().size(), 1);
        QCOMPARE(told, TabActivationOutcome::NotKnown);
    }

    /// The user goes to another window while the chosen tab waits for the
    /// log to catch up: the browser is not raised over it, no key is typed,
    /// and a line and the outcome say why. The focus on this program's own
    /// window, or never on the browser (the palette was over another
    /// program), is no such move.
    void goingElsewhereDuringTheWaitStopsTheChoice_data() {
        using Active = BrowserWindowSystem::ActiveWindow;
        QTest::addColumn<Active>("atChoice");
        QTest::addColumn<Active>("during");
        QTest::addColumn<bool>("stopped");
        const Active browser{kLeftWindow, false};
        const Active otherProgram{0x800003, false};
        QTest::newRow("to another program") << browser << otherProgram << true;
        QTest::newRow("to another browser window")
            << browser << Active{kRightWindow, false} << true;
        QTest::newRow("to this program's own window") << browser << Active{0x900001, true} << false;
        QTest::newRow("never on the browser") << otherProgram << Active{0x800005, false} << false;
    }
    void goingElsewhereDuringTheWaitStopsTheChoice() {
        QFETCH(BrowserWindowSystem::ActiveWindow, atChoice);
        QFETCH(BrowserWindowSystem::ActiveWindow, during);
        QFETCH(bool, stopped);
        PagesFixture f;
        QVERIFY(twoLookalikeWindows().writeTo(f.path));
        f.windows->front = desktop(kLeftWindow, "Tab 1 - Brave", kLeft);
        f.windows->others = {desktop(kRightWindow, "Tab 1 - Brave", kRight)};
        const TabAnswer chosen = f.pages->frontWindowTabs(kBrave).tabs.at(4);

        // A tab switch the log has not caught up with: the choice waits.
        f.windows->front->title = "Tab 2 - Brave";
        f.windows->active = atChoice;
        std::optional<TabActivationOutcome> told;
        f.pages->activateTab(TabIdentity{chosen.position, chosen.windowId, chosen.tabId}, kBrave,
                             [&told](TabActivationOutcome o) { told = o; });
        QTest::qWait(SessionBrowserPages::kLogCatchUpIntervalMs * 4);
        QVERIFY(f.pages->isActivating());
        f.windows->active = during;
        QTest::qWait(SessionBrowserPages::kLogCatchUpIntervalMs * 4);
        // Then the log catches up.
        QVERIFY(SessionFileWriter().selectTab(1, 1).appendTo(f.path));
        QTRY_VERIFY_WITH_TIMEOUT(!f.pages->isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        if (stopped) {
            QVERIFY(f.windows->raised.isEmpty());
            QVERIFY(f.env.keyEvents->strokes().isEmpty());
            QCOMPARE(
                f.env.output->lines(),
                QStringList{
                    "activateTab() the keyboard focus went to another window; nothing was raised "
                    "or typed for tab 5"});
            QCOMPARE(told, TabActivationOutcome::FocusLeft);
        } else {
            QCOMPARE(f.windows->raised, QList<std::uint32_t>{kLeftWindow});
            QVERIFY(!f.env.keyEvents->strokes().isEmpty());
            QCOMPARE(f.env.keyEvents->strokes().first(),
                     PagesFixture::strokes({14}, kLeftWindow).first());
        }
    }
};

QTEST_GUILESS_MAIN(SessionFrontWindowTest)
#include "tst_session_front_window.moc"

// The palette on a real X server with a window manager: the test starts Xvfb,
// openbox and a D-Bus session itself. Another process shows a plain Qt window
// that has the focus; the palette is shown through the controller, takes the
// focus, Escape closes it and the focus is back on that window; a key the
// palette forwards arrives in that window.

#include "base/SymbolImages.h"
#include "commandbar/CommandBarPanel.h"
#include "commandbar/CommandBarSearchField.h"
#include "fixtures/CommandBarHarness.h"
#include "fixtures/DesktopSession.h"
#include "menureader/AppCommand.h"
#include "platform/Services.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/QtCurrentEventSource.h"
#include "platform/linux/X11ActiveWindowRepair.h"
#include "platform/linux/X11WindowFocus.h"
#include "platform/linux/X11Windows.h"
#include "platform/linux/XTestKeyEvents.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <memory>
#include <xcb/xcb.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::linux_impl;

namespace {

/// The other application: one window with a line edit that prints every key
/// press it receives ("key <Qt key> <Qt modifiers>").
class KeyLogger final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            std::printf("key %d %d\n", key->key(), int(key->modifiers()));
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

int runPlainWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    KeyLogger logger;
    app.installEventFilter(&logger);
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("Plain window"));
    window.resize(300, 80);
    window.show();
    window.activateWindow();
    std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    return app.exec();
}

// X keysyms (X11/keysymdef.h).
constexpr uint32_t kHome = 0xff50;
constexpr uint32_t kLeft = 0xff51;
constexpr uint32_t kRight = 0xff53;
constexpr uint32_t kDown = 0xff54;
constexpr uint32_t kEnd = 0xff57;
constexpr uint32_t kInsert = 0xff63;
constexpr uint32_t kBackSpace = 0xff08;
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kDelete = 0xffff;
constexpr uint32_t kShiftL = 0xffe1;
constexpr uint32_t kControlL = 0xffe3;
constexpr uint32_t kCapsLock = 0xffe5;
constexpr uint32_t kNumLock = 0xff7f;

/// One key stroke of a table row: the modifiers' keysyms, then the key's.
using Stroke = QList<uint32_t>;

/// The modifier state bits of the X server's keyboard now (locks included).
uint16_t keyboardState() {
    xcb_connection_t* c = X11Windows::connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr), &std::free);
    return reply ? reply->mask : 0;
}

/// The state bit of the modifier row that holds the Num Lock key.
uint16_t numLockMask() {
    xcb_connection_t* c = X11Windows::connection();
    const xcb_keycode_t numLock = fixtures::keycodeFor(kNumLock);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
    if (!mapping || numLock == 0)
        return 0;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < mapping->keycodes_per_modifier; ++i)
            if (keys[modifier * mapping->keycodes_per_modifier + i] == numLock)
                return uint16_t(1u << modifier);
    return 0;
}

/// Counts the focus-ins of one window that the toolkit has taken in (those
/// that give the window the focus, not the pointer-only ones). The X server
/// may report the focus on a window before the toolkit has read the events
/// of its showing, among them the map that sends its own activation request.
class FocusInCounter final : private QAbstractNativeEventFilter {
public:
    explicit FocusInCounter(uint32_t window)
        : window_(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FocusInCounter() { QCoreApplication::instance()->removeNativeEventFilter(this); }
    int count() const { return count_; }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) == XCB_FOCUS_IN) {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->event == window_ && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
                ++count_;
        }
        return false;
    }
    uint32_t window_;
    int count_ = 0;
};

} // namespace

class CommandBarX11Test : public QObject {
    Q_OBJECT

    QProcess other_;
    qint64 otherPid_ = 0;
    uint32_t otherWindow_ = 0;
    QByteArray otherOutput_;

    /// The key presses the other window has printed since the last call.
    QStringList otherKeys() {
        otherOutput_ += other_.readAllStandardOutput();
        QStringList keys;
        for (const QByteArray& line : otherOutput_.split('\n'))
            if (line.startsWith("key "))
                keys.append(QString::fromUtf8(line.mid(4)));
        return keys;
    }

    /// A palette as the program makes it: the real key forwarding (XTest),
    /// current events, focus hand-back and active-window repair, over the
    /// other window. The key table makes one on first use and keeps it.
    struct LivePalette {
        LivePalette()
            : events(std::make_shared<QtCurrentEventSource>())
            , workspace({}, {}, {})
            , harness(CommandBarHarness::Options{.realScheduler = true,
                                                 .workspace = &workspace,
                                                 .currentEvents = events.get(),
                                                 .focus = &focus})
            , services([this] {
                platform::Services real = platform::currentServices();
                real.currentEvents = events;
                real.keyEvents = std::make_shared<XTestKeyEvents>();
                return real;
            }())
            , panel(*harness.controller, *events, &focus, X11WindowFocus::hasCompositingManager(),
                    {symbols}) {
            harness.searchStore->setItems({}); // no row may open a browser
        }
        std::shared_ptr<QtCurrentEventSource> events;
        LinuxWorkspace workspace;
        X11WindowFocus focus;
        X11ActiveWindowRepair repair;
        CommandBarHarness harness;
        platform::ScopedServices services;
        const SymbolImages symbols;
        CommandBarPanel panel;
    };
    std::unique_ptr<LivePalette> live_;

    /// Sets Caps Lock and Num Lock as asked, pressing each lock key that is
    /// not in the wanted state, and waits until the server reports them.
    bool setLocks(bool caps, bool num) {
        const uint16_t numMask = numLockMask();
        if (numMask == 0)
            return false;
        const auto state = [numMask] {
            const uint16_t mask = keyboardState();
            return std::pair{bool(mask & XCB_MOD_MASK_LOCK), bool(mask & numMask)};
        };
        if (state().first != caps)
            fixtures::sendKeyStroke(kCapsLock);
        if (state().second != num)
            fixtures::sendKeyStroke(kNumLock);
        return QTest::qWaitFor([&] { return state() == std::pair{caps, num}; }, 5000);
    }

private slots:
    void initTestCase() {
        other_.setProgram(QCoreApplication::applicationFilePath());
        other_.setArguments({QStringLiteral("--plain-window")});
        fixtures::endWithTheTest(other_);
        other_.start();
        QVERIFY(other_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(other_.canReadLine(), 10000);
        const QByteArray ready = other_.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        otherPid_ = ready.mid(6).toLongLong();
        const bool shown = QTest::qWaitFor(
            [this] {
                otherWindow_ = fixtures::findWindow(otherPid_, QStringLiteral("Plain window"));
                return fixtures::isViewable(otherWindow_);
            },
            20000);
        QVERIFY2(shown, qPrintable(QStringLiteral("the other window 0x%1 is not on screen; "
                                                  "input focus on 0x%2")
                                       .arg(otherWindow_, 0, 16)
                                       .arg(fixtures::inputFocusWindow(), 0, 16)));
        // The window manager may not hand a new window the keyboard by itself
        // (its request can look older than the last input): the user clicks it.
        if (!fixtures::hasInputFocus(otherWindow_))
            X11Windows::requestActivation(otherWindow_);
        QVERIFY2(fixtures::waitForInputFocus(otherWindow_, 20000),
                 "the other window did not get the keyboard");
    }

    /// A row that failed half-way may leave the palette open: close it, so
    /// that the next row starts over the other window.
    void cleanup() {
        if (!live_ || !live_->panel.isVisible())
            return;
        live_->harness.controller->closeWindow();
        live_->harness.controller->resetCommandBar();
        QTRY_VERIFY_WITH_TIMEOUT(!live_->panel.isVisible(), 5000);
    }

    void cleanupTestCase() {
        live_.reset();
        other_.kill();
        other_.waitForFinished(3000);
    }

    void paletteTakesTheFocusAndGivesItBack() {
        LivePalette live;
        CommandBarHarness& harness = live.harness;
        CommandBarPanel& panel = live.panel;

        // Shown over the other application: the palette has the focus.
        harness.controller->showCommandBar();
        QCOMPARE(harness.controller->frontmostApp()->processIdentifier, otherPid_);
        QVERIFY(fixtures::waitForInputFocus(uint32_t(panel.winId())));
        QVERIFY(QTest::qWaitForWindowActive(&panel, 5000));
        QCOMPARE(QApplication::focusWidget(), panel.searchField());

        // Typing reaches the field; Escape closes; the focus goes back.
        fixtures::sendKeyStroke('a');
        QTRY_COMPARE_WITH_TIMEOUT(panel.searchField()->text(), QStringLiteral("a"), 10000);
        fixtures::sendKeyStroke(0xff1b); // Escape
        QVERIFY(fixtures::waitForViewable(uint32_t(panel.winId()), false));
        QVERIFY(!panel.isVisible());
        QVERIFY(!harness.controller->isVisible());
        QVERIFY(fixtures::waitForInputFocus(otherWindow_));
        QVERIFY(otherKeys().isEmpty()); // nothing leaked to the other window

        // Shown again; Command-T belongs to the application behind: the bar
        // closes and the key arrives there once the focus is back.
        harness.controller->showCommandBar();
        QVERIFY(fixtures::waitForInputFocus(uint32_t(panel.winId())));
        fixtures::sendKeyStroke('t', {0xffe3}); // Control_L + t
        QVERIFY(fixtures::waitForViewable(uint32_t(panel.winId()), false));
        QVERIFY(fixtures::waitForInputFocus(otherWindow_));
        QStringList keys;
        QTRY_VERIFY_WITH_TIMEOUT(
            (keys = otherKeys())
                .contains(
                    QStringLiteral("%1 %2").arg(int(Qt::Key_T)).arg(int(Qt::ControlModifier))),
            10000);
    }

    /// Shown again right after it closed (before the toolkit has settled the
    /// focus-out of the hiding), the palette is as active as the first time:
    /// its field has the focus, and a click in another window closes it.
    void paletteShownRightAfterClosingIsActive() {
        LivePalette live;
        CommandBarHarness& harness = live.harness;
        CommandBarPanel& panel = live.panel;
        const auto paletteWindow = uint32_t(panel.winId());
        const FocusInCounter focusIns(paletteWindow);

        for (int round = 1; round <= 3; ++round) {
            const QString showing = QStringLiteral("round %1").arg(round);
            harness.controller->showCommandBar();
            QVERIFY2(fixtures::waitForInputFocus(paletteWindow), qPrintable(showing));
            harness.controller->closeWindow();
            harness.controller->resetCommandBar();
            QVERIFY2(fixtures::waitForViewable(paletteWindow, false), qPrintable(showing));
            const int focusInsBefore = focusIns.count();
            harness.controller->showCommandBar();
            QVERIFY2(fixtures::waitForInputFocus(paletteWindow), qPrintable(showing));
            // The user clicks elsewhere once the palette is up, not while its
            // showing is still being read (its own activation request is sent
            // then and would take the focus back).
            QTRY_VERIFY2_WITH_TIMEOUT(focusIns.count() > focusInsBefore, qPrintable(showing),
                                      10000);
            QTRY_VERIFY2_WITH_TIMEOUT(panel.searchField()->hasFocus(), qPrintable(showing), 10000);
            QCOMPARE(QApplication::activeWindow(), &panel);

            X11Windows::requestActivation(otherWindow_);
            QVERIFY2(fixtures::waitForViewable(paletteWindow, false),
                     qPrintable(showing + QStringLiteral(": the palette stayed open")));
            QVERIFY(!harness.controller->isVisible());
            QVERIFY(fixtures::waitForInputFocus(otherWindow_));
        }
    }
    /// The field's editing keys with key forwarding really enabled, typed as
    /// X key strokes with Caps Lock and Num Lock on and off: the editing keys
    /// of a Linux line edit act in the field and never leave it, Ctrl+1 and
    /// Ctrl+Return run rows, and Ctrl+T still goes to the application behind.
    /// Each text row ends with the sentinel "7", typed where the caret is: it
    /// only reaches the field when the bar is still open.
    void keysWithForwardingAndLocks_data() {
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<int>("cursor"); ///< -1: at the end
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<QString>("expected"); ///< the text, "press:" a row, or "forward"
        const QList<Stroke> selectAllAndCopy{{kControlL, 'a'}, {kControlL, 'c'}, {kEnd}};
        const QString doubled = QStringLiteral("alpha betaalpha beta7");
        struct Case {
            const char* name;
            int cursor;
            QList<Stroke> strokes;
            QString expected;
        };
        const QList<Case> cases{
            {"Home", -1, {{kHome}}, QStringLiteral("7alpha beta")},
            {"End", 0, {{kEnd}}, QStringLiteral("alpha beta7")},
            {"Shift+Home selects", -1, {{kShiftL, kHome}}, QStringLiteral("7")},
            {"Shift+End selects", 0, {{kShiftL, kEnd}}, QStringLiteral("7")},
            {"Ctrl+Left", -1, {{kControlL, kLeft}}, QStringLiteral("alpha 7beta")},
            {"Ctrl+Right", 0, {{kControlL, kRight}}, QStringLiteral("alpha 7beta")},
            {"Ctrl+Backspace deletes a word",
             -1,
             {{kControlL, kBackSpace}},
             QStringLiteral("alpha 7")},
            {"Ctrl+Delete deletes a word", 0, {{kControlL, kDelete}}, QStringLiteral("7beta")},
            {"Ctrl+A", -1, {{kControlL, 'a'}}, QStringLiteral("7")},
            {"Ctrl+C and Ctrl+V", -1, selectAllAndCopy + QList<Stroke>{{kControlL, 'v'}}, doubled},
            {"Ctrl+X and Ctrl+V",
             -1,
             {{kControlL, 'a'}, {kControlL, 'x'}, {kControlL, 'v'}, {kControlL, 'v'}},
             doubled},
            {"Shift+Insert pastes", -1, selectAllAndCopy + QList<Stroke>{{kShiftL, kInsert}},
             doubled},
            {"Ctrl+Z", -1, {{'5'}, {kControlL, 'z'}}, QStringLiteral("alpha beta7")},
            {"Ctrl+Shift+Z",
             -1,
             {{'5'}, {kControlL, 'z'}, {kControlL, kShiftL, 'z'}},
             QStringLiteral("alpha beta57")},
            {"Ctrl+1 runs row 0", -1, {{kControlL, '1'}}, QStringLiteral("press:Alpha")},
            {"Ctrl+Return runs the selected row",
             -1,
             {{kDown}, {kControlL, kReturn}},
             QStringLiteral("press:Beta")},
            {"Ctrl+T goes to the application", -1, {{kControlL, 't'}}, QStringLiteral("forward")},
        };
        const QList<std::tuple<const char*, bool, bool>> locks{
            {"no lock", false, false},
            {"Caps Lock", true, false},
            {"Num Lock", false, true},
            {"Caps Lock and Num Lock", true, true},
        };
        for (const Case& c : cases)
            for (const auto& [lockName, caps, num] : locks)
                QTest::addRow("%s, %s", c.name, lockName)
                    << caps << num << c.cursor << c.strokes << c.expected;
    }
    void keysWithForwardingAndLocks() {
        QFETCH(bool, capsLock);
        QFETCH(bool, numLock);
        QFETCH(int, cursor);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QString, expected);
        if (!live_)
            live_ = std::make_unique<LivePalette>();
        CommandBarHarness& harness = live_->harness;
        CommandBarPanel& panel = live_->panel;
        QVERIFY(harness.trusted);

        // The other window has the keyboard, and the desktop names it active.
        QVERIFY(fixtures::waitForInputFocus(otherWindow_));
        const auto otherIsFrontmost = [this] {
            const std::optional<platform::RunningApplication> front =
                live_->workspace.frontmostApplication();
            return front && front->processIdentifier == otherPid_;
        };
        QTRY_VERIFY_WITH_TIMEOUT(otherIsFrontmost(), 10000);
        QVERIFY(setLocks(capsLock, numLock));
        // The other application's menu items are the bar's only rows.
        const std::optional<platform::RunningApplication> other =
            live_->workspace.frontmostApplication();
        QVERIFY(other);
        QCOMPARE(other->processIdentifier, otherPid_);
        harness.menus.items.insert(
            other->bundleIdentifier.value_or(QString()),
            {menuItem(QStringLiteral("Alpha")), menuItem(QStringLiteral("Beta"))});
        harness.menus.pressed.clear();
        harness.controller->showCommandBar();
        // The palette's window holds the X input focus; keys go to its field.
        QVERIFY(fixtures::waitForInputFocus(uint32_t(panel.winId())));
        QCOMPARE(panel.focusWidget(), panel.searchField());
        QTRY_COMPARE(harness.controller->model().rowCount(), 2);
        // Rows that run or forward keep the field empty: "alpha beta" matches
        // no row, so once the list is rebuilt for it there is nothing to run.
        const bool editsText =
            !expected.startsWith(QStringLiteral("press:")) && expected != QStringLiteral("forward");
        if (editsText) {
            panel.searchField()->setText(QStringLiteral("alpha beta"));
            panel.searchField()->setCursorPosition(cursor < 0 ? 10 : cursor);
        }
        otherKeys(); // forget what the lock keys printed

        for (const Stroke& stroke : std::as_const(strokes))
            fixtures::sendKeyStroke(stroke.last(), stroke.first(stroke.size() - 1));
        if (expected.startsWith(QStringLiteral("press:"))) {
            QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(harness.menus.pressed, QStringList{expected.mid(6)}, 5000);
        } else if (expected == QStringLiteral("forward")) {
            QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(
                otherKeys().contains(
                    QStringLiteral("%1 %2").arg(int(Qt::Key_T)).arg(int(Qt::ControlModifier))),
                5000);
        } else {
            fixtures::sendKeyStroke('7');
            QTRY_COMPARE_WITH_TIMEOUT(panel.searchField()->text(), expected, 5000);
            QVERIFY(panel.isVisible());
            QVERIFY(harness.controller->isVisible());
            fixtures::sendKeyStroke(kEscape);
            QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 5000);
        }
        QVERIFY(fixtures::waitForInputFocus(otherWindow_));
    }
};

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--plain-window") == 0)
        return runPlainWindow(argc, argv);
    return corvane::fixtures::runDesktopTest<QApplication, CommandBarX11Test>(argc, argv);
}

#include "tst_command_bar_x11.moc"

// Keys typed into one window through XTest, on a real X server (its own Xvfb,
// no window manager): they reach that window while it, or a window inside it,
// holds the input focus, and nobody at all otherwise.

#include "fixtures/DesktopSession.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/X11Windows.h"
#include "platform/linux/XTestKeyEvents.h"

#include <QGuiApplication>
#include <QHash>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;

namespace {

/// Another program: a client of its own with a top-level window (and a
/// window inside it) that count the keys they receive.
class Client final {
public:
    Client() {
        connection_ = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        child_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, child_, window_, 10, 10, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_map_window(connection_, child_);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~Client() { xcb_disconnect(connection_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool isConnected() const { return window_ != 0; }
    xcb_window_t window() const { return window_; }
    xcb_window_t child() const { return child_; }

    /// The key presses received since the last call, each with its modifier state.
    QList<std::pair<xcb_keycode_t, std::uint16_t>> presses() {
        // A round trip: every event sent before it is queued after it.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        QList<std::pair<xcb_keycode_t, std::uint16_t>> received;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                received.append({key->detail, key->state});
            }
            std::free(event);
        }
        return received;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_window_t child_ = 0;
};

void focusOn(xcb_window_t window) {
    xcb_connection_t* c = X11Windows::connection();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // round trip
}

} // namespace

class KeysIntoWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Client> browser_;
    std::unique_ptr<Client> other_;

private slots:
    void initTestCase() {
        QVERIFY(X11Windows::connection());
        browser_ = std::make_unique<Client>();
        other_ = std::make_unique<Client>();
        QVERIFY(browser_->isConnected() && other_->isConnected());
        QVERIFY(corvane::fixtures::waitForViewable(browser_->child(), true));
        QVERIFY(corvane::fixtures::waitForViewable(other_->window(), true));
    }

    void keysGoOnlyIntoTheWindow_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("typed");
        QTest::newRow("the window holds the focus") << "window" << 3;
        QTest::newRow("a window inside it holds the focus") << "child" << 3;
        QTest::newRow("another program's window holds it") << "other" << 0;
        QTest::newRow("nobody holds it") << "none" << 0;
    }
    void keysGoOnlyIntoTheWindow() {
        QFETCH(QString, focus);
        QFETCH(int, typed);
        const QHash<QString, xcb_window_t> windows{{"window", browser_->window()},
                                                   {"child", browser_->child()},
                                                   {"other", other_->window()},
                                                   {"none", XCB_NONE}};
        focusOn(windows.value(focus));
        browser_->presses();
        other_->presses();

        XTestKeyEvents keys;
        const std::uint32_t t = corvane::fixtures::keycodeFor('t');
        std::optional<qsizetype> told;
        keys.typeKeysInto(browser_->window(), {t, t, t}, EventFlags::Command,
                          [&told](qsizetype count) { told = count; });
        QCOMPARE(told, std::optional<qsizetype>(typed)); // at once, no waiting

        QList<std::pair<xcb_keycode_t, std::uint16_t>> received;
        QTRY_VERIFY((received += browser_->presses()).size() >= typed * 2);
        // Control and t, for each key.
        QCOMPARE(received.size(), typed * 2);
        for (qsizetype i = 1; i < received.size(); i += 2) {
            QCOMPARE(received.at(i).first, t);
            QVERIFY(received.at(i).second & XCB_MOD_MASK_CONTROL);
        }
        QVERIFY(other_->presses().isEmpty());
    }

    /// A key without an X code ends the sequence there.
    void aKeyWithoutCodeEndsTheSequence() {
        focusOn(browser_->window());
        browser_->presses();
        XTestKeyEvents keys;
        const std::uint32_t t = corvane::fixtures::keycodeFor('t');
        std::optional<qsizetype> told;
        keys.typeKeysInto(browser_->window(), {t, 0, t}, EventFlags::Command,
                          [&told](qsizetype count) { told = count; });
        QCOMPARE(told, std::optional<qsizetype>(1));
        QList<std::pair<xcb_keycode_t, std::uint16_t>> received;
        QTRY_COMPARE((received += browser_->presses()).size(), 2);
    }

    /// A key the user holds down shows among the held keys until released;
    /// keys typed into a window never show there.
    void heldKeysShowTheUsersKeysOnly() {
        focusOn(browser_->window());
        XTestKeyEvents keys;
        const std::uint32_t t = corvane::fixtures::keycodeFor('t');
        const std::uint32_t u = corvane::fixtures::keycodeFor('u');
        keys.typeKeysInto(browser_->window(), {t, t}, EventFlags::Command);
        std::optional<QList<std::uint32_t>> held = keys.keysHeldDown();
        QVERIFY(held);
        QVERIFY(!held->contains(t));

        // The user's keyboard: another client presses u and keeps it down.
        xcb_connection_t* user = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(user));
        const auto press = [user](std::uint8_t type, std::uint32_t key) {
            xcb_test_fake_input(user, type, xcb_keycode_t(key), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
            std::free(xcb_get_input_focus_reply(user, xcb_get_input_focus(user), nullptr));
        };
        press(XCB_KEY_PRESS, u);
        held = keys.keysHeldDown();
        press(XCB_KEY_RELEASE, u);
        QVERIFY(held && held->contains(u));
        held = keys.keysHeldDown();
        xcb_disconnect(user);
        QVERIFY(held && !held->contains(u));
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, KeysIntoWindowTest>(
        argc, argv, {.privateSessionBus = false, .windowManager = false});
}

#include "tst_keys_into_window.moc"

// Integration test on a real X server: starts its own Xvfb (no window
// manager), reads windows through EWMH and posts keys through XTest.

#include "fixtures/DesktopSession.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/X11Windows.h"
#include "platform/linux/XTestKeyEvents.h"
#include "platform/testing/CapturedOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
namespace Flag = corvane::platform::EventFlags;

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

void setCardinals(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type,
                  const QList<uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, internAtom(c, name), type, 32,
                        static_cast<uint32_t>(values.size()), values.constData());
    xcb_flush(c);
}

void setWmClass(xcb_connection_t* c, xcb_window_t window, const QByteArray& instance,
                const QByteArray& klass) {
    const QByteArray value = instance + '\0' + klass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(c);
}

/// Every event the server sent `c` before this call is in its queue after it.
void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

struct KeyRecord {
    bool press;
    xcb_keycode_t code;
    uint16_t state;
};

} // namespace

class WorkspaceX11Test : public QObject {
    Q_OBJECT

    /// A second X client, standing for another application: its own window,
    /// focused, receiving keys.
    xcb_connection_t* other_ = nullptr;
    xcb_window_t otherWindow_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;

    xcb_keycode_t keycode(uint32_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    QList<KeyRecord> drainKeys() {
        QList<KeyRecord> keys;
        while (xcb_generic_event_t* event = xcb_poll_for_event(other_)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                keys.append({type == XCB_KEY_PRESS, key->detail, key->state});
            }
            std::free(event);
        }
        return keys;
    }

    void makeActive(xcb_window_t window) {
        xcb_connection_t* c = X11Windows::connection();
        setCardinals(c, rootOf(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {window});
        xcb_get_input_focus_reply_t* sync =
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr); // round trip
        std::free(sync);
    }

private slots:
    void initTestCase() {
        QVERIFY(X11Windows::connection());
        other_ = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(other_));
        otherWindow_ = xcb_generate_id(other_);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_create_window(other_, XCB_COPY_FROM_PARENT, otherWindow_, rootOf(other_), 0, 0, 100,
                          100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        setWmClass(other_, otherWindow_, "google-chrome", "Google-chrome");
        setCardinals(other_, otherWindow_, "_NET_WM_PID", XCB_ATOM_CARDINAL, {4242});
        xcb_map_window(other_, otherWindow_);
        xcb_flush(other_);
        QVERIFY(corvane::fixtures::waitForViewable(otherWindow_, true));
        xcb_set_input_focus(other_, XCB_INPUT_FOCUS_POINTER_ROOT, otherWindow_, XCB_CURRENT_TIME);
        xcb_flush(other_);
        QVERIFY(corvane::fixtures::waitForInputFocus(otherWindow_));
        symbols_ = xcb_key_symbols_alloc(other_);
    }

    void cleanupTestCase() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(other_);
    }

    void frontmostAndRunningApplications() {
        QTemporaryDir data;
        QDir().mkpath(data.path() + "/applications");
        QFile entry(data.path() + "/applications/corvane-x11-test.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Corvane Test\nExec=true\n"
                    "Icon=corvane-test\n");
        entry.close();
        const LinuxWorkspace workspace({data.path()}, {}, {});

        QWindow window;
        window.resize(50, 50);
        window.create();
        xcb_connection_t* c = X11Windows::connection();
        const auto ours = static_cast<uint32_t>(window.winId());
        setWmClass(c, ours, "corvane-x11-test", "Corvane-x11-test");
        setCardinals(c, rootOf(c), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {ours, otherWindow_});
        makeActive(ours);

        const auto front = workspace.frontmostApplication();
        QVERIFY(front);
        QCOMPARE(front->processIdentifier, QCoreApplication::applicationPid());
        QCOMPARE(front->desktopId, QStringLiteral("corvane-x11-test.desktop"));
        QCOMPARE(front->localizedName, QStringLiteral("Corvane Test"));
        QCOMPARE(front->iconName, QStringLiteral("corvane-test"));
        QCOMPARE(front->bundleIdentifier, QStringLiteral("corvane-x11-test"));

        makeActive(otherWindow_);
        const auto chrome = workspace.frontmostApplication();
        QVERIFY(chrome);
        QCOMPARE(chrome->processIdentifier, 4242);
        QCOMPARE(chrome->bundleIdentifier, QStringLiteral("com.google.Chrome"));
        QCOMPARE(chrome->localizedName, QStringLiteral("Google-chrome")); // no desktop entry

        const QList<RunningApplication> running = workspace.runningApplications();
        QCOMPARE(running.size(), 2);
        QCOMPARE(running.at(0).processIdentifier, QCoreApplication::applicationPid());
        QCOMPARE(running.at(1).bundleIdentifier, QStringLiteral("com.google.Chrome"));

        makeActive(XCB_WINDOW_NONE);
        QCOMPARE(workspace.frontmostApplication(), std::nullopt);
    }

    void pasteReachesTheOtherApplication() {
        drainKeys();
        makeActive(otherWindow_);
        XTestKeyEvents keys;
        keys.postPaste();
        QList<KeyRecord> received;
        QTRY_VERIFY((received += drainKeys()).size() >= 4);
        const xcb_keycode_t control = keycode(0xffe3);
        const xcb_keycode_t v = keycode('v');
        QCOMPARE(received.size(), 4);
        QVERIFY(received[0].press && received[0].code == control);
        QVERIFY(received[1].press && received[1].code == v);
        QVERIFY(received[1].state & XCB_MOD_MASK_CONTROL);
        QVERIFY(!received[2].press && received[2].code == v);
        QVERIFY(!received[3].press && received[3].code == control);
    }

    void forwardedKeyKeepsItsCodeAndModifiers() {
        drainKeys();
        makeActive(otherWindow_);
        XTestKeyEvents keys;
        const xcb_keycode_t t = keycode('t');
        keys.postKeyEvent(t, Flag::Command | Flag::Shift | Flag::Function);
        QList<KeyRecord> received;
        QTRY_VERIFY((received += drainKeys()).size() >= 6);
        QCOMPARE(received.size(), 6); // Ctrl, Shift, t, t, Shift, Ctrl
        QVERIFY(received[2].press && received[2].code == t);
        QCOMPARE(received[2].state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT),
                 XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    }

    void heldModifiersAreReleasedForTheStrokeAndRestored() {
        drainKeys();
        makeActive(otherWindow_);
        // The user still holds Shift (from Shift-Command-Return).
        xcb_connection_t* c = X11Windows::connection();
        const xcb_keycode_t shift = keycode(0xffe1);
        xcb_test_fake_input(other_, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(other_);
        QList<KeyRecord> pressed;
        QTRY_VERIFY((pressed += drainKeys()).size() >= 1);

        XTestKeyEvents keys;
        keys.postPaste();
        const xcb_keycode_t v = keycode('v');
        QList<KeyRecord> received;
        // Shift up, Control down, v down and up, Control up, Shift down again.
        QTRY_VERIFY((received += drainKeys()).size() >= 6);
        roundTrip(other_);
        received += drainKeys();
        const auto vPress =
            std::find_if(received.cbegin(), received.cend(),
                         [&](const KeyRecord& k) { return k.press && k.code == v; });
        QVERIFY(vPress != received.cend());
        QCOMPARE(vPress->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT),
                 XCB_MOD_MASK_CONTROL); // Ctrl+V, not Ctrl+Shift+V
        // Shift is down again afterwards, as the user still holds it.
        QVERIFY(received.last().press && received.last().code == shift);
        xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
        QVERIFY(keymap);
        const bool shiftDown = keymap->keys[shift / 8] & (1 << (shift % 8));
        std::free(keymap);
        QVERIFY(shiftDown);

        xcb_test_fake_input(other_, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(other_);
        QTRY_VERIFY((pressed += drainKeys()).size() >= 2);
    }

    void aDroppedKeyIsReportedAndPrinted() {
        drainKeys();
        QWindow window;
        window.resize(50, 50);
        window.create();
        setCardinals(X11Windows::connection(), static_cast<uint32_t>(window.winId()), "_NET_WM_PID",
                     XCB_ATOM_CARDINAL,
                     {static_cast<uint32_t>(QCoreApplication::applicationPid())});
        makeActive(static_cast<uint32_t>(window.winId())); // the palette never closes

        auto output = std::make_shared<corvane::platform::testing::CapturedOutput>();
        XTestKeyEvents keys(output);
        QVERIFY(keys.canPost());
        QList<bool> outcomes;
        keys.postPaste([&](bool delivered) { outcomes.append(delivered); });
        keys.postKeyEvent(keycode('t'), Flag::Command,
                          [&](bool delivered) { outcomes.append(delivered); });
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, (QList<bool>{false, false}), 3000);
        QCOMPARE(output->lines(),
                 (QStringList{QStringLiteral("postPaste() the keyboard focus did not leave Corvane "
                                             "within 500 ms; the keystroke was dropped"),
                              QStringLiteral("postKeyEvent() the keyboard focus did not leave "
                                             "Corvane within 500 ms; the keystroke was dropped")}));
        makeActive(otherWindow_);
        roundTrip(other_);
        QVERIFY(drainKeys().isEmpty());

        // Delivered strokes say so.
        keys.postPaste([&](bool delivered) { outcomes.append(delivered); });
        QTRY_COMPARE(outcomes.size(), 3);
        QVERIFY(outcomes.last());
        QList<KeyRecord> received;
        QTRY_VERIFY((received += drainKeys()).size() >= 4);
    }

    void keysWaitUntilTheFocusHasLeftUs() {
        drainKeys();
        QWindow window;
        window.resize(50, 50);
        window.create();
        setCardinals(X11Windows::connection(), static_cast<uint32_t>(window.winId()), "_NET_WM_PID",
                     XCB_ATOM_CARDINAL,
                     {static_cast<uint32_t>(QCoreApplication::applicationPid())});
        makeActive(static_cast<uint32_t>(window.winId()));

        XTestKeyEvents keys;
        keys.postPaste();
        QList<KeyRecord> early;
        QVERIFY2(!QTest::qWaitFor([&] { return !(early += drainKeys()).isEmpty(); }, 150),
                 "nothing is posted while our window is active");

        makeActive(otherWindow_); // the palette has closed
        QList<KeyRecord> received;
        QTRY_VERIFY((received += drainKeys()).size() >= 4);

        // A key that would only ever reach our own window is dropped.
        makeActive(static_cast<uint32_t>(window.winId()));
        std::optional<bool> delivered;
        keys.postPaste([&](bool posted) { delivered = posted; });
        QTRY_VERIFY_WITH_TIMEOUT(delivered.has_value(), 5000); // not a fixed wait: slow under load
        QCOMPARE(*delivered, false);
        makeActive(otherWindow_);
        roundTrip(other_);
        QVERIFY(drainKeys().isEmpty());
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, WorkspaceX11Test>(
        argc, argv, {.privateSessionBus = false, .windowManager = false});
}

#include "tst_workspace_x11.moc"

#include "XTestKeyEvents.h"

#include "../CurrentEvent.h"
#include "../Queues.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace corvane::platform::linux_impl {
namespace {

// X keysyms (X11/keysymdef.h).
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kAltL = 0xffe9;
constexpr std::uint32_t kSuperL = 0xffeb;
constexpr std::uint32_t kLowerV = 0x0076;

constexpr int kCheckIntervalMs = 10;
constexpr qint64 kMaxWaitMs = 500;

/// Whether the keyboard focus is still ours: a focused window of this process,
/// or an active window owned by this process.
bool focusIsOurs() {
    if (QGuiApplication::focusWindow())
        return true;
    const auto active = X11Windows::activeWindow();
    return active && active->processIdentifier == QCoreApplication::applicationPid();
}

struct SymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

xcb_keycode_t keycodeFor(xcb_key_symbols_t* symbols, std::uint32_t keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void fake(xcb_connection_t* connection, std::uint8_t type, xcb_keycode_t code) {
    if (code != 0)
        xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

/// Presses the modifiers, presses and releases the key, releases the modifiers.
void post(std::uint32_t keyCode, std::uint64_t flags) {
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection)
        return;
    const std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols(
        xcb_key_symbols_alloc(connection));
    if (!symbols)
        return;
    const xcb_keycode_t key =
        keyCode != 0 ? static_cast<xcb_keycode_t>(keyCode) : keycodeFor(symbols.get(), kLowerV);
    if (key == 0)
        return;
    QList<xcb_keycode_t> modifiers;
    for (std::uint32_t keysym : XTestKeyEvents::modifierKeysyms(flags)) {
        if (const xcb_keycode_t code = keycodeFor(symbols.get(), keysym))
            modifiers.append(code);
    }
    for (xcb_keycode_t code : std::as_const(modifiers))
        fake(connection, XCB_KEY_PRESS, code);
    fake(connection, XCB_KEY_PRESS, key);
    fake(connection, XCB_KEY_RELEASE, key);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        fake(connection, XCB_KEY_RELEASE, *it);
    xcb_flush(connection);
}

} // namespace

QList<std::uint32_t> XTestKeyEvents::modifierKeysyms(std::uint64_t flags) {
    QList<std::uint32_t> keysyms;
    if (flags & EventFlags::Command)
        keysyms.append(kControlL);
    if (flags & EventFlags::Control)
        keysyms.append(kSuperL);
    if (flags & EventFlags::Option)
        keysyms.append(kAltL);
    if (flags & EventFlags::Shift)
        keysyms.append(kShiftL);
    return keysyms;
}

void XTestKeyEvents::postKeyEvent(std::uint32_t keyCode, std::uint64_t flags) {
    if (keyCode == 0 || keyCode > 255)
        return; // no such X key
    enqueue({keyCode, flags});
}

void XTestKeyEvents::postPaste() {
    enqueue({0, EventFlags::Command});
}

void XTestKeyEvents::enqueue(Pending stroke) {
    assertMainThread("KeyEvents");
    pending_.append(stroke);
    if (!waiting_) {
        waiting_ = true;
        waitStarted_.start();
        deliverWhenFocusReturned();
    }
}

void XTestKeyEvents::deliverWhenFocusReturned() {
    // The wait is measured by the clock, not by counting checks: on a busy
    // machine the checks come late, and keys must not arrive long after the
    // palette closed.
    if (waitStarted_.elapsed() > kMaxWaitMs) {
        pending_.clear(); // the focus never came back: these keys would reach the palette
        waiting_ = false;
        return;
    }
    if (focusIsOurs()) {
        const std::weak_ptr<bool> alive = alive_;
        runOnMainAfter(kCheckIntervalMs / 1000.0, [this, alive] {
            if (alive.lock())
                deliverWhenFocusReturned();
        });
        return;
    }
    const QList<Pending> strokes = std::exchange(pending_, {});
    waiting_ = false;
    for (const Pending& stroke : strokes)
        post(stroke.keyCode, stroke.flags);
}

} // namespace corvane::platform::linux_impl

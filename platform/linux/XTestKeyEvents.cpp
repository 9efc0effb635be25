#include "XTestKeyEvents.h"

#include "../CurrentEvent.h"
#include "../OutputSink.h"
#include "../Queues.h"
#include "X11InputFocus.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <optional>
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

/// The modifier keys that are down now (pressed by the user, or by anyone
/// through XTest). Keys of the Lock and Mod2 rows (Caps Lock, Num Lock) are
/// left out: pressing them again would toggle their lock.
QList<xcb_keycode_t> heldModifierKeys(xcb_connection_t* connection) {
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    QList<xcb_keycode_t> held;
    if (!keymap || !mapping)
        return held;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        if (modifier == XCB_MAP_INDEX_LOCK || modifier == XCB_MAP_INDEX_2)
            continue;
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            const bool down = code != 0 && (keymap->keys[code / 8] & (1 << (code % 8)));
            if (down && !held.contains(code))
                held.append(code);
        }
    }
    return held;
}

/// A keystroke's X key and the modifier keys to hold for it.
struct StrokeKeys {
    xcb_keycode_t key = 0;
    QList<xcb_keycode_t> modifiers;
};

/// The keys of a stroke (`keyCode` 0: the V key); none when the key has no code.
std::optional<StrokeKeys> strokeKeys(xcb_connection_t* connection, std::uint32_t keyCode,
                                     std::uint64_t flags) {
    const std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols(
        xcb_key_symbols_alloc(connection));
    if (!symbols)
        return std::nullopt;
    StrokeKeys keys;
    keys.key =
        keyCode != 0 ? static_cast<xcb_keycode_t>(keyCode) : keycodeFor(symbols.get(), kLowerV);
    if (keys.key == 0)
        return std::nullopt;
    for (std::uint32_t keysym : XTestKeyEvents::modifierKeysyms(flags)) {
        if (const xcb_keycode_t code = keycodeFor(symbols.get(), keysym))
            keys.modifiers.append(code);
    }
    return keys;
}

/// Releases the modifiers the user holds, presses the stroke's modifiers,
/// presses and releases the key, releases the stroke's modifiers and presses
/// the held ones again. Nothing is flushed yet.
void fakeStroke(xcb_connection_t* connection, const StrokeKeys& keys) {
    const QList<xcb_keycode_t> held = heldModifierKeys(connection);
    for (xcb_keycode_t code : held)
        fake(connection, XCB_KEY_RELEASE, code);
    for (xcb_keycode_t code : keys.modifiers)
        fake(connection, XCB_KEY_PRESS, code);
    fake(connection, XCB_KEY_PRESS, keys.key);
    fake(connection, XCB_KEY_RELEASE, keys.key);
    for (auto it = keys.modifiers.crbegin(); it != keys.modifiers.crend(); ++it)
        fake(connection, XCB_KEY_RELEASE, *it);
    for (xcb_keycode_t code : held)
        fake(connection, XCB_KEY_PRESS, code);
}

/// Posts one stroke wherever the focus is. False when nothing could be posted.
bool post(std::uint32_t keyCode, std::uint64_t flags) {
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection)
        return false;
    const std::optional<StrokeKeys> keys = strokeKeys(connection, keyCode, flags);
    if (!keys)
        return false;
    fakeStroke(connection, *keys);
    xcb_flush(connection);
    return true;
}

/// Holds the X server for this connection alone while it lives: no other
/// client (the window manager, the user's click through it) can move the
/// focus in the meantime. Kept to a few round trips.
class ServerGrab {
public:
    explicit ServerGrab(xcb_connection_t* connection)
        : connection_(connection) {
        xcb_grab_server(connection_);
    }
    ~ServerGrab() {
        xcb_ungrab_server(connection_);
        xcb_flush(connection_);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    xcb_connection_t* connection_;
};

/// Posts one stroke into `window` only: under a server grab, the stroke is
/// faked only when `window` holds the input focus. False when it does not, or
/// nothing could be posted.
bool postInto(xcb_connection_t* connection, std::uint32_t window, const StrokeKeys& keys) {
    const ServerGrab grab(connection);
    if (!holdsInputFocus(connection, window))
        return false;
    fakeStroke(connection, keys);
    return true;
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

XTestKeyEvents::XTestKeyEvents(std::shared_ptr<OutputSink> output)
    : output_(std::move(output)) {}

bool XTestKeyEvents::canPost() const {
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection)
        return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    return xtest && xtest->present;
}

void XTestKeyEvents::postKeyEvent(std::uint32_t keyCode, std::uint64_t flags, Delivery delivered) {
    if (keyCode == 0 || keyCode > 255) { // no such X key
        if (delivered)
            runOnMain([delivered] { delivered(false); });
        return;
    }
    enqueue({keyCode, flags, std::move(delivered)});
}

void XTestKeyEvents::postPaste(Delivery delivered) {
    enqueue({0, EventFlags::Command, std::move(delivered)});
}

void XTestKeyEvents::typeKeysInto(std::uint32_t window, const QList<std::uint32_t>& keyCodes,
                                  std::uint64_t flags, TypedKeys typed) {
    assertMainThread("KeyEvents");
    qsizetype count = 0;
    xcb_connection_t* connection = X11Windows::connection();
    // The modifiers are the same for every key: looked up once.
    std::optional<StrokeKeys> keys;
    if (connection && window != 0 && !keyCodes.isEmpty())
        keys = strokeKeys(connection, keyCodes.first(), flags);
    if (keys) {
        for (std::uint32_t keyCode : keyCodes) {
            if (keyCode == 0 || keyCode > 255) // no such X key
                break;
            keys->key = xcb_keycode_t(keyCode);
            if (!postInto(connection, window, *keys))
                break;
            ++count;
        }
    }
    if (typed)
        typed(count);
}

std::optional<QList<std::uint32_t>> XTestKeyEvents::keysHeldDown() const {
    assertMainThread("KeyEvents");
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection)
        return std::nullopt;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    if (!keymap)
        return std::nullopt;
    QList<std::uint32_t> held;
    for (std::uint32_t code = 8; code < 256; ++code) {
        if (keymap->keys[code / 8] & (1 << (code % 8)))
            held.append(code);
    }
    return held;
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
        // The focus never came back: these keys would reach the palette.
        const QList<Pending> dropped = std::exchange(pending_, {});
        waiting_ = false;
        for (const Pending& stroke : dropped) {
            if (output_)
                output_->printLine(
                    QStringLiteral("%1 the keyboard focus did not leave Corvane within %2 ms; "
                                   "the keystroke was dropped")
                        .arg(stroke.keyCode == 0 ? QStringLiteral("postPaste()")
                                                 : QStringLiteral("postKeyEvent()"))
                        .arg(kMaxWaitMs));
            if (stroke.delivered)
                stroke.delivered(false);
        }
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
    for (const Pending& stroke : strokes) {
        const bool posted = post(stroke.keyCode, stroke.flags);
        if (stroke.delivered)
            stroke.delivered(posted);
    }
}

} // namespace corvane::platform::linux_impl

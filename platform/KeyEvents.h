#pragma once

#include <QList>
#include <cstdint>
#include <functional>
#include <optional>

namespace corvane::platform {

/// Synthesised keystrokes for the application behind the command bar.
///
/// Keys are delivered once the command bar has given the keyboard focus back,
/// so that they reach the other application and never the palette itself; a
/// key that cannot be delivered (no focus change within a short wait, no
/// window system) is dropped, and its `Delivery` is told so.
class KeyEvents {
public:
    /// Told, on the main thread, whether a keystroke was posted (true) or
    /// dropped (false).
    using Delivery = std::function<void(bool delivered)>;

    virtual ~KeyEvents() = default;

    /// Whether keystrokes can be synthesised at all (a window system that
    /// takes them). Needs no accessibility service.
    virtual bool canPost() const = 0;

    /// Posts one press and release of the key with the window-system code
    /// `keyCode` (as in `CurrentEvent::keyCode`) while the modifiers of `flags`
    /// (`EventFlags` bits: Command = Ctrl, Control = Meta, Option = Alt, Shift)
    /// are held. Other bits are ignored.
    virtual void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags,
                              Delivery delivered = {}) = 0;

    /// Posts the paste keystroke, Command-V (Ctrl+V here).
    virtual void postPaste(Delivery delivered = {}) = 0;

    /// Told, on the main thread, how many keys of a sequence were typed.
    using TypedKeys = std::function<void(qsizetype typed)>;

    /// Types `keyCodes` in order, each one press and release while the
    /// modifiers of `flags` are held (as `postKeyEvent`), into the top-level
    /// window `window` (the window system's id) and nowhere else: right before
    /// each key it checks that `window` holds the keyboard's input focus, with
    /// nothing able to move the focus between that check and the key, and it
    /// stops at the first key the window does not hold the focus for. So a key
    /// never reaches another window. It does not wait for the command bar to
    /// give the focus back; the keys are typed at once. `typed` is told how
    /// many keys were typed: all of them, fewer when the focus left the window
    /// on the way, none without a window system.
    virtual void typeKeysInto(std::uint32_t window, const QList<std::uint32_t>& keyCodes,
                              std::uint64_t flags, TypedKeys typed = {}) = 0;

    /// The keys of the keyboard held down now (window-system key codes, in no
    /// particular order): a key held that was not before shows the user typing.
    /// Keys typed by `typeKeysInto` are pressed and released at once and never
    /// show here. None when the window system cannot tell. Main thread.
    virtual std::optional<QList<std::uint32_t>> keysHeldDown() const { return std::nullopt; }
};

} // namespace corvane::platform

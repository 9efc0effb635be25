#pragma once

#include <cstdint>

namespace corvane::platform {

/// Synthesised keystrokes for the application behind the command bar.
///
/// Keys are delivered once the command bar has given the keyboard focus back,
/// so that they reach the other application and never the palette itself; a
/// key that cannot be delivered (no focus change within a short wait, no
/// window system) is dropped.
class KeyEvents {
public:
    virtual ~KeyEvents() = default;

    /// Posts one press and release of the key with the window-system code
    /// `keyCode` (as in `CurrentEvent::keyCode`) while the modifiers of `flags`
    /// (`EventFlags` bits: Command = Ctrl, Control = Meta, Option = Alt, Shift)
    /// are held. Other bits are ignored.
    virtual void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags) = 0;

    /// Posts the paste keystroke, Command-V (Ctrl+V here).
    virtual void postPaste() = 0;
};

} // namespace corvane::platform

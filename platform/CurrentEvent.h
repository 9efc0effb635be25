#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace corvane::platform {

/// Modifier bits of a key or mouse event, with the values the command bar's
/// key rules are written in. Qt's convention for Apple keys maps them onto a
/// PC keyboard: Command = Ctrl, Control = Meta (Super), Option = Alt.
namespace EventFlags {
inline constexpr std::uint64_t CapsLock = 0x10000;
inline constexpr std::uint64_t Shift = 0x20000;
inline constexpr std::uint64_t Control = 0x40000;  ///< the Meta (Super) key
inline constexpr std::uint64_t Option = 0x80000;   ///< the Alt key
inline constexpr std::uint64_t Command = 0x100000; ///< the Ctrl key
inline constexpr std::uint64_t NumericPad = 0x200000;
inline constexpr std::uint64_t Help = 0x400000;
inline constexpr std::uint64_t Function = 0x800000; ///< function keys, arrows, navigation keys
/// The device-independent part of a flags value (the low 16 bits are dropped).
inline constexpr std::uint64_t DeviceIndependentMask = 0xFFFF0000;
} // namespace EventFlags

/// The input event the application is handling now (the latest key or mouse
/// event it received).
struct CurrentEvent {
    enum class Kind { KeyDown, KeyUp, MouseDown, MouseUp, Other };

    Kind kind = Kind::Other;
    /// `EventFlags` bits held during the event.
    std::uint64_t modifierFlags = 0;
    /// The characters the key gives with no modifier applied except Shift;
    /// empty for mouse events. Return is "\r", Backspace U+007F.
    QString charactersIgnoringModifiers;
    /// The key's hardware code in the window system (an X keycode on Linux);
    /// 0 for mouse events. Posting it again reaches the same physical key.
    std::uint32_t keyCode = 0;

    bool isKeyEvent() const { return kind == Kind::KeyDown || kind == Kind::KeyUp; }
};

/// Tells which input event is being handled, for code that behaves differently
/// when a row was run with Command-Return or a key should pass to another app.
class CurrentEventSource {
public:
    virtual ~CurrentEventSource() = default;
    /// The latest key or mouse event delivered to the application; none before
    /// the first one. Main thread only.
    virtual std::optional<CurrentEvent> currentEvent() const = 0;
};

} // namespace corvane::platform

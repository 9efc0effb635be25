#pragma once

#include "platform/KeyEvents.h"

#include <cstdint>
#include <functional>

namespace corvane {

/// Whether the process can synthesise keystrokes for other applications
/// (`KeyEvents::canPost`). On Linux this is XTest, which needs no
/// accessibility service, so the accessibility switch plays no part.
bool keyPostingIsAvailable();
class AppShell;

/// Posts one press and release of the key `keyCode` (the window system's code,
/// as in `CurrentEvent::keyCode`) with the modifiers of `flags` held, to the
/// application that has the keyboard focus. `delivered` (when given) is told
/// whether it was posted or dropped.
void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags,
                  platform::KeyEvents::Delivery delivered = {});

/// Only the caps-lock, shift, control, option, command and function bits of
/// `modifierFlags` (0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x800000);
/// the device-dependent low bits, numeric pad and help are dropped.
std::uint64_t cgEventFlags(std::uint64_t modifierFlags);

/// `modifierFlags` without the lock bits (Caps Lock; Num Lock has no bit of
/// its own): the flags that decide what a key means to the command bar.
std::uint64_t withoutLocks(std::uint64_t modifierFlags);

/// Decides whether the key event being handled by the command bar belongs to
/// the application behind the bar and, when it does, schedules it to be posted
/// there on a later turn of the main queue (once the bar has given the focus
/// back) and gives true. Keys stay with the command bar (false) when no
/// keystroke can be posted, there is no current key event, no modifier is held, the
/// function key is combined with another modifier (arrows), the key is Return,
/// Command goes with a reserved key, Shift-Command with "z" (the field's redo),
/// or Control with one of the bar's own editing keys. Caps Lock changes none
/// of this. Command-comma (also the full-width comma) opens the settings
/// window and gives false. Main thread only.
///
/// `isTrusted` is asked whether keystrokes can be posted
/// (`keyPostingIsAvailable` unless a test gives another); `shell` opens the
/// settings window.
bool forwardKeyEventToFrontmostApp(AppShell& shell,
                                   const std::function<bool()>& isTrusted = keyPostingIsAvailable);

} // namespace corvane

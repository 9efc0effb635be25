#pragma once

#include "../KeyEvents.h"

#include <QElapsedTimer>
#include <QList>
#include <cstdint>
#include <memory>

namespace corvane::platform::linux_impl {

/// Synthesised keystrokes through the XTest extension on Qt's X connection.
///
/// A keystroke waits on the main thread until this process no longer owns the
/// active window and has no focused window (the command bar has closed and the
/// window manager has given the focus back), checking every 10 ms for at most
/// 500 ms by the clock; a keystroke that would still reach our own window, or
/// whose wait ran out, is dropped.
/// Keystrokes keep their order. Main thread only.
class XTestKeyEvents final : public KeyEvents {
public:
    void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags) override;
    void postPaste() override;

    /// The X modifier keysyms held for `flags` (Control_L for Command, Super_L
    /// for Control, Alt_L for Option, Shift_L for Shift), in press order.
    static QList<std::uint32_t> modifierKeysyms(std::uint64_t flags);

private:
    struct Pending {
        std::uint32_t keyCode = 0; ///< 0: the V key, looked up when posted
        std::uint64_t flags = 0;
    };

    void enqueue(Pending stroke);
    void deliverWhenFocusReturned();

    QList<Pending> pending_;
    bool waiting_ = false;
    QElapsedTimer waitStarted_; ///< when the pending keys began to wait
    /// Checks scheduled on the event loop hold this weakly, so a check that
    /// fires after the service has gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane::platform::linux_impl

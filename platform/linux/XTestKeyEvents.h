#pragma once

#include "../KeyEvents.h"

#include <QElapsedTimer>
#include <QList>
#include <cstdint>
#include <memory>

namespace corvane::platform {
class OutputSink;
}

namespace corvane::platform::linux_impl {

/// Synthesised keystrokes through the XTest extension on Qt's X connection.
///
/// A keystroke waits on the main thread until this process no longer owns the
/// active window and has no focused window (the command bar has closed and the
/// window manager has given the focus back), checking every 10 ms for at most
/// 500 ms by the clock; a keystroke that would still reach our own window, or
/// whose wait ran out, is dropped, with one printed line. Modifier keys the
/// user still holds (the Shift of Shift-Command-Return) are released for the
/// synthetic keystroke and pressed again after it, since XTest adds to the
/// keyboard's real state. Keystrokes keep their order. Main thread only.
///
/// Keys typed into a window (`typeKeysInto`) do not wait: each is faked while
/// the X server is held for this connection alone, and only once the window
/// is seen to hold the input focus under that hold, so no focus change can
/// come between the check and the key.
class XTestKeyEvents final : public KeyEvents {
public:
    /// `output` receives the line about a dropped keystroke (none: not printed).
    explicit XTestKeyEvents(std::shared_ptr<OutputSink> output = {});

    bool canPost() const override;
    void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags, Delivery delivered = {}) override;
    void postPaste(Delivery delivered = {}) override;
    void typeKeysInto(std::uint32_t window, const QList<std::uint32_t>& keyCodes,
                      std::uint64_t flags, TypedKeys typed = {}) override;
    /// From the X server's keymap.
    std::optional<QList<std::uint32_t>> keysHeldDown() const override;

    /// The X modifier keysyms held for `flags` (Control_L for Command, Super_L
    /// for Control, Alt_L for Option, Shift_L for Shift), in press order.
    static QList<std::uint32_t> modifierKeysyms(std::uint64_t flags);

private:
    struct Pending {
        std::uint32_t keyCode = 0; ///< 0: the V key, looked up when posted
        std::uint64_t flags = 0;
        Delivery delivered;
    };

    void enqueue(Pending stroke);
    void deliverWhenFocusReturned();

    std::shared_ptr<OutputSink> output_;
    QList<Pending> pending_;
    bool waiting_ = false;
    QElapsedTimer waitStarted_; ///< when the pending keys began to wait
    /// Checks scheduled on the event loop hold this weakly, so a check that
    /// fires after the service has gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane::platform::linux_impl

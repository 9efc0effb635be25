#pragma once

#include "../WindowFocus.h"

#include <cstdint>

namespace corvane::platform::linux_impl {

/// The focus hand-back on an X11 desktop: remembers the EWMH active window
/// (`_NET_ACTIVE_WINDOW`) when it belongs to another process, and asks the
/// window manager to activate it again. Without an X connection it does nothing.
class X11WindowFocus final : public WindowFocus {
public:
    void rememberActiveWindow() override;
    void restoreRememberedWindow() override;
    std::optional<QPoint> rememberedWindowCenter() const override;

    /// Whether a compositing manager runs on the default screen (the owner of
    /// the `_NET_WM_CM_S<n>` selection), so translucent windows are drawn as such.
    static bool hasCompositingManager();

private:
    std::uint32_t remembered_ = 0;
    std::optional<QPoint> center_;
};

} // namespace corvane::platform::linux_impl

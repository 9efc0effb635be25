#pragma once

#include <QPoint>
#include <optional>

namespace corvane::platform {

/// Remembers which window has the keyboard focus before the command bar takes
/// it, and gives the focus back to that window when the bar closes.
class WindowFocus {
public:
    virtual ~WindowFocus() = default;
    /// Remembers the window that is active now (none when ours is active).
    virtual void rememberActiveWindow() = 0;
    /// Activates the remembered window, if it still exists, and forgets it.
    virtual void restoreRememberedWindow() = 0;
    /// The centre of the remembered window on the desktop, to show the bar on
    /// its screen; none when no window is remembered.
    virtual std::optional<QPoint> rememberedWindowCenter() const = 0;
};

} // namespace corvane::platform

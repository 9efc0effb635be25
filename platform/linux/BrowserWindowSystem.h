#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace corvane::platform::linux_impl {

/// What the session-file pages need from the window system: a browser's
/// windows with their titles and places, raising a window, and key codes for
/// keysyms.
class BrowserWindowSystem {
public:
    /// How the window manager shows a window.
    enum class ShowState { Normal, Minimized, Maximized, Fullscreen };

    /// A desktop window of a browser.
    struct Window {
        std::uint32_t id = 0;
        QString title; ///< _NET_WM_NAME (else WM_NAME)
        QRect bounds;  ///< the window's own area on the screen, without the frame
        QRect frame;   ///< with the window manager's frame around it
        ShowState state = ShowState::Normal;

        bool operator==(const Window&) const = default;
    };

    virtual ~BrowserWindowSystem() = default;

    /// The browser's front window: the active window when it belongs to the
    /// browser, else the browser's topmost window (the command bar itself may
    /// be active). None when the browser has no window. Any thread.
    virtual std::optional<Window> frontWindowOf(const QString& bundleIdentifier) const = 0;

    /// Every window of the browser the window manager manages, the front one
    /// included, in no particular order. Any thread.
    virtual QList<Window> windowsOf(const QString& bundleIdentifier) const = 0;

    /// Asks the window manager to activate `window`, then calls `then` on the
    /// main thread: with true once the window is active and holds the
    /// keyboard's input focus (keys typed now reach it), with false when it
    /// did not within a short wait. Main thread.
    virtual void raise(std::uint32_t window, std::function<void(bool focused)> then) = 0;

    /// The key code that types `keysym`; 0 when no key does.
    virtual std::uint32_t keyCodeFor(std::uint32_t keysym) const = 0;

    /// The window that holds the keyboard's input focus now.
    struct ActiveWindow {
        std::uint32_t id = 0;    ///< 0 while no window is active
        bool ownProgram = false; ///< one of this program's own windows

        bool operator==(const ActiveWindow&) const = default;
    };
    /// The active window (id 0 while none is); none when the window system
    /// cannot tell. Main thread.
    virtual std::optional<ActiveWindow> activeWindow() const { return std::nullopt; }
};

} // namespace corvane::platform::linux_impl

#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace corvane::platform::linux_impl {

/// What the window system says about one top-level window.
struct X11WindowFacts {
    std::uint32_t window = 0;
    qint64 processIdentifier = 0; ///< _NET_WM_PID; 0 when the window does not say
    QString wmInstance;           ///< first part of WM_CLASS ("google-chrome")
    QString wmClass;              ///< second part of WM_CLASS ("Google-chrome")
    QString gtkApplicationId;     ///< _GTK_APPLICATION_ID, when set
    QString kdeDesktopFile;       ///< _KDE_NET_WM_DESKTOP_FILE, when set
};

/// Where a top-level window is on the screen and how it is shown.
struct X11WindowPlacement {
    std::int32_t x = 0; ///< the window's own area, in root coordinates
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    /// _NET_FRAME_EXTENTS: the window manager's frame around that area.
    std::int32_t frameLeft = 0;
    std::int32_t frameRight = 0;
    std::int32_t frameTop = 0;
    std::int32_t frameBottom = 0;
    bool maximized = false;  ///< _NET_WM_STATE holds both maximized states
    bool fullscreen = false; ///< _NET_WM_STATE_FULLSCREEN
    bool hidden = false;     ///< _NET_WM_STATE_HIDDEN (minimized)
};

/// Reads the desktop's windows through EWMH on Qt's own X connection. Without
/// an X connection (another Qt platform, no display) every query gives nothing.
class X11Windows final {
public:
    /// Qt's connection to the X server; null when the application runs on
    /// another platform or no QGuiApplication exists.
    static xcb_connection_t* connection();

    /// The window the window manager reports as active (_NET_ACTIVE_WINDOW).
    static std::optional<X11WindowFacts> activeWindow();

    /// The managed windows (_NET_CLIENT_LIST), in the list's order.
    static QList<X11WindowFacts> clientWindows();

    /// The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING).
    static QList<X11WindowFacts> stackedClientWindows();

    /// The window's title: _NET_WM_NAME, else WM_NAME; empty when it has none.
    static QString title(std::uint32_t window);

    /// The window's place and show state; none when the window is gone.
    static std::optional<X11WindowPlacement> placement(std::uint32_t window);

    /// Asks the window manager to activate `window` (a _NET_ACTIVE_WINDOW
    /// request, as a pager sends it).
    static void requestActivation(std::uint32_t window);
};

} // namespace corvane::platform::linux_impl

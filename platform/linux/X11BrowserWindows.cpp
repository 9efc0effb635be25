#include "X11BrowserWindows.h"

#include "../Queues.h"
#include "LinuxWorkspace.h"
#include "X11InputFocus.h"
#include "X11Windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace corvane::platform::linux_impl {
namespace {

constexpr int kCheckIntervalMs = 10;
/// How long a raised window may take to become active and take the focus;
/// measured by the clock, as checks come late on a busy machine.
constexpr qint64 kMaxWaitMs = 2000;

bool isActive(std::uint32_t window) {
    const std::optional<X11WindowFacts> active = X11Windows::activeWindow();
    return active && active->window == window;
}

/// Calls `then` with true once `window` is active and holds the input focus,
/// checking every 10 ms, or with false once the wait has run out.
void whenFocused(std::uint32_t window, std::shared_ptr<QElapsedTimer> waited,
                 std::function<void(bool)> then) {
    if (isActive(window) && holdsInputFocus(X11Windows::connection(), window)) {
        then(true);
        return;
    }
    if (waited->elapsed() > kMaxWaitMs) {
        then(false);
        return;
    }
    runOnMainAfter(kCheckIntervalMs / 1000.0,
                   [window, waited = std::move(waited), then = std::move(then)]() mutable {
                       whenFocused(window, std::move(waited), std::move(then));
                   });
}

/// The browser window `facts` names with its title and place; none when the
/// window is gone.
std::optional<BrowserWindowSystem::Window> describe(const X11WindowFacts& facts) {
    const std::optional<X11WindowPlacement> placed = X11Windows::placement(facts.window);
    if (!placed)
        return std::nullopt;
    BrowserWindowSystem::Window window;
    window.id = facts.window;
    window.title = X11Windows::title(facts.window);
    window.bounds = QRect(placed->x, placed->y, placed->width, placed->height);
    window.frame = window.bounds.adjusted(-placed->frameLeft, -placed->frameTop, placed->frameRight,
                                          placed->frameBottom);
    using State = BrowserWindowSystem::ShowState;
    window.state = placed->hidden       ? State::Minimized
                   : placed->fullscreen ? State::Fullscreen
                   : placed->maximized  ? State::Maximized
                                        : State::Normal;
    return window;
}

} // namespace

X11BrowserWindows::X11BrowserWindows(std::shared_ptr<const LinuxWorkspace> workspace)
    : workspace_(std::move(workspace)) {}

std::optional<BrowserWindowSystem::Window>
X11BrowserWindows::frontWindowOf(const QString& bundleIdentifier) const {
    const auto belongs = [&](const X11WindowFacts& facts) {
        return workspace_->applicationOf(facts).bundleIdentifier == bundleIdentifier;
    };
    std::optional<X11WindowFacts> front = X11Windows::activeWindow();
    if (!front || !belongs(*front)) {
        front.reset();
        const QList<X11WindowFacts> stacked = X11Windows::stackedClientWindows();
        for (auto it = stacked.crbegin(); it != stacked.crend(); ++it) {
            if (belongs(*it)) {
                front = *it;
                break;
            }
        }
    }
    if (!front)
        return std::nullopt;
    return describe(*front);
}

QList<BrowserWindowSystem::Window>
X11BrowserWindows::windowsOf(const QString& bundleIdentifier) const {
    QList<Window> windows;
    for (const X11WindowFacts& facts : X11Windows::clientWindows()) {
        if (workspace_->applicationOf(facts).bundleIdentifier != bundleIdentifier)
            continue;
        if (std::optional<Window> window = describe(facts))
            windows.append(std::move(*window));
    }
    return windows;
}

void X11BrowserWindows::raise(std::uint32_t window, std::function<void(bool focused)> then) {
    assertMainThread("BrowserWindowSystem::raise");
    X11Windows::requestActivation(window);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    whenFocused(window, std::move(waited), std::move(then));
}

std::uint32_t X11BrowserWindows::keyCodeFor(std::uint32_t keysym) const {
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection)
        return 0;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return 0;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const std::uint32_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

std::optional<BrowserWindowSystem::ActiveWindow> X11BrowserWindows::activeWindow() const {
    if (!X11Windows::connection())
        return std::nullopt;
    const std::optional<X11WindowFacts> active = X11Windows::activeWindow();
    if (!active || active->window == 0)
        return ActiveWindow{}; // none: the focus may be on its way to another window
    // This program's own windows (the palette, a notice) carry its pid.
    return ActiveWindow{active->window,
                        active->processIdentifier == QCoreApplication::applicationPid()};
}

} // namespace corvane::platform::linux_impl

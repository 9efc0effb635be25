#include "X11BrowserWindows.h"

#include "../Queues.h"
#include "LinuxWorkspace.h"
#include "X11InputFocus.h"
#include "X11Windows.h"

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
    return Window{front->window, X11Windows::title(front->window)};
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

} // namespace corvane::platform::linux_impl

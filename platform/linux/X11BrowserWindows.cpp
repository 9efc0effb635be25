#include "X11BrowserWindows.h"

#include "../Queues.h"
#include "LinuxWorkspace.h"
#include "X11Windows.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace corvane::platform::linux_impl {
namespace {

constexpr int kCheckIntervalMs = 10;
constexpr int kMaxChecks = 50;

bool isActive(std::uint32_t window) {
    const std::optional<X11WindowFacts> active = X11Windows::activeWindow();
    return active && active->window == window;
}

/// Calls `then` once `window` is active, checking every 10 ms, or when the
/// checks run out.
void whenActive(std::uint32_t window, int checksLeft, std::function<void()> then) {
    if (checksLeft <= 0 || isActive(window)) {
        then();
        return;
    }
    runOnMainAfter(kCheckIntervalMs / 1000.0, [window, checksLeft, then = std::move(then)] {
        whenActive(window, checksLeft - 1, then);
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

void X11BrowserWindows::raise(std::uint32_t window, std::function<void()> then) {
    assertMainThread("BrowserWindowSystem::raise");
    X11Windows::requestActivation(window);
    whenActive(window, kMaxChecks, std::move(then));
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

#pragma once

#include "BrowserWindowSystem.h"

#include <memory>

namespace corvane::platform::linux_impl {

class LinuxWorkspace;

/// `BrowserWindowSystem` through EWMH on Qt's X connection; a window belongs
/// to a browser when `LinuxWorkspace::applicationOf` gives its bundle
/// identifier. Without an X connection there is no window and nothing raises.
class X11BrowserWindows final : public BrowserWindowSystem {
public:
    explicit X11BrowserWindows(std::shared_ptr<const LinuxWorkspace> workspace);

    std::optional<Window> frontWindowOf(const QString& bundleIdentifier) const override;
    QList<Window> windowsOf(const QString& bundleIdentifier) const override;
    void raise(std::uint32_t window, std::function<void(bool focused)> then) override;
    std::uint32_t keyCodeFor(std::uint32_t keysym) const override;
    std::optional<ActiveWindow> activeWindow() const override;

private:
    std::shared_ptr<const LinuxWorkspace> workspace_;
};

} // namespace corvane::platform::linux_impl

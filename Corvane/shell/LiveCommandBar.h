#pragma once

#include "shell/AppDelegate.h"

#include <memory>

namespace corvane {

class AppContext;
namespace platform {
class WindowFocus;
}

/// The command bar of the running program: the controller over the real
/// list sources (command stores, settings, history with its in-memory rows,
/// kept bookmarks, the fuzzy search, the shell's update state), the run
/// dispatcher with the usage history, and the panel on the desktop.
class LiveCommandBar final : public CommandBarParts {
public:
    /// `focus` gives the focus back to the window the bar opened over;
    /// `translucent` draws the panel's rounded shape (a compositing manager runs).
    LiveCommandBar(AppContext& context, AppShell& shell, platform::WindowFocus& focus,
                   bool translucent);
    ~LiveCommandBar() override;
    CommandBarWindowController& controller() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace corvane

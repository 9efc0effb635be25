#pragma once

#include "menureader/AppCommand.h"
#include "platform/Workspace.h"

#include <QList>
#include <optional>

namespace corvane {

/// The frontmost application's menu items, read at every show, and the press
/// of one of them after the bar has closed.
class MenuItemSource {
public:
    virtual ~MenuItemSource() = default;
    /// The menu items of `app` in menu order (disabled items left out,
    /// alternates kept); none when they cannot be read.
    virtual std::optional<QList<menuloom::AppCommand>>
    menuItems(const platform::RunningApplication& app) = 0;
    /// Presses `item`; the outcome is not reported.
    virtual void press(const menuloom::AppCommand& item) = 0;
};

/// The menu items through the menu-bar reader (`menuloom::Menuloom`) and the
/// accessibility service; every request the reader makes has its own timeout.
class MenuloomMenuItems final : public MenuItemSource {
public:
    std::optional<QList<menuloom::AppCommand>>
    menuItems(const platform::RunningApplication& app) override;
    void press(const menuloom::AppCommand& item) override;
};

} // namespace corvane

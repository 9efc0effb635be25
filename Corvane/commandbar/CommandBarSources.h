#pragma once

#include "browser/Browser.h"
#include "menureader/AppCommand.h"
#include "model/BrowserTab.h"
#include "model/Command.h"
#include "model/TabCommand.h"
#include "platform/Workspace.h"

#include <QList>
#include <QString>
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

/// What one rebuild of the list reads from the bar.
struct CommandListInput {
    /// The search field's text as typed.
    QString text;
    bool isSearchingForTabs = false;
    bool isAcceptingInput = false;
    std::optional<Command> acceptingInputCommand;
    std::optional<Browser> activeBrowser;
    std::optional<platform::RunningApplication> frontmostApp;
    std::optional<BrowserTab> currentPage;
    QList<TabCommand> currentTabCommands;
    QList<Command> menuItems;
};

/// One rebuilt list.
struct CommandListOutput {
    QList<Command> rows;
    /// The list shows the fallback search engines; none: leave the flag as it is.
    std::optional<bool> isUsingFallbackSearchEngine;
    /// Scroll the table so that row 0 is visible.
    bool scrollToTop = true;
};

/// Builds the result list from the bar's state.
class CommandListSource {
public:
    virtual ~CommandListSource() = default;
    virtual CommandListOutput build(const CommandListInput& input) = 0;
};

/// The command bar row of a frontmost application's menu item.
Command menuItemRow(const menuloom::AppCommand& item);

} // namespace corvane

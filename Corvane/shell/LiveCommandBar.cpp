/*
 * Builds and owns the live command bar from the program's context and shell. One Parts object
 * creates the list sources, the list builder, the usage history, the dispatcher, the window
 * controller, the cell icons and the panel. Each part takes references or pointers to parts made
 * before it. The panel sits on the controller, and the controller on the scheduler, builder, menus
 * and dispatcher. Only the controller is handed out.
 */
#include "shell/LiveCommandBar.h"

#include "base/SymbolImages.h"
#include "browser/BookmarkLists.h"
#include "browser/HistoryRowCache.h"
#include "commandbar/CommandBarPanel.h"
#include "commandbar/CommandBarWindowController.h"
#include "commandbar/CommandCellIcons.h"
#include "commandbar/CommandListBuilder.h"
#include "commandbar/LiveCommandListSources.h"
#include "menureader/AccessibilityHelper.h"
#include "platform/BrowserPages.h"
#include "platform/Services.h"
#include "run/CommandDispatcher.h"
#include "run/KeyForwarding.h"
#include "run/UsageHistory.h"
#include "shell/AppContext.h"

#include <QCoreApplication>

namespace corvane {

namespace {

/// The "Install Update" row follows the shell's updater state.
class ShellUpdateState final : public UpdateState {
public:
    explicit ShellUpdateState(AppShell& shell)
        : shell_(shell) {}
    // None when the shell reports no update; otherwise the shell's new version text.
    std::optional<QString> availableUpdate() const override {
        if (!shell_.isUpdateAvailable())
            return std::nullopt;
        return shell_.newVersion();
    }

private:
    AppShell& shell_;
};

/// The dispatcher's actions: the program's own, with the notices of the
/// context (which the shell sets after the command bar is made).
CommandDispatcher::Actions dispatcherActions(AppContext& context) {
    // Starts from the dispatcher's default actions, with keyPostingIsAvailable given as the test
    // for key posting.
    CommandDispatcher::Actions actions =
        CommandDispatcher::defaultActions(context.historyRefreshes(), keyPostingIsAvailable);
    // The context is captured by reference and its notices are looked up at each call rather than
    // now, so notices set later by the shell are used; the context must outlive the dispatcher.
    actions.notices = [&context](const blinkpost::NotificationConfiguration& notice) {
        blinkpost::showNotification(context.notices(), notice);
    };
    return actions;
}

} // namespace

struct LiveCommandBar::Parts {
    // Members are initialised in their declaration order below, not in the order written here;
    // builder, usage and dispatcher take scheduler, stores, settings, search and the rest by
    // address, so those must stay declared before them.
    Parts(AppContext& context, AppShell& shell, platform::WindowFocus& focus, bool translucent)
        : stores(context.searchCommands(), context.scriptCommands())
        , historyCaches(context.historyConnections())
        , history(context.historyConnections(), &historyCaches)
        , bookmarks(context.bookmarks())
        , update(shell)
        , builder(CommandListSources{&stores, &settings, &history, &bookmarks, &search, &update,
                                     context.services().clock.get(), &context.lastRunDates()})
        , usage(scheduler, context.services().clock, context.lastRunDates())
        , dispatcher(usage, *context.services().browserPages, shell, dispatcherActions(context)) {
        // Controller, icons and panel are made in the body, once every member they refer to
        // (menus, builder, dispatcher, scheduler) exists.
        const platform::Services& services = context.services();
        CommandBarWindowController::Dependencies deps{
            .scheduler = scheduler,
            .workspace = *services.workspace,
            .currentEvents = *services.currentEvents,
            .pages = *services.browserPages,
            .menus = menus,
            .list = builder,
            .dispatcher = dispatcher,
            .searchCommands = context.searchCommands(),
            .scriptCommands = context.scriptCommands(),
            .lastRun = context.lastRunDates(),
            .focus = &focus,
            .ownProcessIdentifier = QCoreApplication::applicationPid(),
            .showSettingsWindow = [&shell] { shell.showSettingsWindow(); },
            .reloadBookmarks = [&context] { context.bookmarks().reloadBookmarks(); },
            // Key posting needs only the window system, never the accessibility switch.
            .forwardKeyEvent = [&shell] { return forwardKeyEventToFrontmostApp(shell); },
        };
        controller = std::make_unique<CommandBarWindowController>(std::move(deps));
        cellIcons = std::make_unique<LiveCommandCellIcons>(context.favicons(), *services.workspace);
        // The panel is given the controller and the icon source, so both are made before it.
        panel = std::make_unique<CommandBarPanel>(
            *controller, *services.currentEvents, &focus, translucent,
            CommandBarPanel::CellImages{context.symbols(), cellIcons.get()});
    }

    // The panel goes first, then the controller; the other members then follow in reverse
    // declaration order, so the controller is gone before cellIcons, the dispatcher, the builder
    // and the scheduler it refers to.
    ~Parts() {
        panel.reset();
        controller.reset();
    }

    // Declared first, so it is built before, and destroyed after, every member that is given it.
    MainLoopScheduler scheduler;
    StoreCommandsSource stores;
    UserDefaultsListSettings settings;
    HistoryRowCaches historyCaches;
    DatabaseHistorySource history;
    KeptBookmarkSource bookmarks;
    FuzzyLinkSearchSource search;
    ShellUpdateState update;
    CommandListBuilder builder;
    UsageHistory usage;
    MenuloomMenuItems menus;
    CommandDispatcher dispatcher;
    std::unique_ptr<CommandBarWindowController> controller;
    std::unique_ptr<LiveCommandCellIcons> cellIcons;
    std::unique_ptr<CommandBarPanel> panel;
};

LiveCommandBar::LiveCommandBar(AppContext& context, AppShell& shell, platform::WindowFocus& focus,
                               bool translucent)
    : parts_(std::make_unique<Parts>(context, shell, focus, translucent)) {}

// Defined here, where Parts is a complete type, as the unique_ptr's deleter requires.
LiveCommandBar::~LiveCommandBar() = default;

CommandBarWindowController& LiveCommandBar::controller() {
    // Valid for the bar's whole life: Parts makes the controller in its constructor and resets it
    // only in its destructor.
    return *parts_->controller;
}

} // namespace corvane

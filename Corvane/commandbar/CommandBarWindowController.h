#pragma once

#include "browser/BrowserTabs.h"
#include "commandbar/CommandBarSources.h"
#include "commandbar/CommandListBuilder.h"
#include "commandbar/CommandListModel.h"
#include "commandbar/MouseSelectionDelegate.h"
#include "commandbar/SearchFieldCommand.h"
#include "menureader/AppCommand.h"
#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/Command.h"
#include "model/TabCommand.h"
#include "platform/BrowserPages.h"
#include "platform/CurrentEvent.h"
#include "platform/Workspace.h"
#include "run/CommandDispatcher.h"
#include "run/Scheduler.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

class CommandBarView;
class LastRunDates;
class SearchCommandStore;
class ScriptCommandStore;
namespace platform {
class WindowFocus;
}

/// The command bar's one controller and the owner of all its state: the
/// application the bar was opened over with its browser, current page and
/// menu items, the modes (input, tab search, fallback engines), the pending
/// menu press, the show counter and the result list.
///
/// The bar's road: `showCommandBar` -> typing (`searchTextDidChange`, debounced
/// `reloadCommandList`) and keys (`handleSearchFieldCommand`,
/// `performKeyEquivalent`) -> `runRow` -> the window closes
/// (`windowDidResignKey`) and `resetCommandBar`. Everything runs on the main
/// thread except the current-page fetch, which runs on the user-interactive
/// pool and shares only the stored page, under a lock.
///
/// The window is a `CommandBarView` attached after construction; without one
/// the controller still keeps its state (tests drive it with a fake view).
class CommandBarWindowController final : public QObject,
                                         public MouseSelectionDelegate,
                                         private RunHost {
    Q_OBJECT
public:
    /// What the controller uses; every reference must outlive it.
    struct Dependencies {
        Scheduler& scheduler;
        platform::Workspace& workspace;
        platform::CurrentEventSource& currentEvents;
        platform::BrowserPages& pages;
        MenuItemSource& menus;
        CommandListBuilder& list;
        CommandDispatcher& dispatcher;
        SearchCommandStore& searchCommands;
        ScriptCommandStore& scriptCommands;
        /// Stamps the rows made here (menu items, keyword shortcuts).
        LastRunDates& lastRun;
        /// Gives the focus back to the window the bar opened over; may be null.
        platform::WindowFocus* focus = nullptr;
        /// This process, to tell when the program itself is in front.
        qint64 ownProcessIdentifier = 0;
        /// Opens the settings window.
        std::function<void()> showSettingsWindow;
        /// Re-reads the bookmark lists for the next showing.
        std::function<void()> reloadBookmarks;
        /// Hands the key being handled to the application behind the bar when
        /// it belongs there (`forwardKeyEventToFrontmostApp`); true when it was
        /// scheduled.
        std::function<bool()> forwardKeyEvent;
    };

    /// The deadline of a show for the current page, from the start of the show.
    static constexpr std::chrono::milliseconds pageDeadline{50};
    /// The pause after the last edit before the list is rebuilt.
    static constexpr double searchDebounceSeconds = 0.2;
    /// The most rows in the recently run block of the list.
    static constexpr int lastRunLimit = 50;

    explicit CommandBarWindowController(Dependencies dependencies, QObject* parent = nullptr);
    ~CommandBarWindowController() override;

    /// Attaches the window (null detaches it).
    void setView(CommandBarView* view);
    CommandBarView* view() const { return view_; }

    /// The rows the table shows and the table's selection.
    CommandListModel& model() { return model_; }
    QItemSelectionModel& selectionModel() { return selection_; }

    // --- showing and hiding -------------------------------------------------

    /// How the bar comes up. The user's own acts (hot keys, scripting, the
    /// palette's commands) give it the keyboard; a link from outside does
    /// not: the user may be typing in another window, and the bar's rows run
    /// on Return.
    enum class Showing {
        WithKeyboard,
        /// On screen and asking for attention; the keyboard stays where it
        /// is until the user clicks the panel.
        WithoutKeyboard,
    };

    /// Shows the bar over the frontmost application: bumps the show count,
    /// takes the 50 ms deadline, prepares the application (browser, page
    /// fetch, menu items, tabs in tab search), shows the panel, waits for the
    /// page until the deadline and builds the list.
    void showCommandBar(Showing showing = Showing::WithKeyboard);
    /// Clears one showing's state (after the window has been closed).
    void resetCommandBar() override;
    /// Enters tab-search mode, showing the bar first when it is hidden. With
    /// the keyboard (the user's act, such as the tab-search command typed in
    /// the bar) the field is emptied for the tab query. Without it (a link):
    /// a hidden bar comes up without the keyboard; one the user holds (it has
    /// the keyboard) is left as it is, so a link never changes what the
    /// user's typing does nor clears it; one a link raised earlier lists the
    /// tabs again and asks for attention again.
    void showTabSearch(Showing showing = Showing::WithKeyboard);
    /// Sets the placeholder "Search for tabs…".
    void setTabSearchPlaceholder();
    /// Sets the placeholder of the normal list or of input mode.
    void updateSearchPlaceholder();
    /// Closes the window; a key panel resigns key on the way (see
    /// `windowDidResignKey`) and the keyboard goes back to the window the bar
    /// opened over. A panel that never had the keyboard leaves it where it is.
    void closeWindow() override;
    /// The late-page rebuild for the showing numbered `showCount`.
    void reloadIfTabArrived(int showCount);
    /// Rebuilds the list from the current state and applies it. In tab-search
    /// mode the rows are built (and the tabs searched) off the main thread, a
    /// window may hold many thousands of tabs: they are applied when they
    /// arrive, unless a newer rebuild or a reset came first.
    void reloadCommandList();
    /// Whether tab rows are being built off the main thread for the list.
    bool isBuildingTabRows() const { return tabRowsPending_; }

    // --- typing and keys ----------------------------------------------------

    /// The user changed the field's text (never called for changes made in code).
    void searchTextDidChange();
    /// The command whose keyword the field's text selects, or none.
    std::optional<Command> keywordCommand() const;
    /// A key of the field that stands for `command`; true when handled here,
    /// false when the field performs its usual editing.
    bool handleSearchFieldCommand(SearchFieldCommand command);
    /// Selects exactly `row` and scrolls it into view.
    void selectRow(int row);
    /// The selected row; -1 when none.
    int selectedRow() const;
    /// A key with Command or Control held, or a function key, before the field
    /// sees it: forwards keys that belong to the application behind, runs rows
    /// for Command-Return, Shift-Command-Return and Command-1 to -8. True when
    /// handled (the bar is then closed).
    bool performKeyEquivalent(const platform::CurrentEvent& event);

    // --- running ------------------------------------------------------------

    /// Runs the row at `row`; true when the bar should now close and reset.
    bool runRow(int row) override;
    /// Runs `command` through the dispatcher.
    void runCommand(const Command& command);

    // --- window delegate ----------------------------------------------------

    /// The panel became the key window: shown with the keyboard, or shown
    /// without it and then clicked. From now on losing the keyboard closes it.
    void windowDidBecomeKey();
    /// The panel stopped being the key window: queues a pending menu press,
    /// closes, resets, re-reads bookmarks. Does nothing when the panel was not key.
    void windowDidResignKey();
    /// Presses and clears the pending menu item.
    void runPendingAppCommand();
    /// The settings button.
    void showSettings();
    /// The "showBottomToolbar" setting changed.
    void applyBottomToolbarSetting(bool visible);

    // --- state --------------------------------------------------------------

    bool isVisible() const { return isVisible_; }
    bool isPanelKey() const { return isPanelKey_; }
    int showCount() const { return showCount_; }
    bool showMenuItems() const { return showMenuItems_; }
    void setShowMenuItems(bool value) { showMenuItems_ = value; }
    bool isSearchingForTabs() const { return isSearchingForTabs_; }
    void setSearchingForTabs(bool value) { isSearchingForTabs_ = value; }
    bool isAcceptingInput() const override { return isAcceptingInput_; }
    const std::optional<Command>& acceptingInputCommand() const { return acceptingInputCommand_; }
    bool isUsingFallbackSearchEngine() const override { return isUsingFallbackSearchEngine_; }
    bool isListedWithoutBrowserTab() const { return isListedWithoutBrowserTab_; }
    std::optional<Browser> activeBrowser() const override { return activeBrowser_; }
    const std::optional<platform::RunningApplication>& frontmostApp() const {
        return frontmostApp_;
    }
    const std::optional<QIcon>& frontmostAppIcon() const { return frontmostAppIcon_; }
    const std::optional<QString>& frontmostAppName() const { return frontmostAppName_; }
    const QList<Command>& frontmostMenuloom() const { return frontmostMenuloom_; }
    const QList<TabCommand>& currentTabCommands() const { return currentTabCommands_; }
    /// Where the tab list of tab-search mode stands.
    enum class TabListState {
        Fetching,           ///< asked for; the rows come when it arrives
        Listed,             ///< `currentTabCommands` holds the front window's tabs
        FrontWindowUnknown, ///< the browser cannot tell which window is in front
    };
    TabListState tabListState() const { return tabListState_; }
    /// The line the list shows in place of rows: why the tab list is empty.
    QString listMessage() const;
    const std::optional<menuloom::AppCommand>& appCommand() const { return appCommand_; }
    /// The current page held for the active browser (copied under the lock).
    std::optional<BrowserTab> currentPage() const override;
    /// The placeholder last set.
    const QString& placeholder() const { return placeholder_; }
    /// The field's text (empty without a view).
    QString searchText() const;

private:
    /// The current page together with the showing it belongs to.
    struct HeldPage {
        std::optional<BrowserTab> page;
        int showCount = 0;
    };
    /// The page shared with the background fetch, under its one lock.
    struct PageStore {
        std::mutex lock;
        HeldPage held;
    };

    std::shared_ptr<JoinGroup> prepareFrontmostApp();
    /// The body of the background fetch: stores the page only while the
    /// showing it was asked for is the current one, leaves the group, and
    /// hands a found page to `reloadIfTabArrived` on the main queue.
    static void storeFetchedTab(platform::BrowserPages& pages, Scheduler& scheduler,
                                PageStore& store, std::optional<Browser> browser, JoinGroup& group,
                                int showCount,
                                std::weak_ptr<CommandBarWindowController*> controller);
    /// Asks for the front window's tabs on the user-interactive pool; they
    /// replace `currentTabCommands` and the list is rebuilt when they arrive,
    /// unless a newer request or a reset came first.
    void fetchTabs();
    /// `fetchTabs` without clearing what the list shows meanwhile.
    void requestTabs();
    void tabsArrived(std::uint64_t fetch, BrowserTabList tabs);
    /// The browser wrote its pages down anew: while the list says its front
    /// window is not known, the tabs are asked for again.
    void tabsMayBeKnown();
    /// Builds the tab-search rows on the user-interactive pool.
    void reloadTabRows();
    void tabRowsArrived(std::uint64_t build, CommandListResult rows);
    void updateFrontmostAppInfo();
    void setSearchText(const QString& text);
    void setPlaceholder(const QString& text);
    void applyRows(QList<Command> rows, bool scrollToTop);
    std::optional<platform::RunningApplication> runningDefaultBrowser() const;
    std::optional<QString> defaultBrowserBundleIdentifier() const;

    // RunHost
    QString trimmedInput() const override;
    void enterInputMode(const Command& command) override;
    void leaveInputMode() override;
    void setPendingMenuItem(const menuloom::AppCommand& item) override;

    Dependencies deps_;
    CommandBarView* view_ = nullptr;
    CommandListModel model_;
    QItemSelectionModel selection_{&model_};

    std::optional<platform::RunningApplication> frontmostApp_;
    std::optional<QIcon> frontmostAppIcon_;
    std::optional<QString> frontmostAppName_;
    QList<Command> frontmostMenuloom_;
    bool isVisible_ = false;
    bool isPanelKey_ = false;
    int showCount_ = 0;
    bool isListedWithoutBrowserTab_ = false;
    std::shared_ptr<PendingWork> searchWorkItem_;
    std::optional<Browser> activeBrowser_;
    std::shared_ptr<PageStore> pageStore_ = std::make_shared<PageStore>();
    QList<std::weak_ptr<JoinGroup>> outstandingFetches_;
    bool showMenuItems_ = false;
    bool isUsingFallbackSearchEngine_ = false;
    std::optional<menuloom::AppCommand> appCommand_;
    bool isAcceptingInput_ = false;
    std::optional<Command> acceptingInputCommand_;
    bool isSearchingForTabs_ = false;
    QList<TabCommand> currentTabCommands_;
    TabListState tabListState_ = TabListState::Listed;
    std::uint64_t tabFetches_ = 0; ///< tab-list requests so far; the latest counts
    bool tabsRequested_ = false;   ///< the latest tab-list request is on its way
    bool tabsAskAgain_ = false;    ///< the browser wrote its pages while it was
    /// Kept while the list says the front window is not known: each write of
    /// the browser's pages asks for the tabs again.
    std::unique_ptr<platform::PagesWatch> tabsWatch_;
    /// List rebuilds so far; tab rows built for an earlier one are dropped.
    /// Shared with the builds, which skip their work once it has moved on.
    std::shared_ptr<std::atomic<std::uint64_t>> listBuilds_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    bool tabRowsPending_ = false; ///< tab rows for the latest rebuild are on their way
    /// Return was pressed while they were: it runs the selected row once they
    /// are in.
    bool returnAfterTabRows_ = false;
    QString placeholder_;
    /// Jobs handed to other threads hold this weakly and do nothing once the
    /// controller has gone.
    std::shared_ptr<CommandBarWindowController*> self_;
};

} // namespace corvane

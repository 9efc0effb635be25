/*
 * Runs one showing of the command bar. On show it picks the application in front, or the running
 * default browser when this process is in front, starts a background fetch of that browser's
 * current page, waits up to `pageDeadline` for it and builds the list. Work sent to the
 * interactive pool (the page, tab lists, tab rows, freeing old rows) returns through `runOnMain`
 * and reaches the controller only through a weak pointer to `self_`. Late answers are told apart
 * by counters: `showCount_` for pages, `tabFetches_` for tab lists and the shared atomic
 * `listBuilds_` for tab rows. Losing key status closes the panel, and `resetCommandBar` then
 * clears the showing's state.
 */
#include "commandbar/CommandBarWindowController.h"

#include "base/Localization.h"
#include "browser/BrowserTabs.h"
#include "commandbar/CommandBarView.h"
#include "commandbar/CommandCellIcons.h"
#include "commandbar/MenuItemRows.h"
#include "model/SettingsKeys.h"
#include "platform/Queues.h"
#include "platform/WindowFocus.h"

namespace corvane {

CommandBarWindowController::CommandBarWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
    , showMenuItems_(Settings::showMenuItems().read())
    , self_(std::make_shared<CommandBarWindowController*>(this)) {
    placeholder_ = Corvane::tr("Search for commands…");
}

CommandBarWindowController::~CommandBarWindowController() {
    // Page fetches still running use the pages service and the scheduler;
    // give them a moment to end before those may go away.
    for (const std::weak_ptr<JoinGroup>& weak : outstandingFetches_) {
        // Groups already freed are skipped. Each wait takes its own two-second deadline, so with
        // three live groups the destructor can block for up to six seconds.
        if (const std::shared_ptr<JoinGroup> group = weak.lock())
            group->waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(2));
    }
}

void CommandBarWindowController::setView(CommandBarView* view) {
    view_ = view;
    if (!view_)
        return;
    // The placeholder may have been set before any view was attached, so it is pushed to the new
    // view here.
    view_->setPlaceholder(placeholder_);
    Settings::showBottomToolbar().observe(
        this, [this](bool visible) { applyBottomToolbarSetting(visible); });
}

// --- showing and hiding ------------------------------------------------------

void CommandBarWindowController::showCommandBar(Showing showing) {
    platform::assertMainThread("showCommandBar");
    // The count is raised first so that a page fetch from the previous showing, which compares
    // counts in `storeFetchedTab`, can no longer store its page.
    ++showCount_;
    {
        // A page fetched for an earlier showing must not stand for this one.
        std::lock_guard lock(pageStore_->lock);
        // The new count stamped here is what `storeFetchedTab` compares against before it writes.
        pageStore_->held = HeldPage{std::nullopt, showCount_};
    }
    // The deadline is taken before the application is prepared and the panel shown, so that work
    // counts against the 50 ms. If preparing takes 20 ms, the page is waited for at most 30 ms
    // more.
    const Scheduler::TimePoint deadline = deps_.scheduler.now() + pageDeadline;
    if (deps_.focus)
        deps_.focus->rememberActiveWindow();
    // The group is null when no application could be chosen; then nothing is waited for.
    const std::shared_ptr<JoinGroup> group = prepareFrontmostApp();
    isPanelKey_ = showing == Showing::WithKeyboard;
    if (view_) {
        if (isPanelKey_)
            view_->showAndMakeKey();
        else
            view_->showWithoutKeyboard();
    }
    // Runs after `prepareFrontmostApp`, which set the icon and name shown here.
    updateFrontmostAppInfo();
    // Blocks the main thread until the fetch leaves the group or the deadline passes, whichever
    // comes first.
    if (group)
        deps_.scheduler.wait(*group, deadline);
    {
        std::lock_guard lock(pageStore_->lock);
        // True when a browser is in front but its page missed the deadline. It lets
        // `reloadIfTabArrived` rebuild the list once the page comes in.
        isListedWithoutBrowserTab_ = activeBrowser_.has_value() && !pageStore_->held.page;
    }
    reloadCommandList();
    isVisible_ = true;
}

std::shared_ptr<JoinGroup> CommandBarWindowController::prepareFrontmostApp() {
    const std::optional<QString> defaultBrowser = defaultBrowserBundleIdentifier();
    const std::optional<platform::RunningApplication> front =
        deps_.workspace.frontmostApplication();

    std::optional<platform::RunningApplication> chosen;
    // The process identifier, not the bundle, is compared, so only this running instance counts as
    // the program being in front.
    if (front && front->processIdentifier == deps_.ownProcessIdentifier) {
        // The program itself is in front (its settings window): the running
        // default browser takes its place.
        chosen = runningDefaultBrowser();
        if (!chosen)
            return nullptr;
    } else {
        if (!front)
            return nullptr;
        chosen = front;
    }

    // A missing bundle identifier is read as an empty string.
    activeBrowser_ = fromRawValue<Browser>(chosen->bundleIdentifier.value_or(QString()));
    if (isSearchingForTabs_ && !activeBrowser_) {
        // Tabs come from the running default browser; the bar still shows the
        // application it was opened over.
        if (const std::optional<platform::RunningApplication> browser = runningDefaultBrowser())
            activeBrowser_ = fromRawValue<Browser>(browser->bundleIdentifier.value_or(QString()));
    }
    frontmostApp_ = chosen;

    auto group = std::make_shared<JoinGroup>();
    // Groups whose job has finished or been freed are dropped, so the list does not grow with each
    // showing.
    outstandingFetches_.removeIf([](const std::weak_ptr<JoinGroup>& weak) {
        const std::shared_ptr<JoinGroup> held = weak.lock();
        return !held || held->isLeft();
    });
    outstandingFetches_.append(group);
    // The browser and the count are copied now, so the job never reads members that a later
    // showing or a reset may change.
    const std::optional<Browser> browser = activeBrowser_;
    const int count = showCount_;
    // `pageStore_` is captured as a shared_ptr and outlives the controller if needed. `pages` and
    // `scheduler` are raw pointers into `deps_`, which is why the destructor waits on the group.
    deps_.scheduler.runInteractive([pages = &deps_.pages, scheduler = &deps_.scheduler,
                                    store = pageStore_, group, browser, count,
                                    weak = std::weak_ptr(self_)] {
        storeFetchedTab(*pages, *scheduler, *store, browser, *group, count, weak);
    });

    frontmostAppIcon_ = applicationIcon(chosen->iconName);
    frontmostAppName_ = chosen->localizedName;

    // With no menu items the previous list stays; `resetCommandBar` clears it between showings.
    if (const std::optional<QList<menuloom::AppCommand>> items = deps_.menus.menuItems(*chosen)) {
        frontmostMenuloom_ = menuItemCommands(*items, deps_.lastRun);
    }

    if (isSearchingForTabs_)
        fetchTabs();
    // Returned so `showCommandBar` can wait for the page until the deadline.
    return group;
}

void CommandBarWindowController::fetchTabs() {
    // Tabs of an earlier showing must not stand for this one, nor be chosen.
    currentTabCommands_.clear();
    if (!activeBrowser_) {
        // With no browser the state becomes `Listed` with no tabs, so `listMessage` reports "No
        // open tabs to show."
        ++tabFetches_; // an answer still on its way is dropped
        tabListState_ = TabListState::Listed;
        return;
    }
    tabListState_ = TabListState::Fetching;
    requestTabs();
}

void CommandBarWindowController::requestTabs() {
    // The number is carried by the job, and `tabsArrived` drops any answer whose number is no
    // longer the latest.
    const std::uint64_t fetch = ++tabFetches_;
    tabsRequested_ = true;
    tabsAskAgain_ = false;
    // Reading the browser's session log may take long (a large log is
    // replayed from the start on its first read): never on the main thread.
    auto group = std::make_shared<JoinGroup>();
    outstandingFetches_.append(group);
    deps_.scheduler.runInteractive([pages = &deps_.pages, scheduler = &deps_.scheduler,
                                    browser = *activeBrowser_, group, fetch,
                                    weak = std::weak_ptr(self_)] {
        BrowserTabList tabs = fetchBrowserTabs(browser, *pages);
        // The group is left before the answer is posted, so the destructor's wait ends once the
        // read is done.
        group->leave();
        scheduler->runOnMain([weak, fetch, tabs = std::move(tabs)]() mutable {
            if (const auto alive = weak.lock())
                (*alive)->tabsArrived(fetch, std::move(tabs));
        });
    });
}

void CommandBarWindowController::tabsArrived(std::uint64_t fetch, BrowserTabList tabs) {
    platform::assertMainThread("tabsArrived");
    // `resetCommandBar` clears `isSearchingForTabs_`, so an answer for a reset bar is dropped even
    // when its number still matches.
    if (fetch != tabFetches_ || !isSearchingForTabs_)
        return; // a newer request, or the bar was reset
    tabsRequested_ = false;
    currentTabCommands_ = std::move(tabs.tabs);
    tabListState_ =
        tabs.frontWindowUnknown ? TabListState::FrontWindowUnknown : TabListState::Listed;
    // Only an unknown front window keeps or starts the watch; a known one removes it further down.
    if (tabListState_ == TabListState::FrontWindowUnknown && activeBrowser_) {
        // The browser writes its pages down seconds late: once it does, its
        // window may be known. The list follows each write while it says not.
        if (!tabsWatch_) {
            tabsWatch_ =
                deps_.pages.watchPages(rawValue(*activeBrowser_), [weak = std::weak_ptr(self_)] {
                    if (const auto alive = weak.lock())
                        (*alive)->tabsMayBeKnown();
                });
            // A write between this answer's read and the watch is read by
            // one more request.
            tabsAskAgain_ = tabsAskAgain_ || tabsWatch_ != nullptr;
        }
        // Set either by `tabsMayBeKnown` while this answer was on its way, or just above when the
        // watch was created.
        if (tabsAskAgain_)
            requestTabs();
    } else {
        tabsWatch_.reset();
    }
    // A hidden bar is not rebuilt; its rows are built at the next show.
    if (isVisible_)
        reloadCommandList();
}

void CommandBarWindowController::tabsMayBeKnown() {
    platform::assertMainThread("tabsMayBeKnown");
    if (!isSearchingForTabs_ || !activeBrowser_)
        return;
    if (tabsRequested_) {
        tabsAskAgain_ = true; // asked again once the answer on its way is in
        return;
    }
    if (tabListState_ == TabListState::FrontWindowUnknown)
        requestTabs();
}

QString CommandBarWindowController::listMessage() const {
    if (!isSearchingForTabs_)
        return {};
    switch (tabListState_) {
    case TabListState::Fetching:
        // Nothing is shown while the list is being fetched, so no message flashes before the rows
        // arrive.
        return {};
    case TabListState::FrontWindowUnknown:
        return Corvane::tr("This window's tabs are not known yet. Private windows are not listed.");
    case TabListState::Listed:
        break;
    }
    // An empty string means no message; the rows speak for themselves.
    return currentTabCommands_.isEmpty() ? Corvane::tr("No open tabs to show.") : QString();
}

void CommandBarWindowController::storeFetchedTab(
    platform::BrowserPages& pages, Scheduler& scheduler, PageStore& store,
    std::optional<Browser> browser, JoinGroup& group, int showCount,
    std::weak_ptr<CommandBarWindowController*> controller) {
    const std::optional<BrowserTab> page = browser ? currentTab(*browser, pages) : std::nullopt;
    {
        std::lock_guard lock(store.lock);
        // A slow fetch from an earlier showing finds a different count and stores nothing.
        if (store.held.showCount == showCount)
            store.held.page = page;
    }
    // The group is left only after storing, so when `showCommandBar`'s wait ends the page is
    // already readable under the lock.
    group.leave();
    // Only a found page asks for a rebuild; a missing page leaves the list as it was built.
    if (page) {
        scheduler.runOnMain([controller, showCount] {
            if (const auto alive = controller.lock())
                (*alive)->reloadIfTabArrived(showCount);
        });
    }
}

void CommandBarWindowController::reloadIfTabArrived(int showCount) {
    platform::assertMainThread("reloadIfTabArrived");
    // The late page rebuilds the list only while the user has not started: no text, selection on
    // row 0 or none, no input or tab mode. If they moved to row 3, it is skipped so their
    // selection does not jump.
    if (showCount != showCount_ || !isVisible_ || !isListedWithoutBrowserTab_ ||
        isAcceptingInput_ || isSearchingForTabs_ || !searchText().isEmpty() || selectedRow() > 0)
        return;
    isListedWithoutBrowserTab_ = false;
    reloadCommandList();
}

void CommandBarWindowController::resetCommandBar() {
    platform::assertMainThread("resetCommandBar");
    isSearchingForTabs_ = false;
    tabsWatch_.reset();
    tabsRequested_ = false;
    tabsAskAgain_ = false;
    // Tab-row builds compare against this count and give up when it has moved on.
    ++*listBuilds_; // tab rows still on their way are dropped
    tabRowsPending_ = false;
    returnAfterTabRows_ = false;
    if (view_)
        view_->ensureRowVisible(0);
    frontmostAppIcon_.reset();
    frontmostAppName_.reset();
    activeBrowser_.reset();
    {
        std::lock_guard lock(pageStore_->lock);
        pageStore_->held.page.reset();
    }
    frontmostApp_.reset();
    isAcceptingInput_ = false;
    updateSearchPlaceholder();
    acceptingInputCommand_.reset();
    isUsingFallbackSearchEngine_ = false;
    setPlaceholder(Corvane::tr("Search for commands…"));
    setSearchText(QString());
    frontmostMenuloom_.clear();
    // An empty list clears the selection; the rows it replaces are freed on a worker.
    applyRows({}, false);
    if (view_)
        view_->setListMessage(QString());
    isVisible_ = false;
}

void CommandBarWindowController::showTabSearch(Showing showing) {
    platform::assertMainThread("showTabSearch");
    const bool fromLink = showing == Showing::WithoutKeyboard;
    // The user is typing in the bar: their text and what Return runs stay theirs.
    if (fromLink && isVisible_ && isPanelKey_)
        return;
    const bool wasVisible = isVisible_;
    isSearchingForTabs_ = true;
    // Tab search never shows menu items, and nothing here turns them back on.
    showMenuItems_ = false;
    if (wasVisible) {
        setTabSearchPlaceholder();
        fetchTabs();
        // Only the keyboard path clears the field; a link leaves the text as it is.
        if (!fromLink)
            setSearchText(QString()); // the keyword that asked for the tabs
        reloadCommandList();
        if (fromLink && view_)
            view_->showWithoutKeyboard();
    } else {
        // With `isSearchingForTabs_` already set, `prepareFrontmostApp` fetches the tabs and
        // `reloadCommandList` takes the tab-row path.
        showCommandBar(showing);
        setTabSearchPlaceholder();
    }
}

void CommandBarWindowController::setTabSearchPlaceholder() {
    setPlaceholder(Corvane::tr("Search for tabs") + QChar(0x2026));
}

void CommandBarWindowController::updateSearchPlaceholder() {
    if (isAcceptingInput_ && acceptingInputCommand_)
        setPlaceholder(
            fillFormat(Corvane::tr("Current command: %@"), {acceptingInputCommand_->name}));
    else
        setPlaceholder(Corvane::tr("Search for commands…"));
}

void CommandBarWindowController::closeWindow() {
    platform::assertMainThread("closeWindow");
    // A panel a link showed and the user never clicked did not take the
    // keyboard: it stays with whatever window the user is in now.
    const bool hadKeyboard = isPanelKey_;
    if (isPanelKey_)
        windowDidResignKey(); // closing the key panel makes it resign key
    else if (view_)
        view_->closePanel();
    if (deps_.focus && hadKeyboard)
        deps_.focus->restoreRememberedWindow();
}

void CommandBarWindowController::updateFrontmostAppInfo() {
    if (view_)
        view_->setFrontmostAppInfo(frontmostAppIcon_, frontmostAppName_.value_or(QString()));
}

void CommandBarWindowController::reloadCommandList() {
    platform::assertMainThread("reloadCommandList");
    // This also covers tab rows; `reloadTabRows` stamps its build with the new count.
    ++*listBuilds_; // rows still being built for an earlier rebuild are dropped
    tabRowsPending_ = false;
    if (isSearchingForTabs_) {
        reloadTabRows();
        return;
    }
    CommandListInput input;
    input.searchText = searchText();
    input.isSearchingForTabs = isSearchingForTabs_;
    input.isAcceptingInput = isAcceptingInput_;
    input.acceptingInputCommand = acceptingInputCommand_;
    input.activeBrowser = activeBrowser_;
    input.frontmostBundleIdentifier =
        frontmostApp_ ? frontmostApp_->bundleIdentifier : std::nullopt;
    // A callable, so the builder reads the page under the lock only if and when it needs it.
    input.currentTab = [this] { return currentPage(); };
    input.currentTabCommands = currentTabCommands_;
    input.frontmostMenuloom = frontmostMenuloom_;
    CommandListResult output = deps_.list.build(input);
    // The builder may leave this empty; the previous flag then stays.
    if (output.isUsingFallbackSearchEngine)
        isUsingFallbackSearchEngine_ = *output.isUsingFallbackSearchEngine;
    applyRows(std::move(output.rows), output.scrollToTop);
    if (view_)
        view_->setListMessage(listMessage());
}

void CommandBarWindowController::reloadTabRows() {
    const std::uint64_t build = *listBuilds_;
    tabRowsPending_ = true;
    if (view_)
        view_->setListMessage(listMessage());
    // The tabs and the text are copied into the job, so later typing or a new tab list cannot
    // change rows already being built.
    deps_.scheduler.runInteractive([list = &deps_.list, scheduler = &deps_.scheduler,
                                    builds = listBuilds_, build, tabs = currentTabCommands_,
                                    text = searchText(), weak = std::weak_ptr(self_)] {
        // The check comes before the build, so a build that is already stale does no work.
        if (*builds != build)
            return; // typed on, or reset: a newer rebuild needs other rows
        CommandListResult rows = list->tabList(tabs, text);
        scheduler->runOnMain([weak, build, rows = std::move(rows)]() mutable {
            if (const auto alive = weak.lock())
                (*alive)->tabRowsArrived(build, std::move(rows));
        });
    });
}

void CommandBarWindowController::tabRowsArrived(std::uint64_t build, CommandListResult rows) {
    platform::assertMainThread("tabRowsArrived");
    if (build != *listBuilds_ || !isSearchingForTabs_)
        return;
    tabRowsPending_ = false;
    applyRows(std::move(rows.rows), rows.scrollToTop);
    if (view_)
        view_->setListMessage(listMessage());
    // A Return pressed while rows were pending is replayed once, on the rows it was meant for.
    if (returnAfterTabRows_) {
        returnAfterTabRows_ = false;
        handleSearchFieldCommand(SearchFieldCommand::InsertNewline);
    }
}

void CommandBarWindowController::applyRows(QList<Command> rows, bool scrollToTop) {
    if (scrollToTop && view_)
        view_->ensureRowVisible(0);
    // A list of many thousands of rows (a window's tabs) takes long to free:
    // a worker frees the rows replaced.
    QList<Command> replaced = model_.replaceCommands(std::move(rows));
    // Nothing is posted when the model had no rows.
    if (!replaced.isEmpty())
        deps_.scheduler.runInteractive(
            [replaced = std::move(replaced)]() mutable { replaced = {}; });
    // The table keeps a selection whenever it has rows, so Return always has
    // a row to run.
    if (model_.rowCount() > 0)
        selection_.setCurrentIndex(model_.index(0), QItemSelectionModel::ClearAndSelect);
    else
        selection_.clear();
}

// --- state -------------------------------------------------------------------

std::optional<BrowserTab> CommandBarWindowController::currentPage() const {
    std::lock_guard lock(pageStore_->lock);
    return pageStore_->held.page;
}

QString CommandBarWindowController::searchText() const {
    return view_ ? view_->searchText() : QString();
}

void CommandBarWindowController::setSearchText(const QString& text) {
    if (view_)
        view_->setSearchText(text);
}

void CommandBarWindowController::setPlaceholder(const QString& text) {
    placeholder_ = text;
    if (view_)
        view_->setPlaceholder(text);
}

std::optional<QString> CommandBarWindowController::defaultBrowserBundleIdentifier() const {
    // The default browser is taken to be the application that opens https URLs.
    const std::optional<QString> application =
        deps_.workspace.defaultApplicationForURL(QStringLiteral("https://"));
    if (!application)
        return std::nullopt;
    return deps_.workspace.bundleIdentifierOfApplication(*application);
}

std::optional<platform::RunningApplication>
CommandBarWindowController::runningDefaultBrowser() const {
    const std::optional<QString> identifier = defaultBrowserBundleIdentifier();
    if (!identifier)
        return std::nullopt;
    for (const platform::RunningApplication& application : deps_.workspace.runningApplications()) {
        // The first running application whose identifier matches is returned.
        if (application.bundleIdentifier == identifier)
            return application;
    }
    return std::nullopt;
}

// --- window delegate ---------------------------------------------------------

void CommandBarWindowController::windowDidBecomeKey() {
    platform::assertMainThread("windowDidBecomeKey");
    // A hidden panel becoming key does not count as held by the user.
    if (isVisible_)
        isPanelKey_ = true;
}

void CommandBarWindowController::windowDidResignKey() {
    platform::assertMainThread("windowDidResignKey");
    // Makes a second call do nothing; `closeWindow` counts on this when it calls here directly.
    if (!isPanelKey_)
        return;
    isPanelKey_ = false;
    // The press is posted to the main queue, so it runs after the panel is closed and reset.
    // `resetCommandBar` leaves `appCommand_` alone, so the press survives the reset.
    if (appCommand_) {
        deps_.scheduler.runOnMain([weak = std::weak_ptr(self_)] {
            if (const auto alive = weak.lock())
                (*alive)->runPendingAppCommand();
        });
    }
    if (view_)
        view_->closePanel();
    resetCommandBar();
    if (deps_.reloadBookmarks)
        deps_.reloadBookmarks();
}

void CommandBarWindowController::runPendingAppCommand() {
    platform::assertMainThread("runPendingAppCommand");
    if (appCommand_)
        deps_.menus.press(*appCommand_);
    // Cleared even when nothing was pending, so a later call presses nothing twice.
    appCommand_.reset();
}

void CommandBarWindowController::showSettings() {
    if (deps_.showSettingsWindow)
        deps_.showSettingsWindow();
}

void CommandBarWindowController::applyBottomToolbarSetting(bool visible) {
    if (view_)
        view_->setBottomBarVisible(visible);
}

} // namespace corvane

/*
 * Runs a chosen command bar row. `run` first lets a fallback search engine take the row, then
 * records usage, then switches on the row's type. Work that touches the rest of the program goes
 * through the `Actions` callbacks. Tabs go through `BrowserPages`, updates and app URLs through
 * `AppShell`, and the bar's own state through `RunHost`. Rows that accept input take two runs: the
 * first switches the bar into input mode, and the second, with the typed text, does the work.
 */
#include "run/CommandDispatcher.h"

#include "base/Localization.h"
#include "browser/App.h"
#include "browser/BookmarkLists.h"
#include "browser/BrowserTabs.h"
#include "model/AppURLs.h"
#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/Queues.h"
#include "run/AppShell.h"
#include "run/AppleScriptCommand+Row.h"
#include "run/BuiltInCommand+Page.h"
#include "run/HistoryAction.h"

namespace corvane {

void showTabNotBroughtForwardNotification(platform::TabActivationOutcome outcome,
                                          const blinkpost::Presenter& notices) {
    platform::assertMainThread("showTabNotBroughtForwardNotification");
    using Outcome = platform::TabActivationOutcome;
    blinkpost::NotificationConfiguration notice;
    // Each failed outcome only picks the message; the title and icon are shared and set after the
    // switch.
    switch (outcome) {
    case Outcome::Done:
        // Success returns before any notice is built or shown.
        return;
    case Outcome::BrowserUnavailable:
        notice.message = Corvane::tr("The browser’s tabs cannot be read, or the browser has quit.");
        break;
    case Outcome::NotKnown:
        notice.message = Corvane::tr("Which browser window is in front cannot be told for sure "
                                     "yet. Try again in a moment.");
        break;
    case Outcome::AnotherWindow:
        notice.message = Corvane::tr("Another browser window is in front now.");
        break;
    case Outcome::TabGone:
        notice.message = Corvane::tr("The tab has been closed or moved to another window.");
        break;
    case Outcome::BrowserBehind:
        notice.message = Corvane::tr("The browser has not recorded its latest changes yet, so "
                                     "where the tab is now is not known for sure. Try again in "
                                     "a moment.");
        break;
    case Outcome::Unreachable:
        notice.message = Corvane::tr("No key brings this tab forward (it may be in a collapsed "
                                     "tab group).");
        break;
    case Outcome::FocusLeft:
        notice.message = Corvane::tr("The keyboard focus went to another window before the tab "
                                     "came forward.");
        break;
    case Outcome::UserTyped:
        notice.message = Corvane::tr("Typing stopped the switch to the tab.");
        break;
    case Outcome::NotForward:
        notice.message = Corvane::tr("The browser did not bring the tab forward.");
        break;
    }
    notice.title = Corvane::tr("Failed to Switch Tabs");
    notice.icon = blinkpost::NotificationIcon::error();
    blinkpost::showNotification(notices, notice);
}

// `refreshes` is captured by reference, so it must outlive the returned actions. `isTrusted` is
// copied into each lambda that uses it. `notices` is left at its default presenter.
CommandDispatcher::Actions CommandDispatcher::defaultActions(HistoryRefreshSchedule& refreshes,
                                                             std::function<bool()> isTrusted) {
    Actions actions;
    actions.defaultBrowserBundleIdentifier = [] { return App::defaultBrowserBundleIdentifier(); };
    actions.openURLInBrowser = [](const UrlComponents& url, const std::optional<Browser>& browser) {
        App::openURLInBrowser(url, browser);
    };
    actions.runHistory = [&refreshes, isTrusted](const HistoryCommand& command,
                                                 std::optional<Browser> browser) {
        runHistoryCommand(command, browser, refreshes, isTrusted);
    };
    actions.performLinkAction = [isTrusted](std::optional<Browser> browser, const QString& name,
                                            const QString& url) {
        performLinkAction(browser, name, url, isTrusted);
    };
    actions.bookmarksBrowser = [](std::optional<Browser> active) {
        return bookmarksBrowser(active);
    };
    return actions;
}

// Usage, pages and shell are held by reference and must outlive the dispatcher; the actions are
// moved in.
CommandDispatcher::CommandDispatcher(UsageHistory& usage, platform::BrowserPages& pages,
                                     AppShell& shell, Actions actions)
    : usage_(usage)
    , pages_(pages)
    , shell_(shell)
    , actions_(std::move(actions)) {}

// Both must hold: the bar is listing fallback engines, and the row's source record is a search
// command marked as a fallback. Otherwise `run` carries on normally.
bool CommandDispatcher::runFallbackSearchEngine(const Command& command, RunHost& host) {
    if (!host.isUsingFallbackSearchEngine())
        return false;
    const auto* search = command.representedAs<SearchCommand>();
    if (!search || !search->isFallbackSearchEngine)
        return false;
    runSearchCommand(shell_, *search, host.trimmedInput(), command.description,
                     host.activeBrowser(), actions_.openURLInBrowser);
    return true;
}

void CommandDispatcher::run(const Command& command, RunHost& host) {
    platform::assertMainThread("CommandDispatcher::run");
    if (runFallbackSearchEngine(command, host))
        return;
    // Rows without a usage key run without being recorded.
    if (const std::optional<QString> key = usageKey(command))
        usage_.record(*key);

    switch (command.type) {
    case CommandType::BuiltIn:
        // With no known current page nothing is copied, and no notice is shown from here.
        if (const auto* kind = command.representedAs<BuiltInCommand>()) {
            if (const std::optional<BrowserTab> page = host.currentPage())
                copyPageToPasteboard(page->title, page->url, *kind);
        }
        return;
    case CommandType::Utility:
        // Any utility record leads to an update check; its value is not examined.
        if (command.representedAs<UtilityCommand>())
            shell_.checkForUpdates();
        return;
    case CommandType::MenuItem:
        // Only stored here; pressing the menu item is left to the host once the bar has given
        // focus back.
        if (const auto* item = command.representedAs<menuloom::AppCommand>())
            host.setPendingMenuItem(*item);
        return;
    case CommandType::History:
        // The browser comes from the history visibility setting (see `historyBrowser`) and may be
        // none; the history runner then opens the link without a browser.
        if (const auto* history = command.representedAs<HistoryCommand>())
            actions_.runHistory(*history, historyBrowser(host));
        return;
    case CommandType::Bookmark:
        // Bookmarks open in the browser `bookmarksBrowser` derives from the active one, not
        // necessarily the active browser itself.
        if (const auto* bookmark = command.representedAs<BookmarkCommand>())
            actions_.performLinkAction(actions_.bookmarksBrowser(host.activeBrowser()),
                                       bookmark->name, bookmark->url);
        return;
    case CommandType::Tab:
        if (const auto* tab = command.representedAs<TabCommand>()) {
            // Without an active browser the tab row does nothing and no notice is shown.
            if (const std::optional<Browser> browser = host.activeBrowser()) {
                // The palette closes at once; a tab that does not come forward
                // says why in a notice, seconds later where the log lags.
                activateTab(*tab, *browser, pages_,
                            [notices = actions_.notices](platform::TabActivationOutcome outcome) {
                                showTabNotBroughtForwardNotification(outcome, notices);
                            });
            }
        }
        return;
    case CommandType::Search:
        if (const auto* search = command.representedAs<SearchCommand>())
            runSearch(command, *search, host);
        return;
    case CommandType::AppleScript:
        if (const auto* script = command.representedAs<AppleScriptCommand>())
            runScript(command, *script, host);
        return;
    }
}

// The tabs URL skips input mode even when it accepts input. Any other accepting row run while the
// bar is not accepting input only enters input mode; its second run, with the bar accepting,
// leaves input mode and searches.
void CommandDispatcher::runSearch(const Command& row, const SearchCommand& search, RunHost& host) {
    if (!isTabsURL(search) && search.acceptInput && !host.isAcceptingInput()) {
        host.enterInputMode(row);
        return;
    }
    host.leaveInputMode();
    runSearchCommand(shell_, search, host.trimmedInput(), row.description, host.activeBrowser(),
                     actions_.openURLInBrowser);
}

void CommandDispatcher::runScript(const Command& row, const AppleScriptCommand& script,
                                  RunHost& host) {
    // Same two-step flow as searches, with no exception: an accepting script always waits for
    // input first.
    if (script.acceptInput && !host.isAcceptingInput()) {
        host.enterInputMode(row);
        return;
    }
    host.leaveInputMode();
    runScriptHandler(script, host.trimmedInput(), host.currentPage(), actions_.notices);
}

// Under `Always` the active browser wins; failing that, the default browser's bundle identifier is
// turned into a `Browser` by `fromRawValue`. `OnlyInBrowsers` gives the active browser or none;
// `Never` gives none.
std::optional<Browser> CommandDispatcher::historyBrowser(const RunHost& host) const {
    switch (Settings::historyVisibility().read()) {
    case HistoryVisibility::Always:
        if (const std::optional<Browser> active = host.activeBrowser())
            return active;
        if (const std::optional<QString> identifier = actions_.defaultBrowserBundleIdentifier())
            return fromRawValue<Browser>(*identifier);
        return std::nullopt;
    case HistoryVisibility::OnlyInBrowsers:
        return host.activeBrowser();
    case HistoryVisibility::Never:
        return std::nullopt;
    }
    // Reached only for a setting value outside the three listed cases.
    return std::nullopt;
}

} // namespace corvane

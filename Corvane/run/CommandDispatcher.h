#pragma once

#include "Blinkpost/Blinkpost.h"
#include "menureader/AppCommand.h"
#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/Command.h"
#include "platform/BrowserPages.h"
#include "run/AppShell.h"
#include "run/HistoryAction.h"
#include "run/SearchCommand+Row.h"
#include "run/UsageHistory.h"

#include <QString>
#include <functional>
#include <optional>

namespace corvane {

/// The command bar's state that running a row reads and changes.
class RunHost {
public:
    virtual ~RunHost() = default;
    /// The search field's text without leading and trailing spaces and tabs.
    virtual QString trimmedInput() const = 0;
    /// The current page of the active browser, when known.
    virtual std::optional<BrowserTab> currentPage() const = 0;
    /// The browser the bar was opened over (or that gives the tabs).
    virtual std::optional<Browser> activeBrowser() const = 0;
    /// The bar waits for the input of one command.
    virtual bool isAcceptingInput() const = 0;
    /// The list shows the fallback search engines.
    virtual bool isUsingFallbackSearchEngine() const = 0;
    /// Switches the bar into input mode for `command` (empty field, that row alone).
    virtual void enterInputMode(const Command& command) = 0;
    /// Leaves input mode (the placeholder follows).
    virtual void leaveInputMode() = 0;
    /// Keeps `item` to be pressed once the bar has given the focus back.
    virtual void setPendingMenuItem(const menuloom::AppCommand& item) = 0;
};

/// Shows why a chosen tab did not come forward, as a transient notice through
/// `notices`; nothing for `Done`. Main thread.
void showTabNotBroughtForwardNotification(platform::TabActivationOutcome outcome,
                                          const blinkpost::Presenter& notices);

/// Runs one row of the command bar by its kind, records the run in the usage
/// history, and runs a fallback search engine with the typed text.
class CommandDispatcher final {
public:
    /// The actions of the rest of the program a run may start.
    struct Actions {
        /// The bundle identifier of the default browser, when there is one.
        std::function<std::optional<QString>()> defaultBrowserBundleIdentifier;
        /// Opens a search command's URL.
        OpenURLInBrowser openURLInBrowser;
        /// Runs a history row with a browser (refresh, link action, visited list).
        std::function<void(const HistoryCommand&, std::optional<Browser>)> runHistory;
        /// The link action of history and bookmark rows.
        std::function<void(std::optional<Browser>, const QString& name, const QString& url)>
            performLinkAction;
        /// The browser whose bookmarks are listed in front of `activeBrowser`.
        std::function<std::optional<Browser>(std::optional<Browser> activeBrowser)>
            bookmarksBrowser;
        /// Where a run tells the user what came of it (a script that cannot run).
        blinkpost::Presenter notices;
    };

    /// The program's own actions (`App`, the history and bookmark runners),
    /// with `refreshes` for history snapshots and `isTrusted` for whether the
    /// copied link can be pasted with a posted keystroke (`keyPostingIsAvailable`).
    static Actions defaultActions(HistoryRefreshSchedule& refreshes,
                                  std::function<bool()> isTrusted);

    /// `shell` checks for updates and routes the program's own URLs.
    CommandDispatcher(UsageHistory& usage, platform::BrowserPages& pages, AppShell& shell,
                      Actions actions);

    /// Runs `command`: a fallback engine at once with the typed text (no
    /// record); otherwise records the run under its usage key, then acts by kind.
    /// A missing or mistyped source record does nothing. Main thread only.
    void run(const Command& command, RunHost& host);

    /// Runs `command` as a fallback search engine when the list shows them and
    /// it is one; true when it ran.
    bool runFallbackSearchEngine(const Command& command, RunHost& host);

private:
    void runSearch(const Command& row, const SearchCommand& search, RunHost& host);
    void runScript(const Command& row, const AppleScriptCommand& script, RunHost& host);
    std::optional<Browser> historyBrowser(const RunHost& host) const;

    UsageHistory& usage_;
    platform::BrowserPages& pages_;
    AppShell& shell_;
    Actions actions_;
};

} // namespace corvane

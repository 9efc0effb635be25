#pragma once

#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/TabCommand.h"
#include "platform/BrowserPages.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class Workspace;
} // namespace corvane::platform

namespace corvane {

/// The current page and the open tabs of a browser, as the installed
/// `platform::BrowserPages` reports them (browser scripts where they run, the
/// session file on Linux), with this program's rules applied to the answer:
/// the current page's address loses its tracking parameters and an empty
/// title becomes the address without its scheme; tabs keep their 1-based
/// positions and the browser's own texts. Nothing is shown to the user.

/// The page of a current-page answer: the address loses its tracking
/// parameters (`removingTrackingParameters`); an empty title becomes the
/// address without "http://" or "https://" (case-sensitive), or the whole
/// address for any other scheme.
BrowserTab browserTabFromAnswer(const platform::PageAnswer& answer);

/// The tabs of a tab-list answer: identifier = position, name and address
/// exactly as given, with the answer's window and tab ids.
QList<TabCommand> tabCommandsFromAnswer(const QList<platform::TabAnswer>& answer);

/// The open tabs of a browser's front window, or that the front window
/// cannot be told (nothing is listed then).
struct BrowserTabList {
    QList<TabCommand> tabs;
    bool frontWindowUnknown = false;

    bool operator==(const BrowserTabList&) const = default;
};

/// A script's current-page answer "title--CV--address" split into its two
/// parts; none unless it splits into exactly two at the separator.
std::optional<platform::PageAnswer> splitCurrentTabAnswer(const QString& answer);

/// A script's tab-list answer: one line per tab (split at every line-break
/// character, empty lines included), each "title--CV--address"; the line at
/// 0-based position i is the tab at position i + 1, and a line that does not
/// split into exactly two parts is skipped but keeps its position.
QList<platform::TabAnswer> splitTabListAnswer(const QString& answer);

/// `splitCurrentTabAnswer` then `browserTabFromAnswer`.
std::optional<BrowserTab> parseCurrentTab(const QString& answer);

/// `splitTabListAnswer` then `tabCommandsFromAnswer`.
QList<TabCommand> parseTabList(const QString& answer);

/// The browser's current page; none when it gives none. Any thread.
std::optional<BrowserTab> currentTab(Browser browser, platform::BrowserPages& pages);

/// The open tabs of the browser's front window; empty on any failure. Any
/// thread.
BrowserTabList fetchBrowserTabs(Browser browser, platform::BrowserPages& pages);

/// Brings `tab` of the browser's front window to the front: by its window and
/// tab ids where it has them, else by its `identifier` (its 1-based
/// position); `done`, when given, is told how it ended. Main thread.
void activateTab(const TabCommand& tab, Browser browser, platform::BrowserPages& pages,
                 platform::TabActivationDone done = {});

/// The browsers whose current page the copy commands take, in order: the
/// frontmost application when it is a known browser, then the running default
/// browser when that is one. Main thread.
QList<Browser> currentPageBrowsers(const platform::Workspace& workspace);

/// The current page the copy commands take, or why there is none.
struct CurrentBrowserPage {
    std::optional<BrowserTab> page;
    /// With no page: the name (as the desktop shows it) of the first of the
    /// browsers asked that is in front but whose page cannot be told; empty
    /// when none is, as when no browser runs.
    QString pageNotKnownIn;

    bool operator==(const CurrentBrowserPage&) const = default;
};

/// The current page of the first of `currentPageBrowsers` that gives one,
/// read on the user-interactive pool (a browser's session log may be
/// megabytes): `done` gets it on a later turn of the main thread. Main
/// thread.
void fetchCurrentBrowserTab(const platform::Workspace& workspace,
                            std::shared_ptr<platform::BrowserPages> pages,
                            std::function<void(CurrentBrowserPage)> done);

} // namespace corvane

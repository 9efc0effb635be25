#pragma once

#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/TabCommand.h"

#include <QList>
#include <QString>
#include <optional>

namespace corvane {

/// The current page and the open tabs of a browser, learnt by sending it the
/// scripts of `BrowserScripts.h` through the platform's AppleScript host. A
/// script that gives no text (it failed, or the host cannot run scripts, as on
/// Linux) gives the empty result; a failure's message is printed as one line,
/// "Error message" and the message. Nothing is shown to the user.

/// Runs `source` and gives its text answer; none on failure (see above).
std::optional<QString> runBrowserScript(const QString& source);

/// A current-page answer "title--CV--address" as a page: the address loses its
/// tracking parameters (`removingTrackingParameters`); an empty title becomes
/// the address without "http://" or "https://". None unless the answer splits
/// into exactly two parts at the separator.
std::optional<BrowserTab> parseCurrentTab(const QString& answer);

/// A tab-list answer as tabs: one line per tab (split at every line-break
/// character, empty lines included), each "title--CV--address"; the line at
/// 0-based position i gives the tab with identifier i + 1, and a line that does
/// not split into exactly two parts is skipped but keeps its position. Titles
/// and addresses stay exactly as given.
QList<TabCommand> parseTabList(const QString& answer);

/// The browser's current page; none for a browser without a current-page
/// script or on any failure. Runs synchronously on the calling thread (any).
std::optional<BrowserTab> currentTab(Browser browser);

/// The open tabs of the browser's front window; empty on any failure.
QList<TabCommand> fetchBrowserTabs(Browser browser);

/// The current page of the frontmost application when it is a known browser.
std::optional<BrowserTab> frontmostBrowserTab();

/// `frontmostBrowserTab`, else the current page of the running default browser
/// when that is a known browser.
std::optional<BrowserTab> currentBrowserTab();

} // namespace corvane

#pragma once

#include "browser/Browser.h"
#include "model/HistoryCommand.h"
#include "run/KeyForwarding.h"

#include <QString>
#include <functional>
#include <optional>

namespace corvane {

/// The action of a history or bookmark row. When the row was run with
/// Command-Return (the current event is a key event with Command and the
/// characters "\r"), its address is copied, or with Shift also held the
/// Markdown link "[name](address)"; when keystrokes can be posted the copy is
/// then pasted into the frontmost application with Command-V, and nothing
/// is opened. Otherwise the address (made a URL by `lenientURL`; nothing
/// happens when that fails) opens in `browser` (`App::openURLInBrowser`).
/// Main thread only.
void performLinkAction(std::optional<Browser> browser, const QString& name, const QString& url,
                       const std::function<bool()>& isTrusted = keyPostingIsAvailable);

/// Runs a history row: schedules a refresh of the browser's history snapshot
/// 300 seconds from now (replacing any refresh still pending, for whichever
/// browser), runs `performLinkAction`, and with a browser records the row as
/// visited in "visitedHistory": its id is appended when new, and a list that
/// held 51 or more ids before this run loses its 25 oldest. Main thread only.
void runHistoryCommand(const HistoryCommand& command, std::optional<Browser> browser,
                       const std::function<bool()>& isTrusted = keyPostingIsAvailable);

/// The body of the pending refresh: `refreshHistorySnapshot` for the browser;
/// nothing without one. Main thread only.
void scheduleHistorySnapshotRefresh(std::optional<Browser> browser);

/// The delay between running a history row and refreshing its snapshot: 300 s.
double historySnapshotRefreshDelay();

/// Test hook: replaces the refresh delay (seconds) for the rest of the process.
void setHistorySnapshotRefreshDelayForTesting(double seconds);

} // namespace corvane

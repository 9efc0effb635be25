#pragma once

#include "model/Browser.h"
#include "model/HistoryCommand.h"
#include "run/KeyForwarding.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class HistoryConnections;

/// The action of a history or bookmark row. When the row was run with
/// Command-Return (the current event is a key event with Command and the
/// characters "\r"), its address is copied, or with Shift also held the
/// Markdown link "[name](address)"; when keystrokes can be posted the copy is
/// then pasted into the frontmost application with Command-V, and nothing
/// is opened. Otherwise the address (made a URL by `lenientURL`; nothing
/// happens when that fails) opens in `browser` (`App::openURLInBrowser`).
/// `isTrusted` is asked whether keystrokes can be posted. Main thread only.
void performLinkAction(std::optional<Browser> browser, const QString& name, const QString& url,
                       const std::function<bool()>& isTrusted = keyPostingIsAvailable);

/// Refreshes a browser's history snapshot a while after one of its rows ran.
/// A newer request replaces the one still pending, for whichever browser, and
/// dropping the schedule cancels the pending one. The application context
/// holds one; tests make their own with a short delay. Main thread only.
class HistoryRefreshSchedule final {
public:
    /// The delay between running a history row and refreshing its snapshot.
    static constexpr double kDefaultDelaySeconds = 300.0;

    /// Refreshes the snapshots of `connections`, which must outlive the schedule.
    explicit HistoryRefreshSchedule(HistoryConnections& connections,
                                    double delaySeconds = kDefaultDelaySeconds);

    /// Refreshes `browser`'s snapshot (`refreshHistorySnapshot`) after the
    /// delay, unless another request comes first; nothing without a browser.
    void requestRefresh(std::optional<Browser> browser);

    double delaySeconds() const { return delaySeconds_; }

private:
    HistoryConnections& connections_;
    double delaySeconds_;
    /// The generation of the pending request, shared with the queued timer so
    /// a timer that outlives the schedule does nothing.
    std::shared_ptr<quint64> generation_;
};

/// Runs a history row: asks `refreshes` to refresh the browser's history
/// snapshot later, runs `performLinkAction`, and with a browser records the
/// row as visited in "visitedHistory": its id is appended when new, and a list
/// that held 51 or more ids before this run loses its 25 oldest. Main thread
/// only.
void runHistoryCommand(const HistoryCommand& command, std::optional<Browser> browser,
                       HistoryRefreshSchedule& refreshes,
                       const std::function<bool()>& isTrusted = keyPostingIsAvailable);

} // namespace corvane

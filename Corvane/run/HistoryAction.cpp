/*
 * Carries out the actions of history and bookmark rows. `performLinkAction` either copies (and
 * maybe pastes) the link or opens it. `runHistoryCommand` adds a delayed snapshot refresh through
 * `HistoryRefreshSchedule` and a per-browser visited list kept in settings. The schedule's shared
 * generation counter lets only the latest queued refresh act.
 */
#include "run/HistoryAction.h"

#include "browser/App.h"
#include "browser/HistoryConnections.h"
#include "model/SettingsKeys.h"
#include "model/URLHelpers.h"
#include "platform/CurrentEvent.h"
#include "platform/KeyEvents.h"
#include "platform/Pasteboard.h"
#include "platform/Queues.h"
#include "platform/Services.h"

namespace corvane {
namespace {

namespace Flag = platform::EventFlags;

/// Visited lists are trimmed once they reach this size before a run...
constexpr qsizetype kVisitedTrimThreshold = 51;
/// ...by this many of their oldest ids.
constexpr qsizetype kVisitedTrimCount = 25;

// Keyed by the browser's raw value. Example: a list of 51 ids with a new id grows to 52 and then
// drops its first 25, leaving 27. A repeated id leaves 51, then 26. A browser seen for the first
// time gets a one-id list and is never trimmed on that run.
void recordVisited(Browser browser, qint64 id) {
    const auto& setting = Settings::visitedHistory();
    QMap<QString, QList<qint64>> visited = setting.read();
    const QString key = rawValue(browser);
    const auto entry = visited.find(key);
    if (entry == visited.end()) {
        visited.insert(key, {id});
        setting.write(visited);
        return;
    }
    const qsizetype countBefore = entry->size();
    if (!entry->contains(id)) {
        entry->append(id);
        setting.write(visited);
    }
    if (countBefore >= kVisitedTrimThreshold) {
        entry->remove(0, std::min(kVisitedTrimCount, entry->size()));
        setting.write(visited);
    }
}

} // namespace

void performLinkAction(std::optional<Browser> browser, const QString& name, const QString& url,
                       const std::function<bool()>& isTrusted) {
    platform::assertMainThread("performLinkAction");
    const std::optional<platform::CurrentEvent> event = platform::currentEvents().currentEvent();
    // All four must hold: an event exists, it is a key event, Command is among its flags, and its
    // unmodified characters are exactly a carriage return. Extra modifiers such as Option do not
    // stop the copy.
    if (event && event->isKeyEvent() && (event->modifierFlags & Flag::Command) &&
        event->charactersIgnoringModifiers == QStringLiteral("\r")) {
        const QString text =
            (event->modifierFlags & Flag::Shift)
                ? QLatin1Char('[') + name + QStringLiteral("](") + url + QLatin1Char(')')
                : url;
        platform::Pasteboard& pasteboard = platform::pasteboard();
        pasteboard.clearContents();
        pasteboard.setString(text);
        // Without posting rights the copy stays on the pasteboard, and nothing opens either way.
        if (isTrusted())
            platform::keyEvents().postPaste();
        return;
    }
    // A url `lenientURL` cannot parse is dropped silently.
    if (const std::optional<UrlComponents> link = lenientURL(url))
        App::openURLInBrowser(*link, browser);
}

// The counter starts at 0 and is shared so queued timers can compare against it.
HistoryRefreshSchedule::HistoryRefreshSchedule(HistoryConnections& connections, double delaySeconds)
    : connections_(connections)
    , delaySeconds_(delaySeconds)
    , generation_(std::make_shared<quint64>(0)) {}

void HistoryRefreshSchedule::requestRefresh(std::optional<Browser> browser) {
    platform::assertMainThread("HistoryRefreshSchedule::requestRefresh");
    // A queued refresh runs only while it is still the latest request, which
    // is how a newer run cancels an older one.
    const quint64 generation = ++*generation_;
    std::weak_ptr<quint64> current = generation_;
    // While the generation lives, so do the schedule and its connections.
    HistoryConnections* connections = &connections_;
    // The timer holds only a weak reference, so it neither keeps the counter alive nor touches a
    // destroyed schedule.
    platform::runOnMainAfter(delaySeconds_, [current, generation, browser, connections] {
        const std::shared_ptr<quint64> latest = current.lock();
        // A request without a browser still advances the generation, so it cancels the pending
        // refresh while queuing nothing useful.
        if (latest && *latest == generation && browser)
            connections->refreshHistorySnapshot(*browser);
    });
}

void runHistoryCommand(const HistoryCommand& command, std::optional<Browser> browser,
                       HistoryRefreshSchedule& refreshes, const std::function<bool()>& isTrusted) {
    platform::assertMainThread("runHistoryCommand");
    // The refresh is asked for first, so its delay counts from the run, before the link action.
    refreshes.requestRefresh(browser);

    performLinkAction(browser, command.name, command.url, isTrusted);

    // Rows run with no browser are never recorded as visited.
    if (browser)
        recordVisited(*browser, command.id);
}

} // namespace corvane

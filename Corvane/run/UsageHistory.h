#pragma once

#include "run/Scheduler.h"

#include <QMap>
#include <QString>
#include <memory>

namespace corvane::platform {
class Clock;
}

namespace corvane {

class LastRunDates;

/// The record of when each command last ran, kept in "commandsLastRunDates" as
/// seconds since 2001-01-01 00:00 UTC by usage key. A run is recorded on the
/// serial background worker, which also drops entries older than seven days;
/// the new table then replaces the rows' `LastRunDates` on the main queue.
class UsageHistory final {
public:
    /// Entries older than this many seconds go at the next recorded run.
    static constexpr double retention = 604800.0;

    /// `lastRun` takes the new table after each run; it must outlive the history.
    UsageHistory(Scheduler& scheduler, const platform::Clock& clock, LastRunDates& lastRun);

    /// Records a run of the command with usage key `key` now. Returns at once.
    void record(const QString& key);

    /// The background step: drops every stored entry more than `retention`
    /// seconds older than `now` (one exactly that old stays), then stores `key`
    /// with `now`; gives the stored table as it reads after that write.
    static QMap<QString, double> prune(const QString& key, double now);

private:
    Scheduler& scheduler_;
    const platform::Clock& clock_;
    LastRunDates& lastRun_;
    /// Expires with the history, so a table handed to the main queue after
    /// the history is gone is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane

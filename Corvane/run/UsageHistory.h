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
///
/// A recording job may still wait on the worker when the history is gone (at
/// exit): it owns the clock and a link to the scheduler and to `LastRunDates`
/// that the history cuts when it dies, so the job then stores the run and
/// hands nothing on.
class UsageHistory final {
public:
    /// Entries older than this many seconds go at the next recorded run.
    static constexpr double retention = 604800.0;

    /// `scheduler` and `lastRun` must outlive the history; `clock` is shared
    /// with the jobs still queued.
    UsageHistory(Scheduler& scheduler, std::shared_ptr<const platform::Clock> clock,
                 LastRunDates& lastRun);
    ~UsageHistory();
    UsageHistory(const UsageHistory&) = delete;
    UsageHistory& operator=(const UsageHistory&) = delete;

    /// Records a run of the command with usage key `key` now. Returns at once.
    void record(const QString& key);

    /// The background step: drops every stored entry more than `retention`
    /// seconds older than `now` (one exactly that old stays) and stores `key`
    /// with `now`, in one read and one write of the setting; gives the stored
    /// table as it reads after that write.
    static QMap<QString, double> prune(const QString& key, double now);

private:
    struct Link;

    std::shared_ptr<const platform::Clock> clock_;
    std::shared_ptr<Link> link_;
};

} // namespace corvane

#include "run/UsageHistory.h"

#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/Queues.h"

#include <mutex>

namespace corvane {

/// What a queued job reaches through its history: both cleared, under the
/// lock, when the history dies.
struct UsageHistory::Link {
    std::mutex lock;
    Scheduler* scheduler = nullptr;
    LastRunDates* lastRun = nullptr; // read and cleared on the main thread only
};

UsageHistory::UsageHistory(Scheduler& scheduler, std::shared_ptr<const platform::Clock> clock,
                           LastRunDates& lastRun)
    : clock_(std::move(clock))
    , link_(std::make_shared<Link>()) {
    link_->scheduler = &scheduler;
    link_->lastRun = &lastRun;
}

UsageHistory::~UsageHistory() {
    std::lock_guard guard(link_->lock);
    link_->scheduler = nullptr;
    link_->lastRun = nullptr;
}

void UsageHistory::record(const QString& key) {
    Scheduler* scheduler = link_->scheduler;
    scheduler->runInBackground([clock = clock_, link = link_, key] {
        // The time is taken on the worker, when the record is written.
        QMap<QString, double> dates = prune(key, clock->secondsSinceReferenceDate());
        std::lock_guard guard(link->lock);
        if (!link->scheduler)
            return; // the history is gone: the run is stored, nobody shows it
        link->scheduler->runOnMain([link, dates = std::move(dates)]() mutable {
            platform::assertMainThread("UsageHistory::record");
            if (link->lastRun)
                link->lastRun->replace(std::move(dates));
        });
    });
}

QMap<QString, double> UsageHistory::prune(const QString& key, double now) {
    const auto& setting = Settings::commandsLastRunDates();
    QMap<QString, double> stored = setting.read();
    for (auto entry = stored.begin(); entry != stored.end();) {
        if (now - entry.value() > retention)
            entry = stored.erase(entry);
        else
            ++entry;
    }
    stored.insert(key, now);
    setting.write(stored);
    return setting.read();
}

} // namespace corvane

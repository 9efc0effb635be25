#include "run/UsageHistory.h"

#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/Queues.h"

namespace corvane {

UsageHistory::UsageHistory(Scheduler& scheduler, const platform::Clock& clock,
                           LastRunDates& lastRun)
    : scheduler_(scheduler)
    , clock_(clock)
    , lastRun_(lastRun) {}

void UsageHistory::record(const QString& key) {
    const std::weak_ptr<bool> alive = alive_;
    scheduler_.runInBackground([this, key, alive] {
        // The time is taken on the worker, when the record is written.
        QMap<QString, double> dates = prune(key, clock_.secondsSinceReferenceDate());
        scheduler_.runOnMain([this, alive, dates = std::move(dates)]() mutable {
            platform::assertMainThread("UsageHistory::record");
            if (alive.lock())
                lastRun_.replace(std::move(dates));
        });
    });
}

QMap<QString, double> UsageHistory::prune(const QString& key, double now) {
    const auto& setting = Settings::commandsLastRunDates();
    const QMap<QString, double> atStart = setting.read();
    for (auto entry = atStart.cbegin(); entry != atStart.cend(); ++entry) {
        // Each removal reads the stored table afresh, so another writer's
        // entries made meanwhile are kept.
        QMap<QString, double> stored = setting.read();
        if (stored.contains(entry.key()) && now - entry.value() > retention) {
            stored.remove(entry.key());
            setting.write(stored);
        }
    }
    QMap<QString, double> stored = setting.read();
    stored.insert(key, now);
    setting.write(stored);
    return setting.read();
}

} // namespace corvane

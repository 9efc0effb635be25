// Recording a run after a week away: every stored entry is older than the
// retention and goes, on the real property-list preferences file.
//
//   build/release/bench/bench_usage_history

#include "model/SettingsKeys.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/testing/TestEnvironment.h"
#include "run/UsageHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

/// The earlier record, kept to compare: each old entry is dropped on its own,
/// reading the table afresh and writing the preferences once per entry.
QMap<QString, double> pruneEntryByEntry(const QString& key, double now) {
    const auto& setting = Settings::commandsLastRunDates();
    const QMap<QString, double> atStart = setting.read();
    for (auto entry = atStart.cbegin(); entry != atStart.cend(); ++entry) {
        QMap<QString, double> stored = setting.read();
        if (stored.contains(entry.key()) && now - entry.value() > UsageHistory::retention) {
            stored.remove(entry.key());
            setting.write(stored);
        }
    }
    QMap<QString, double> stored = setting.read();
    stored.insert(key, now);
    setting.write(stored);
    return setting.read();
}

template <auto prune> void BM_RecordAfterAWeekAway(benchmark::State& state) {
    platform::testing::TestEnvironment env;
    env.userDefaults = std::make_shared<platform::UserDefaults>(
        std::make_unique<platform::linux_impl::PlistDefaultsStorage>(
            QDir(env.home()).filePath(QStringLiteral("defaults.plist")), env.output));
    env.reinstall();
    const double now = env.clock->secondsSinceReferenceDate();
    QMap<QString, double> old;
    for (int i = 0; i < int(state.range(0)); ++i)
        old.insert(QStringLiteral("menu:Command %1").arg(i), now - 8 * 86400.0 - i);

    for (auto _ : state) {
        state.PauseTiming();
        Settings::commandsLastRunDates().write(old);
        state.ResumeTiming();
        benchmark::DoNotOptimize(prune(QStringLiteral("menu:New Tab"), now));
    }
}
BENCHMARK(BM_RecordAfterAWeekAway<&UsageHistory::prune>)
    ->Name("RecordAfterAWeekAway/OnePass")
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_RecordAfterAWeekAway<&pruneEntryByEntry>)
    ->Name("RecordAfterAWeekAway/EntryByEntry")
    ->Arg(250)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

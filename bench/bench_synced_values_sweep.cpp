// How long the sweep of expired removals takes on the synced-values file's
// stamps: a table of N removals dated past the thirty days, beside as many
// stamps of values, swept once. The sweep runs on the store's worker before
// a save, and quit waits for that worker.
//
//   build/release/bench/bench_synced_values_sweep

#include "platform/linux/SyncedValueStamps.h"

#include <QJsonObject>
#include <benchmark/benchmark.h>

using corvane::platform::linux_impl::ValueStamp;
using corvane::platform::linux_impl::withoutExpiredRemovals;

namespace {

constexpr qint64 kNow = 1'800'000'000;

QJsonObject stampsWith(int expired) {
    QJsonObject stamps;
    const QString writer = QStringLiteral("a1b2c3d4e5f6");
    for (int i = 0; i < expired; ++i) {
        stamps.insert(QStringLiteral("removed.%1").arg(i),
                      ValueStamp{quint64(i) + 1, writer, QString(), kNow - 40 * 86400}.text());
        stamps.insert(
            QStringLiteral("value.%1").arg(i),
            ValueStamp{quint64(i) + 1, writer, QStringLiteral("0123456789abcdef"), 0}.text());
    }
    return stamps;
}

void BM_SweepExpiredRemovals(benchmark::State& state) {
    const QJsonObject stamps = stampsWith(int(state.range(0)));
    for (auto _ : state) {
        const QJsonObject kept = withoutExpiredRemovals(stamps, kNow);
        if (kept.size() != stamps.size() / 2)
            state.SkipWithError("the sweep kept the wrong stamps");
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_SweepExpiredRemovals)
    ->Arg(25'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

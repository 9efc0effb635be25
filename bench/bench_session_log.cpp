// Replaying a Chromium-like session log whose commands come in the costly
// orders: navigation entries added from the highest index down, and entries
// pruned from the front one at a time. Both replay in time near linear in the
// log's length (four times the entries should take about four times as long).
// The logs of 16,000 entries are kept as fuzz reproducers
// (fuzz/reproducers/chromium_session/).
//
//   build/release/bench/bench_session_log

#include "fixtures/SessionFileWriter.h"
#include "platform/linux/ChromiumSession.h"

#include <benchmark/benchmark.h>

using corvane::fixtures::SessionFileWriter;
using namespace corvane::platform::linux_impl;

namespace {

/// One tab whose `count` entries are added from the last index down.
QByteArray descendingEntries(int count) {
    SessionFileWriter log;
    log.setTabWindow(1, 1).setTabIndex(1, 0);
    for (int index = count - 1; index >= 0; --index)
        log.navigation(1, index, QStringLiteral("https://e.example/%1").arg(index), {});
    return log.bytes();
}

/// One tab of `count` entries, then all but one pruned from the front, one
/// entry per command.
QByteArray pruneFromFront(int count) {
    SessionFileWriter log;
    log.setTabWindow(1, 1).setTabIndex(1, 0);
    for (int index = 0; index < count; ++index)
        log.navigation(1, index, QStringLiteral("https://e.example/%1").arg(index), {});
    log.selectEntry(1, count - 1);
    for (int n = 0; n < count - 1; ++n)
        log.pruneFromFront(1, 1);
    return log.bytes();
}

void replay(benchmark::State& state, const QByteArray& log) {
    for (auto _ : state) {
        ChromiumSession session = replayChromiumSession(log);
        benchmark::DoNotOptimize(session);
    }
    state.counters["bytes"] = double(log.size());
}

void BM_DescendingEntries(benchmark::State& state) {
    replay(state, descendingEntries(int(state.range(0))));
}
BENCHMARK(BM_DescendingEntries)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_PruneFromFront(benchmark::State& state) {
    replay(state, pruneFromFront(int(state.range(0))));
}
BENCHMARK(BM_PruneFromFront)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

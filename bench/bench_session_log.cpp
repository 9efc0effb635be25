// Replaying a Chromium-like session log whose commands come in the costly
// orders: navigation entries added from the highest index down, entries
// pruned from the front one at a time, and entries added in the order that
// made a tree with predictable priorities one long chain. All replay in time
// near linear in the log's length (four times the entries should take about
// four times as long). The logs of 16,000 entries, and the chain-making log
// of 26,000 (about 1 MB), are kept as fuzz reproducers
// (fuzz/reproducers/chromium_session/); the program writes the last one again
// when asked:
//
//   build/release/bench/bench_session_log
//   build/release/bench/bench_session_log --write-priority-chain 26000 <file>

#include "fixtures/PriorityChain.h"
#include "fixtures/SessionFileWriter.h"
#include "platform/linux/ChromiumSession.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

/// One tab whose `count` entries are added in the hostile order of
/// `formerPriorityChain`.
QByteArray priorityChain(int count) {
    const QList<std::int32_t> indexes = corvane::testing::formerPriorityChain(count);
    SessionFileWriter log;
    log.setTabWindow(1, 1).setTabIndex(1, 0);
    for (int index : indexes)
        log.navigation(1, index, QStringLiteral("u"), {});
    log.selectEntry(1, count - 1);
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

void BM_PriorityChain(benchmark::State& state) {
    replay(state, priorityChain(int(state.range(0))));
}
BENCHMARK(BM_PriorityChain)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // `--write-priority-chain <entries> <file>` writes that log instead of measuring.
    if (argc == 4 && std::strcmp(argv[1], "--write-priority-chain") == 0) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        const QByteArray log = priorityChain(std::atoi(argv[2]));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

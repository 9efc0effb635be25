// How long the main thread is held by a command list on the real
// file-backed store, with a list of about 1 MB and one at the length bound
// (8 MiB):
// - per save: one edit, alone and while another program (a second process,
//   the tests' outside writer) adds keys of its own to the file every few
//   milliseconds by careful atomic replace. What is timed is the main
//   thread's part of the edit (the change, its stored text, handing it over)
//   and of taking in the outcome.
// - per reload: another program replaces the file with the list changed
//   elsewhere (one command renamed); each turn of the main thread's event
//   loop is timed until the store has taken the new list in (the time
//   column: the main thread's busy time in all, waits left out).
// "longest_ms" is the longest single block of all those measured; the time
// column is the mean per save.
//
//   build/release/bench/bench_synced_values_save

#include "fixtures/OutsideWriter.h"
#include "model/ScriptCommandStore.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <thread>

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

/// Just under the longest stored text a list may have (8 MiB).
constexpr qsizetype kAtTheBound = 8 * 1024 * 1024 - 64 * 1024;

/// `count` script commands taking about `bytes` when stored.
QList<AppleScriptCommand> listOf(qsizetype bytes, int count) {
    QList<AppleScriptCommand> commands;
    for (int i = 0; i < count; ++i) {
        AppleScriptCommand command;
        command.name = QStringLiteral("Script %1").arg(i);
        command.script = QString(bytes / count - 300, u'x');
        command.assignNewIdentity();
        commands.append(command);
    }
    return commands;
}

/// Another program adding a key of its own every few milliseconds by
/// replacing the file with care, until stopped: this benchmark started again
/// in the outside writer's mode.
class OtherWriter {
public:
    explicit OtherWriter(const QString& path) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--outside-writer"), QStringLiteral("replace"), path});
        if (!process_.waitForStarted() || !process_.waitForReadyRead(30000))
            qFatal("the other writer did not start");
    }
    ~OtherWriter() {
        process_.write("stop\n");
        process_.waitForFinished(30000);
    }

private:
    QProcess process_;
};

/// The store under measure, on a file of its own.
struct ScriptStoreOnFile {
    platform::testing::TestEnvironment env;
    QString path = QDir(env.home()).filePath(QStringLiteral("synced-values.json"));
    std::shared_ptr<platform::linux_impl::JsonFileKeyValueStore> fileStore =
        std::make_shared<platform::linux_impl::JsonFileKeyValueStore>(path, env.output);
    std::unique_ptr<ScriptCommandStore> store;

    ScriptStoreOnFile(qsizetype bytes, int count) {
        platform::Services services = platform::currentServices();
        services.syncedKeyValues = fileStore;
        platform::installServices(services);
        store = ScriptCommandStore::create();
        store->setItems(listOf(bytes, count));
        store->saveItems();
        fileStore->waitForWorker();
        QCoreApplication::processEvents();
        if (store->saveFailure())
            qFatal("the list was not stored: %s", qPrintable(store->saveFailure()->reason));
    }

    double storedMegabytes() const {
        return double(fileStore->string(store->keyValueStoreKey()).value_or(QString()).size()) /
               (1024 * 1024);
    }
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MainThreadPerSave(benchmark::State& state) {
    const qsizetype bytes = state.range(0);
    ScriptStoreOnFile on(bytes, int(state.range(2)));
    std::optional<OtherWriter> other;
    if (state.range(1) != 0)
        other.emplace(on.path);
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        AppleScriptCommand first = on.store->items().first();
        first.keyword = QStringLiteral("K%1").arg(++round % 2);
        on.store->replaceItem(first.identifier, first);
        const double blocked = secondsSince(start);
        // The worker writes meanwhile; then the main thread takes in what it
        // told, timed as a block of its own.
        on.fileStore->waitForWorker();
        const auto takeIn = Clock::now();
        QCoreApplication::processEvents();
        longest = std::max({longest, blocked, secondsSince(takeIn)});
        state.SetIterationTime(blocked);
    }
    other.reset();
    state.counters["longest_ms"] = longest * 1000;
    state.counters["list_MB"] = on.storedMegabytes();
}

void BM_MainThreadPerReload(benchmark::State& state) {
    const qsizetype bytes = state.range(0);
    ScriptStoreOnFile on(bytes, int(state.range(1)));
    const QString key = on.store->keyValueStoreKey();
    const QString next = on.path + QStringLiteral(".next");
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        // Another program's version: the first command renamed.
        state.PauseTiming();
        QList<AppleScriptCommand> theirs = on.store->items();
        const QString name = QStringLiteral("Renamed %1").arg(++round);
        theirs.first().name = name;
        QFile file(next);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(
                QJsonDocument(QJsonObject{{key, *syncstore::storedText(encodeItemList(theirs))}})
                    .toJson()) < 0)
            qFatal("cannot write the other program's version");
        file.close();
        if (QProcess::execute(QStringLiteral("mv"), {next, on.path}) != 0)
            qFatal("cannot put the other program's version in place");
        state.ResumeTiming();
        double total = 0;
        while (on.store->items().first().name != name) {
            const auto turn = Clock::now();
            QCoreApplication::processEvents();
            const double blocked = secondsSince(turn);
            longest = std::max(longest, blocked);
            total += blocked;
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // idle, not counted
        }
        state.SetIterationTime(total);
    }
    state.counters["longest_ms"] = longest * 1000;
    state.counters["list_MB"] = on.storedMegabytes();
}

} // namespace

BENCHMARK(BM_MainThreadPerSave)
    ->ArgNames({"bytes", "other_writer", "commands"})
    ->Args({1 << 20, 0, 100})
    ->Args({1 << 20, 1, 100})
    ->Args({kAtTheBound, 0, 100})
    ->Args({kAtTheBound, 1, 100})
    ->Args({kAtTheBound, 0, 10'000})
    ->Args({kAtTheBound, 1, 10'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

BENCHMARK(BM_MainThreadPerReload)
    ->ArgNames({"bytes", "commands"})
    ->Args({1 << 20, 100})
    ->Args({kAtTheBound, 100})
    ->Args({kAtTheBound, 10'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--outside-writer") == 0)
        return fixtures::runOutsideWriter(QString::fromLocal8Bit(argv[2]),
                                          QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// How long one save of a command list holds the main thread, on the real
// file-backed store: a list of about 1 MB and one at the length bound
// (8 MiB), alone and while another writer adds keys of its own to the file
// every few milliseconds. The file work runs on the store's worker; what is
// timed is the main thread's part of the edit (the change, its stored text,
// handing it over) and of taking in the outcome. "longest_ms" is the longest
// block of all the saves measured.
//
//   build/release/bench/bench_synced_values_save

#include "model/ScriptCommandStore.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

QList<AppleScriptCommand> listOf(qsizetype bytes) {
    constexpr int kCommands = 100;
    QList<AppleScriptCommand> commands;
    for (int i = 0; i < kCommands; ++i) {
        AppleScriptCommand command;
        command.name = QStringLiteral("Script %1").arg(i);
        command.script = QString(bytes / kCommands - 400, u'x');
        command.assignNewIdentity();
        commands.append(command);
    }
    return commands;
}

/// Another program adding a key of its own every few milliseconds by
/// replacing the file, until stopped.
class OtherWriter {
public:
    explicit OtherWriter(QString path)
        : thread_([this, path] {
            for (int n = 0; !stop_; ++n) {
                QFile in(path);
                QJsonObject values;
                if (in.open(QIODevice::ReadOnly))
                    values = QJsonDocument::fromJson(in.readAll()).object();
                values.insert(QStringLiteral("theirs.%1").arg(n), n);
                QSaveFile out(path);
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(QJsonDocument(values).toJson());
                    out.commit();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }) {}
    ~OtherWriter() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_MainThreadPerSave(benchmark::State& state) {
    const qsizetype bytes = state.range(0);
    const bool otherWriter = state.range(1) != 0;
    platform::testing::TestEnvironment env;
    const QString path = QDir(env.home()).filePath(QStringLiteral("synced-values.json"));
    auto fileStore =
        std::make_shared<platform::linux_impl::JsonFileKeyValueStore>(path, env.output);
    platform::Services services = platform::currentServices();
    services.syncedKeyValues = fileStore;
    platform::installServices(services);
    std::unique_ptr<ScriptCommandStore> store = ScriptCommandStore::create();
    store->setItems(listOf(bytes));
    store->saveItems();
    fileStore->waitForWorker();
    QCoreApplication::processEvents();

    std::optional<OtherWriter> other;
    if (otherWriter)
        other.emplace(path);
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        AppleScriptCommand first = store->items().first();
        first.keyword = QStringLiteral("K%1").arg(++round % 2);
        store->replaceItem(first.identifier, first);
        const double blocked = std::chrono::duration<double>(Clock::now() - start).count();
        // The worker writes meanwhile; then the main thread takes in what it
        // told, timed as a block of its own.
        fileStore->waitForWorker();
        const auto takeIn = Clock::now();
        QCoreApplication::processEvents();
        const double told = std::chrono::duration<double>(Clock::now() - takeIn).count();
        longest = std::max({longest, blocked, told});
        state.SetIterationTime(blocked);
    }
    other.reset();
    state.counters["longest_ms"] = longest * 1000;
    state.counters["list_MB"] = double(bytes) / (1024 * 1024);
}

} // namespace

BENCHMARK(BM_MainThreadPerSave)
    ->ArgNames({"bytes", "other_writer"})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Args({8 * 1024 * 1024 - 64 * 1024, 0})
    ->Args({8 * 1024 * 1024 - 64 * 1024, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// How long "Import Commands…" takes to read a list file, and how much memory
// it needs, as the store's worker reads it (`readImportFile`: the file as
// text, the commands counted and decoded, their stored texts made): one
// command with 150,000 extra members, a list nested 8,000,000 levels deep,
// and the Export All of 10,000 commands. The worker is the store's only one:
// later reads of the command lists wait behind an import.
//
// Each benchmark also reads its file once more in a fresh process (this
// program started again) and gives that process's peak resident memory
// ("peak_MiB") and how much of it the read added to what a fresh process that
// reads nothing holds ("added_MiB").
//
//   build/release/bench/bench_command_import

#include "fixtures/CraftedCommandFiles.h"
#include "model/CommandFile.h"
#include "model/SearchCommand.h"
#include "model/SyncStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace corvane;

namespace {

/// The outcome of one read, as the store's worker reads an import: how many
/// commands it gave (none when refused).
qsizetype readImport(const QString& path) {
    const ImportedFile<SearchCommand> file =
        readImportFile<SearchCommand>(path, CommandFile::Contents::List, {});
    return file.failed ? -1 : file.items.size();
}

/// The option that makes this program read one file, print its peak
/// resident memory in KiB and end.
constexpr const char* kReadOnce = "--read-once";

/// The peak resident memory of this process so far, in KiB.
QByteArray peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first();
    return {};
}

/// The peak resident memory, in MiB, of this program started again to read
/// `path` once (an empty path: to read nothing); negative when it failed.
double peakMemoryOfReading(const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kReadOnce), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    bool number = false;
    const double kib = child.readAllStandardOutput().trimmed().toDouble(&number);
    return number ? kib / 1024 : -1;
}

/// The memory counters of reading `path` (see the top of the file).
void countPeakMemory(benchmark::State& state, const QString& path) {
    const double peak = peakMemoryOfReading(path);
    const double idle = peakMemoryOfReading(QString());
    if (peak < 0 || idle < 0) {
        state.SkipWithError("no process to measure memory in");
        return;
    }
    state.counters["peak_MiB"] = peak;
    state.counters["added_MiB"] = peak - idle;
}

QString writeFile(const QTemporaryDir& folder, const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("import.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

/// What Export All writes for `count` ordinary search commands.
QByteArray exportOfCommands(int count) {
    QList<SearchCommand> commands;
    commands.reserve(count);
    for (int i = 0; i < count; ++i) {
        SearchCommand command;
        command.name = QStringLiteral("Search %1 — docs").arg(i);
        command.keyword = QStringLiteral("S%1").arg(i);
        command.templateText =
            QStringLiteral("https://www.example.com/section-%1/search?q={input}&lang=en").arg(i);
        command.assignNewIdentity();
        commands.append(command);
    }
    return syncstore::fileText(encodeItemList(commands))->toUtf8();
}

void readFile(benchmark::State& state, const QByteArray& bytes, qsizetype expected) {
    const QTemporaryDir folder;
    const QString path = writeFile(folder, bytes);
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        const qsizetype read = readImport(path);
        if (read != expected)
            state.SkipWithError("the read gave another outcome");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    countPeakMemory(state, path);
}

void BM_ImportOneCommandWith150000ExtraMembers(benchmark::State& state) {
    readFile(state, testing::wideCommandList(150000, R"("name":"Wide","keyword":"WD")"), 1);
}
BENCHMARK(BM_ImportOneCommandWith150000ExtraMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportAListNested8000000Deep(benchmark::State& state) {
    readFile(state, testing::deepList(8000000), -1);
}
BENCHMARK(BM_ImportAListNested8000000Deep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportTheExportOf10000Commands(benchmark::State& state) {
    readFile(state, exportOfCommands(10000), 10000);
}
BENCHMARK(BM_ImportTheExportOf10000Commands)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kReadOnce) == 0) {
        if (argv[2][0] != '\0')
            readImport(QString::fromLocal8Bit(argv[2]));
        std::puts(peakResidentKiB().constData());
        return 0;
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// History reading: the search the command bar runs on every list rebuild, and
// the staging copy made when a browser's database is first read or refreshed.
//
//   build/release/bench/bench_history

#include "browser/BrowserFiles.h"
#include "browser/HistoryQueries.h"
#include "browser/HistorySnapshot.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <sqlite3.h>

using namespace corvane;
using corvane::fixtures::HistoryDatabaseBuilder;
using corvane::platform::testing::TestEnvironment;

namespace {

/// One temporary home for every benchmark of the run, made by `main`.
std::unique_ptr<TestEnvironment> gEnvironment;
// Browser objects shared by every benchmark; `main` makes them after `gEnvironment` and drops them
// before it, so their files live inside that temporary home.
std::unique_ptr<fixtures::BrowserObjects> gBrowsers;

// Dereferences without a check, so it is valid only between the two resets in `main`.
TestEnvironment& environment() {
    return *gEnvironment;
}

/// Chrome's history with `rows` generated pages, made once and opened.
void prepareChromeHistory(int rows) {
    // Keeps the row count last written, so benchmarks asking for the same count share one
    // database, while a different count rebuilds it.
    static int prepared = 0;
    if (prepared == rows)
        return;
    environment();
    // Drops the open connection before the file is overwritten, so the next `historyConnection`
    // call copies and opens the new file.
    gBrowsers->connections.resetHistoryConnection(Browser::Chrome);
    const QString path = *profileDirectory(Browser::Chrome) + QStringLiteral("/History");
    // The fixed seed 42 gives the same generated pages on every run, so timings compare across
    // runs.
    HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
        .add(fixtures::generatedHistoryEntries(rows, 42))
        .write(path);
    // Done outside the timed loop, so the loop measures the query alone and not the first copy.
    gBrowsers->connections.historyConnection(Browser::Chrome); // copied and opened untimed
    prepared = rows;
}

void BM_SearchHistoryTwoWords(benchmark::State& state) {
    prepareChromeHistory(static_cast<int>(state.range(0)));
    const QString keyword = QStringLiteral("git hub");
    std::size_t found = 0;
    for (auto _ : state) {
        const QList<HistoryCommand> rows =
            searchHistory(gBrowsers->connections, keyword, 50, Browser::Chrome);
        // Only the last iteration's count is kept and reported as the "rows" counter.
        found = static_cast<std::size_t>(rows.size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchHistoryTwoWords)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SearchHistoryEmptyKeyword(benchmark::State& state) {
    prepareChromeHistory(static_cast<int>(state.range(0)));
    // An empty keyword is the case where nothing narrows the query, with 50 as the row limit.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            searchHistory(gBrowsers->connections, QString(), 50, Browser::Chrome));
}
BENCHMARK(BM_SearchHistoryEmptyKeyword)->Arg(100000)->Unit(benchmark::kMillisecond);

/// A WAL-mode database of about `totalBytes`, the last `logBytes` of it still
/// in the "-wal" file, as while the browser runs.
void writeLargeDatabase(const QString& path, qint64 totalBytes, qint64 logBytes) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // With autocheckpoint off, committed pages stay in the log until a checkpoint is run by hand.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                 "CREATE TABLE filler(id INTEGER PRIMARY KEY, data BLOB);",
                 nullptr, nullptr, nullptr);
    std::mt19937 random(7);
    // A 16 KiB row refilled with random bytes each time, so the database holds incompressible
    // content; 45 MB of main data gives 2880 rows.
    QByteArray blob(16 * 1024, '\0');
    auto insert = [&](qint64 bytes) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO filler(data) VALUES (?)", -1, &statement, nullptr);
        for (qint64 written = 0; written < bytes; written += blob.size()) {
            for (char& byte : blob)
                byte = static_cast<char>(random());
            // SQLITE_STATIC is enough here because the blob is refilled only after the step has
            // run and the statement has been reset.
            sqlite3_bind_blob(statement, 1, blob.constData(), static_cast<int>(blob.size()),
                              SQLITE_STATIC);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    insert(totalBytes - logBytes);
    // Moves the first part into the main file and empties the log, so only the second insert stays
    // in "-wal".
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    // Keeps the close from checkpointing, which would otherwise fold the second part into the main
    // file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    insert(logBytes);
    sqlite3_close(db);
}

void BM_StagingCopy(benchmark::State& state) {
    environment();
    // Static, so the database is written only once, on the first run, and is reused by the rest.
    static QTemporaryDir folder;
    const QString source = folder.path() + QStringLiteral("/History");
    // The argument 50 gives 52,428,800 bytes, with a tenth of it (5,242,880 bytes) written to the
    // log.
    const qint64 total = state.range(0) * 1024 * 1024;
    if (!QFileInfo::exists(source))
        writeLargeDatabase(source, total, total / 10);
    const QString snapshot = *historySnapshotURL(gBrowsers->catalogue, Browser::Chrome);
    const qint64 bytes =
        QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
    for (auto _ : state)
        copyHistorySnapshot(source, snapshot);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StagingCopy)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

// The Qt application exists before the environment and browser objects, and these are made only
// after the benchmark arguments are accepted.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gEnvironment = std::make_unique<TestEnvironment>();
    gBrowsers = std::make_unique<fixtures::BrowserObjects>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gBrowsers.reset();
    gEnvironment.reset();
    return 0;
}

// The palette's show and the rebuild after typing, with the demo home's data:
// Chrome in front (its history of 3000 pages, ten bookmarks), no page to wait
// for, 300 menu items from a fake; timed from the call to the list applied to
// the table of the real panel (offscreen). Then the resident memory after 100
// shows and searches with 10,000 bookmarks.
//
//   cmake --preset release && cmake --build --preset release --target bench_command_bar
//   build/release/bench/bench_command_bar
//
// Targets: show under 25 ms, rebuild under 16 ms, memory under 120 MB.

#include "OffscreenBenchmarks.h"
#include "base/SymbolImages.h"
#include "browser/BrowserCatalogue.h"
#include "commandbar/CommandBarPanel.h"
#include "fixtures/CommandBarHarness.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "model/SettingsKeys.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

using namespace corvane;
using namespace corvane::testing;
using corvane::fixtures::HistoryDatabaseBuilder;

namespace {

const QString chromeId = QStringLiteral("com.google.Chrome");

/// The resident set of this process in MB (VmRSS).
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

QList<BookmarkCommand> generatedBookmarks(int count) {
    static const char* const words[] = {"docs",  "guide", "api",  "blog", "news",   "shop", "wiki",
                                        "forum", "mail",  "maps", "code", "design", "video"};
    QList<BookmarkCommand> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString a = QString::fromLatin1(words[i % 13]);
        const QString b = QString::fromLatin1(words[(i / 13) % 13]);
        list.append(
            {QStringLiteral("%1 %2 page %3").arg(a, b).arg(i),
             QStringLiteral("https://%1.example%2.org/%3/%4").arg(a).arg(i % 97).arg(b).arg(i)});
    }
    return list;
}

/// One palette over Chrome with the demo home's data.
struct DemoPalette {
    explicit DemoPalette(int bookmarks)
        : harness(CommandBarHarness::Options{.realScheduler = true, .cachedHistory = true})
        , panel(*harness.controller, *harness.env.currentEvents, nullptr, true, {symbols}) {
        const QString history = *profileDirectory(Browser::Chrome) + QStringLiteral("/History");
        HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
            .add(fixtures::generatedHistoryEntries(3000, 7, QDateTime::currentDateTimeUtc()))
            .write(history);
        Settings::historyVisibility().write(HistoryVisibility::Always);
        harness.env.workspace->install(chromeId + QStringLiteral(".desktop"), chromeId);
        harness.setFrontmost(
            CommandBarHarness::application(200, chromeId, QStringLiteral("Chrome")));
        harness.bookmarks.browser = Browser::Chrome;
        harness.bookmarks.list = generatedBookmarks(bookmarks);
        QList<menuloom::AppCommand> items;
        for (int i = 0; i < 300; ++i) {
            menuloom::AppCommand item;
            item.title = QStringLiteral("Menu Item %1").arg(i);
            item.parentTitles = {QStringLiteral("Menu %1").arg(i / 30)};
            item.isEnabled = true;
            item.identifier = QStringLiteral("menu:%1").arg(i);
            items.append(item);
        }
        harness.menus.items.insert(chromeId, items);
        // The first show opens the history snapshot and builds its caches.
        show();
        harness.historyCaches->waitForBuilds();
        hide();
    }
    void show() { harness.controller->showCommandBar(); }
    void hide() {
        harness.controller->closeWindow();
        harness.controller->resetCommandBar();
        QCoreApplication::processEvents();
    }

    CommandBarHarness harness;
    SymbolImages symbols;
    CommandBarPanel panel;
};

std::unique_ptr<DemoPalette> gDemo;

DemoPalette& demo() {
    if (!gDemo)
        gDemo = std::make_unique<DemoPalette>(10);
    return *gDemo;
}

void BM_Show(benchmark::State& state) {
    DemoPalette& palette = demo();
    int rows = 0;
    for (auto _ : state) {
        palette.show();
        rows = palette.harness.controller->model().rowCount();
        state.PauseTiming();
        palette.hide();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Show)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_RebuildAfterTyping(benchmark::State& state) {
    DemoPalette& palette = demo();
    palette.show();
    const QStringList queries{QStringLiteral("g"), QStringLiteral("gi"), QStringLiteral("git"),
                              QStringLiteral("git h"), QStringLiteral("menu 1")};
    int i = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        palette.panel.setSearchText(queries.at(i++ % queries.size()));
        state.ResumeTiming();
        palette.harness.controller->reloadCommandList();
        rows = palette.harness.controller->model().rowCount();
    }
    state.counters["rows"] = rows;
    palette.hide();
}
BENCHMARK(BM_RebuildAfterTyping)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

/// 100 shows, each with a typed search, over 10,000 bookmarks, with fuzzy
/// bookmark search on (the default, argument 1) or off (0); reports the
/// resident memory of the whole process. Run alone (--benchmark_filter), so
/// that no other palette is alive.
void BM_HundredShowsAndSearchesMemory(benchmark::State& state) {
    for (auto _ : state) {
        DemoPalette palette(10000);
        Settings::fuzzySearchBookmarks().write(state.range(0) != 0);
        for (int i = 0; i < 100; ++i) {
            palette.show();
            palette.panel.setSearchText(QStringLiteral("docs %1").arg(i % 10));
            palette.harness.controller->reloadCommandList();
            palette.hide();
        }
        state.counters["resident_MB"] = residentMegabytes();
    }
}
BENCHMARK(BM_HundredShowsAndSearchesMemory)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return corvane::bench::runOffscreenBenchmarks(argc, argv, [] { gDemo.reset(); });
}

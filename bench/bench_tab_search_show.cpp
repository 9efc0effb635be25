// The palette's show in tab-search mode over a Chromium-like browser whose
// session log holds 50,000 entries: 50,000 tabs in the front window, or one
// tab with 50,000 navigation entries. The Linux pages service reads the real
// log (the desktop window is a fake in the log's place); the application's
// scheduler runs the log's replay off the main thread. Timed from the call to
// the list applied (the rows that have arrived by then); "first" shows start
// with a reader that has read nothing, "later" ones keep what the earlier read.
// The rows that arrive after the show are waited for untimed; how long they
// took is the "rows_ms" counter.
//
//   cmake --preset release && cmake --build --preset release --target bench_tab_search_show
//   build/release/bench/bench_tab_search_show
//
// Target: every show within the 50 ms deadline (plus the list build).

#include "OffscreenBenchmarks.h"
#include "fixtures/CommandBarHarness.h"
#include "fixtures/SessionFileWriter.h"
#include "platform/linux/SessionBrowserPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::SessionFileWriter;

namespace {

const QString kChromeId = QStringLiteral("com.google.Chrome");
constexpr int kEntries = 50000;
const QRect kPlace(40, 30, 1200, 800);

/// The browser's one desktop window, where the log places it.
class PlacedWindow final : public BrowserWindowSystem {
public:
    std::optional<Window> frontWindowOf(const QString&) const override {
        return Window{0x1200007, QStringLiteral("Tab 0 - Google Chrome"), kPlace, kPlace,
                      ShowState::Normal};
    }
    QList<Window> windowsOf(const QString& bundleIdentifier) const override {
        return {*frontWindowOf(bundleIdentifier)};
    }
    void raise(std::uint32_t, std::function<void(bool)> then) override { then(true); }
    std::uint32_t keyCodeFor(std::uint32_t) const override { return 0; }
};

/// A log of `kEntries` tabs, or of one tab with `kEntries` entries.
void writeLog(const QString& profile, bool manyTabs) {
    SessionFileWriter log;
    if (manyTabs) {
        for (int t = 0; t < kEntries; ++t)
            log.openTab(1, 100 + t, t, QStringLiteral("https://site.example/page/%1").arg(t),
                        QStringLiteral("Tab %1").arg(t));
    } else {
        log.setTabWindow(1, 100).setTabIndex(100, 0);
        for (int e = 0; e < kEntries; ++e)
            log.navigation(100, e, QStringLiteral("https://site.example/page/%1").arg(e),
                           QStringLiteral("Tab %1").arg(e), 200);
        log.selectEntry(100, 0);
    }
    log.selectTab(1, 0)
        .windowBounds(1, kPlace.x(), kPlace.y(), kPlace.width(), kPlace.height())
        .activeWindow(1);
    log.writeTo(SessionFileWriter::sessionPath(profile, 13300000000000000));
}

/// Hands every call to the pages service it holds, which a first show
/// replaces with one that has read nothing yet.
class SwappablePages final : public platform::BrowserPages {
public:
    std::optional<platform::PageAnswer> currentPage(const QString& bundleIdentifier) override {
        return current()->currentPage(bundleIdentifier);
    }
    platform::FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) override {
        return current()->frontWindowTabs(bundleIdentifier);
    }
    void activateTab(const platform::TabIdentity& tab, const QString& bundleIdentifier,
                     platform::TabActivationDone done) override {
        current()->activateTab(tab, bundleIdentifier, std::move(done));
    }
    /// A fetch still running keeps the service it began with.
    void replace(std::shared_ptr<SessionBrowserPages> pages) {
        std::lock_guard guard(lock_);
        held_ = std::move(pages);
    }

private:
    std::shared_ptr<SessionBrowserPages> current() {
        std::lock_guard guard(lock_);
        return held_;
    }
    std::mutex lock_;
    std::shared_ptr<SessionBrowserPages> held_;
};

struct TabPalette {
    explicit TabPalette(bool manyTabs)
        : harness(CommandBarHarness::Options{.realScheduler = true, .pages = &pages}) {
        writeLog(*harness.env.browserProfiles->profileDirectory(kChromeId), manyTabs);
        harness.env.workspace->install(kChromeId + QStringLiteral(".desktop"), kChromeId);
        harness.setFrontmost(
            CommandBarHarness::application(200, kChromeId, QStringLiteral("Chrome")));
        freshPages();
    }
    /// A pages service that has read nothing yet.
    void freshPages() {
        pages.replace(std::make_shared<SessionBrowserPages>(
            harness.env.browserProfiles, QSet<QString>{kChromeId}, std::make_shared<PlacedWindow>(),
            harness.env.keyEvents, SessionBrowserPages::HistoryTitles()));
    }
    /// The timed part: the show, as the tab-search hot key starts it.
    void show() {
        harness.controller->setSearchingForTabs(true);
        harness.controller->setShowMenuItems(false);
        harness.controller->showCommandBar();
    }
    /// Waits for the rows, then hides; gives how long the rows took since `shown`.
    double waitForRowsAndHide(const QElapsedTimer& shown) {
        while (harness.controller->tabListState() ==
               CommandBarWindowController::TabListState::Fetching)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double rowsMs = double(shown.nsecsElapsed()) / 1e6;
        harness.controller->closeWindow();
        harness.controller->resetCommandBar();
        QCoreApplication::processEvents();
        return rowsMs;
    }

    SwappablePages pages; // outlives the harness, whose fetches use it
    CommandBarHarness harness;
};

void runShows(benchmark::State& state, bool first) {
    TabPalette palette(state.range(0) != 0);
    if (!first) { // the log read once, kept between shows
        QElapsedTimer shown;
        shown.start();
        palette.show();
        palette.waitForRowsAndHide(shown);
    }
    double rowsMs = 0;
    qsizetype tabs = 0;
    for (auto _ : state) {
        QElapsedTimer shown;
        shown.start();
        palette.show();
        state.PauseTiming();
        rowsMs = palette.waitForRowsAndHide(shown);
        tabs = palette.harness.controller->currentTabCommands().size();
        if (first)
            palette.freshPages();
        state.ResumeTiming();
    }
    if (tabs != (state.range(0) != 0 ? kEntries : 1))
        state.SkipWithError("the front window's tabs did not arrive");
    state.counters["rows_ms"] = rowsMs;
    state.counters["tabs"] = double(tabs);
}

void BM_TabSearchFirstShow(benchmark::State& state) {
    runShows(state, true);
}
BENCHMARK(BM_TabSearchFirstShow)
    ->ArgName("manyTabs")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_TabSearchLaterShow(benchmark::State& state) {
    runShows(state, false);
}
BENCHMARK(BM_TabSearchLaterShow)
    ->ArgName("manyTabs")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return corvane::bench::runOffscreenBenchmarks(argc, argv);
}

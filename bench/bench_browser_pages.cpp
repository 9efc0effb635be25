// The current-page lookup on Linux for a browser with 50 windows of 10 tabs
// (three entries each, about 1 MB of session log): with the log unchanged
// since the last lookup, and read in full (a first lookup, or a rewritten log).
// "titled" logs hold page titles; "untitled" ones, as a browser often leaves
// them, send each candidate tab's title to the history database.
//
//   build/release/bench/bench_browser_pages

#include "browser/BrowserFiles.h"
#include "browser/HistoryPageTitles.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "fixtures/SessionFileWriter.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <memory>

using namespace corvane;
using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::HistoryDatabaseBuilder;
using corvane::fixtures::HistoryEntry;
using corvane::fixtures::SessionFileWriter;
using corvane::platform::testing::TestEnvironment;

namespace {

constexpr int kWindows = 50;
constexpr int kTabsPerWindow = 10;
constexpr int kEntriesPerTab = 3;
const QString kChrome = QStringLiteral("com.google.Chrome");

std::unique_ptr<TestEnvironment> gEnvironment;
std::unique_ptr<fixtures::BrowserObjects> gBrowsers;

/// Where window `w` lies, on the desktop and in the log.
QRect placeOf(int w) {
    return QRect(10 * w, 5 * w, 900, 700);
}

/// The desktop shows window 37's selected tab.
class FixedWindow final : public BrowserWindowSystem {
public:
    std::optional<Window> frontWindowOf(const QString&) const override {
        return Window{0x1200007, QStringLiteral("Page 37-4 - Google Chrome"), placeOf(37),
                      placeOf(37), ShowState::Normal};
    }
    QList<Window> windowsOf(const QString& bundleIdentifier) const override {
        return {*frontWindowOf(bundleIdentifier)};
    }
    void raise(std::uint32_t, std::function<void(bool)> then) override { then(true); }
    std::uint32_t keyCodeFor(std::uint32_t) const override { return 0; }
};

QString pageUrl(int window, int tab, int entry) {
    return QStringLiteral("https://site%1.example.com/articles/%2/page-%3?ref=home&lang=en")
        .arg(window)
        .arg(tab)
        .arg(entry);
}

QString pageTitle(int window, int tab) {
    return QStringLiteral("Page %1-%2").arg(window).arg(tab);
}

/// Writes the session log (and the history that titles its pages); gives its size.
qint64 prepare(bool titled) {
    const QString profile = *gEnvironment->browserProfiles->profileDirectory(kChrome);
    SessionFileWriter log;
    QList<HistoryEntry> history = fixtures::generatedHistoryEntries(20000, 7);
    for (int w = 1; w <= kWindows; ++w) {
        for (int t = 0; t < kTabsPerWindow; ++t) {
            const int tab = w * 100 + t;
            log.setTabWindow(w, tab).setTabIndex(tab, t);
            for (int e = 0; e < kEntriesPerTab; ++e) {
                const QString title = e == 1 ? pageTitle(w, t) : QStringLiteral("Other %1").arg(e);
                log.navigation(tab, e, pageUrl(w, t, e), titled ? title : QString(), 600);
                history.append(
                    HistoryEntry{0, pageUrl(w, t, e), title, QDateTime::currentDateTimeUtc(), 1});
            }
            log.selectEntry(tab, 1); // went back once
        }
        log.selectTab(w, 4);
        const QRect place = placeOf(w);
        log.windowBounds(w, place.x(), place.y(), place.width(), place.height());
    }
    log.activeWindow(kWindows);
    const QString path = SessionFileWriter::sessionPath(profile, 13300000000000000);
    log.writeTo(path);
    gBrowsers->connections.resetHistoryConnection(Browser::Chrome);
    HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
        .add(history)
        .write(profile + QStringLiteral("/History"));
    gBrowsers->connections.historyConnection(Browser::Chrome); // copied and opened untimed
    return QFileInfo(path).size();
}

std::unique_ptr<SessionBrowserPages> makePages() {
    return std::make_unique<SessionBrowserPages>(
        gEnvironment->browserProfiles, QSet<QString>{kChrome}, std::make_shared<FixedWindow>(),
        gEnvironment->keyEvents,
        [titles = HistoryPageTitles(gBrowsers->connections)](const QString& bundle,
                                                             const QString& url) {
            return titles.titleFor(*fromRawValue<Browser>(bundle), url);
        });
}

void check(benchmark::State& state, const std::optional<PageAnswer>& page) {
    if (!page || page->url != pageUrl(37, 4, 1) || page->title != pageTitle(37, 4))
        state.SkipWithError("wrong current page");
}

void BM_CurrentPageUnchanged(benchmark::State& state) {
    const qint64 bytes = prepare(state.range(0) != 0);
    const auto pages = makePages();
    check(state, pages->currentPage(kChrome)); // the first, full read
    for (auto _ : state) {
        auto page = pages->currentPage(kChrome);
        benchmark::DoNotOptimize(page);
    }
    check(state, pages->currentPage(kChrome));
    state.counters["log_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CurrentPageUnchanged)
    ->ArgName("titled")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

void BM_CurrentPageFullRead(benchmark::State& state) {
    const qint64 bytes = prepare(state.range(0) != 0);
    for (auto _ : state) {
        const auto pages = makePages(); // a reader that has seen nothing yet
        auto page = pages->currentPage(kChrome);
        benchmark::DoNotOptimize(page);
    }
    check(state, makePages()->currentPage(kChrome));
    state.counters["log_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CurrentPageFullRead)->ArgName("titled")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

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

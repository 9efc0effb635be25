// How long the main thread is held at a stretch while the palette works with a
// big session log. Each benchmark reports "longest_ms": the longest single
// stretch the main thread spent in one direct call or in one event (a queued
// job, a timer) from the start of the step until its end; the iteration time
// is the whole step, most of it spent waiting.
//
// - Return: a tab chosen from a window of 50,000 untitled tabs whose titles
//   come from the browser's history (the real history title lookup over a
//   history of those pages), from the choice until the activation ends.
// - Return over a 32 MiB log (the size cap) of about 270,000 titled tabs,
//   while the browser writes a selection to its log after the key.
// - Return over a log of 100,000 windows whose tabs have no titles, with a
//   second browser window of the chosen one's size beside it: telling the two
//   apart asks the history for the title of every logged tab.
// - Rows: the tab-search show over the 32 MiB log, from the show until the
//   rows are in the list (a list view shows them).
// - Typing: "tab 12345" typed into that list a key every 40 ms, until the
//   rows for the whole text are in the list.
//
//   cmake --preset release && cmake --build --preset release --target bench_big_session_log
//   build/release/bench/bench_big_session_log
//
// Target: longest_ms within 100 ms everywhere.

#include "OffscreenBenchmarks.h"
#include "browser/BrowserFiles.h"
#include "browser/HistoryConnections.h"
#include "browser/HistoryPageTitles.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/CommandBarHarness.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "fixtures/SessionFileWriter.h"
#include "platform/linux/ChromiumSessionFile.h"
#include "platform/linux/SessionBrowserPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::BrowserObjects;
using corvane::fixtures::SessionFileWriter;

namespace {

const QString kChromeId = QStringLiteral("com.google.Chrome");
const QRect kPlace(40, 30, 1200, 800);
constexpr int kUntitledTabs = 50000;
/// Tabs of about 120 bytes each: the log stays just under the 32 MiB cap.
constexpr int kBigLogTabs = 276000;
/// Logged windows of one untitled tab each, besides the chosen tab's window.
constexpr int kManyWindows = 100000;
constexpr int kChosenWindowTabs = 10;

/// The application, timing every event the main thread delivers.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        longestNs = std::max(longestNs, timer.nsecsElapsed());
        --depth_;
        return done;
    }

    qint64 longestNs = 0;

private:
    int depth_ = 0;
};

TimedApplication& application() {
    return *static_cast<TimedApplication*>(QCoreApplication::instance());
}

/// Runs `call` on the main thread, timed as one stretch, then the event loop
/// until `done`; gives the longest stretch in ms.
template <typename Call, typename Done> double longestBlockMs(Call call, Done done) {
    application().longestNs = 0;
    QElapsedTimer timer;
    timer.start();
    call();
    qint64 longest = timer.nsecsElapsed();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, application().longestNs);
    return double(longest) / 1e6;
}

/// The browser's one desktop window where the log places it. Its title shows
/// tab `shown` (0-based); once a key was typed, tab `afterKeys`, and the
/// browser appends `logAfterKeys` to its log.
class KeyedWindow final : public BrowserWindowSystem {
public:
    KeyedWindow(std::shared_ptr<platform::testing::FakeKeyEvents> keys, QString logPath)
        : keys_(std::move(keys))
        , logPath_(std::move(logPath)) {}

    std::optional<Window> frontWindowOf(const QString&) const override {
        const bool typed = !keys_->strokes().isEmpty();
        if (typed && !logWritten_ && !logAfterKeys.isEmpty()) {
            logWritten_ = true;
            SessionFileWriter().raw(logAfterKeys).appendTo(logPath_);
        }
        return Window{0x1200007, titleOf(typed ? afterKeys : shown), kPlace, kPlace,
                      ShowState::Normal};
    }
    QList<Window> windowsOf(const QString& bundleIdentifier) const override {
        return QList<Window>{*frontWindowOf(bundleIdentifier)} + others;
    }
    void raise(std::uint32_t, std::function<void(bool)> then) override { then(true); }
    std::uint32_t keyCodeFor(std::uint32_t keysym) const override {
        return keysym >= '1' && keysym <= '9' ? keysym - '1' + 10 : 117;
    }
    static QString titleOf(int tab) { return QStringLiteral("tab %1 - Google Chrome").arg(tab); }

    int shown = 0;
    int afterKeys = 4;
    QByteArray logAfterKeys;
    /// The browser's other desktop windows.
    QList<Window> others;

private:
    std::shared_ptr<platform::testing::FakeKeyEvents> keys_;
    QString logPath_;
    mutable bool logWritten_ = false;
};

QString pageUrl(int tab) {
    return QStringLiteral("https://site.example/page/%1").arg(tab);
}

/// A log of `tabs` tabs in one window, the first selected; untitled or
/// titled "tab <n>".
void writeLog(const QString& path, int tabs, bool titled) {
    SessionFileWriter log;
    for (int t = 0; t < tabs; ++t)
        log.openTab(1, 100 + t, t, pageUrl(t),
                    titled ? QStringLiteral("tab %1").arg(t) : QString());
    log.selectTab(1, 0)
        .windowBounds(1, kPlace.x(), kPlace.y(), kPlace.width(), kPlace.height())
        .activeWindow(1);
    log.writeTo(path);
}

/// Chrome's history with a titled visit of each tab's page.
void writeHistory(BrowserObjects& browsers, int tabs) {
    QList<fixtures::HistoryEntry> entries;
    entries.reserve(tabs);
    for (int t = 0; t < tabs; ++t) {
        fixtures::HistoryEntry entry;
        entry.url = pageUrl(t);
        entry.title = QStringLiteral("tab %1").arg(t);
        entries.append(entry);
    }
    browsers.connections.resetHistoryConnection(Browser::Chrome);
    fixtures::HistoryDatabaseBuilder(fixtures::HistoryDatabaseBuilder::Layout::Chromium)
        .add(entries)
        .write(*profileDirectory(Browser::Chrome) + QStringLiteral("/History"));
    browsers.connections.historyConnection(Browser::Chrome); // copied and opened untimed
}

/// A log of `windows` windows of one untitled tab each, after window 1 with
/// `kChosenWindowTabs` untitled tabs where `kPlace` has it, its first tab
/// selected.
void writeManyWindowsLog(const QString& path, int windows) {
    SessionFileWriter log;
    for (int t = 0; t < kChosenWindowTabs; ++t)
        log.openTab(1, 100 + t, t, pageUrl(t));
    log.selectTab(1, 0).windowBounds(1, kPlace.x(), kPlace.y(), kPlace.width(), kPlace.height());
    for (int w = 0; w < windows; ++w)
        log.openTab(2 + w, 1000000 + w, 0,
                    QStringLiteral("https://elsewhere.example/window/%1").arg(w));
    log.activeWindow(1);
    log.writeTo(path);
}

/// Lists the tabs off the main thread (untimed), chooses the fifth and times
/// the main thread from the choice until the activation ends; false when
/// nothing was listed or typed.
bool timeReturn(benchmark::State& state, SessionBrowserPages& pages,
                platform::testing::TestEnvironment& env, double& longest) {
    std::atomic<bool> listed = false;
    platform::FrontWindowTabs tabs;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        tabs = pages.frontWindowTabs(kChromeId);
        listed = true;
    }));
    reader->start();
    while (!listed)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    reader->wait();
    if (tabs.tabs.size() < 5)
        return false;
    const platform::TabAnswer chosen = tabs.tabs.at(4);
    state.ResumeTiming();
    longest = std::max(
        longest,
        longestBlockMs(
            [&] {
                pages.activateTab({chosen.position, chosen.windowId, chosen.tabId}, kChromeId);
            },
            [&] { return !pages.isActivating(); }));
    state.PauseTiming();
    return !env.keyEvents->strokes().isEmpty();
}

void BM_ReturnAmong100000UntitledWindows(benchmark::State& state) {
    platform::testing::TestEnvironment env;
    BrowserObjects browsers;
    const QString profile = *env.browserProfiles->profileDirectory(kChromeId);
    if (profileDirectory(Browser::Chrome) != profile) {
        state.SkipWithError("the history lies in another profile folder");
        return;
    }
    const QString logPath = SessionFileWriter::sessionPath(profile, 13300000000000000);
    writeManyWindowsLog(logPath, kManyWindows);
    // The history holds the chosen window's pages alone.
    writeHistory(browsers, kChosenWindowTabs);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        env.keyEvents->clear();
        auto window = std::make_shared<KeyedWindow>(env.keyEvents, logPath);
        // A second window of the same size elsewhere, on a page of no logged tab.
        window->others = {BrowserWindowSystem::Window{
            0x1400007, QStringLiteral("Unlogged page - Google Chrome"),
            kPlace.translated(kPlace.width() + 20, 0), kPlace.translated(kPlace.width() + 20, 0),
            BrowserWindowSystem::ShowState::Normal}};
        HistoryConnections& connections = browsers.connections;
        SessionBrowserPages pages(
            env.browserProfiles, {kChromeId}, window, env.keyEvents,
            [&connections](const QString&, const QString& url) {
                return HistoryPageTitles(connections).titleFor(Browser::Chrome, url);
            });
        if (!timeReturn(state, pages, env, longest)) {
            state.SkipWithError("the tab was not listed, or no key was typed");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["log_MiB"] = double(QFileInfo(logPath).size()) / (1 << 20);
}
BENCHMARK(BM_ReturnAmong100000UntitledWindows)->Unit(benchmark::kMillisecond)->Iterations(3);

void runReturn(benchmark::State& state, bool bigLog) {
    platform::testing::TestEnvironment env;
    BrowserObjects browsers;
    const QString profile = *env.browserProfiles->profileDirectory(kChromeId);
    const QString logPath = SessionFileWriter::sessionPath(profile, 13300000000000000);
    writeLog(logPath, bigLog ? kBigLogTabs : kUntitledTabs, bigLog);
    if (!bigLog) {
        if (profileDirectory(Browser::Chrome) != profile) {
            state.SkipWithError("the history lies in another profile folder");
            return;
        }
        writeHistory(browsers, kUntitledTabs);
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        env.keyEvents->clear();
        auto window = std::make_shared<KeyedWindow>(env.keyEvents, logPath);
        if (bigLog) // the browser logs the switch after the key
            window->logAfterKeys = SessionFileWriter().selectTab(1, 4).commandBytes();
        HistoryConnections& connections = browsers.connections;
        SessionBrowserPages pages(
            env.browserProfiles, {kChromeId}, window, env.keyEvents,
            [&connections](const QString&, const QString& url) {
                return HistoryPageTitles(connections).titleFor(Browser::Chrome, url);
            });
        if (!timeReturn(state, pages, env, longest)) {
            state.SkipWithError("the tab was not listed, or no key was typed");
            return;
        }
        writeLog(logPath, bigLog ? kBigLogTabs : kUntitledTabs, bigLog); // undo the append
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["log_MiB"] = double(QFileInfo(logPath).size()) / (1 << 20);
}

void BM_ReturnUntitledTabsWithHistoryTitles(benchmark::State& state) {
    runReturn(state, false);
}
BENCHMARK(BM_ReturnUntitledTabsWithHistoryTitles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReturnOver32MiBLog(benchmark::State& state) {
    runReturn(state, true);
}
BENCHMARK(BM_ReturnOver32MiBLog)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The palette in tab-search mode over the 32 MiB log, with a list view on
/// its rows.
struct BigLogPalette {
    BigLogPalette()
        : harness(CommandBarHarness::Options{.realScheduler = true, .pages = &pagesRef()}) {
        const QString profile = *harness.env.browserProfiles->profileDirectory(kChromeId);
        logPath = SessionFileWriter::sessionPath(profile, 13300000000000000);
        writeLog(logPath, kBigLogTabs, true);
        harness.env.workspace->install(kChromeId + QStringLiteral(".desktop"), kChromeId);
        harness.setFrontmost(
            CommandBarHarness::application(200, kChromeId, QStringLiteral("Chrome")));
        pages = std::make_unique<SessionBrowserPages>(
            harness.env.browserProfiles, QSet<QString>{kChromeId},
            std::make_shared<KeyedWindow>(harness.env.keyEvents, logPath), harness.env.keyEvents,
            SessionBrowserPages::HistoryTitles());
        forward.target = pages.get();
        harness.controller->setView(&view);
        // Laid out as the palette's table lays out its rows.
        list.setUniformItemSizes(true);
        list.setLayoutMode(QListView::Batched);
        list.setBatchSize(10000);
        list.setModel(&harness.controller->model());
        list.resize(600, 500);
        list.show();
    }
    ~BigLogPalette() { harness.controller->setView(nullptr); }

    /// Hands the calls to the pages service made after the harness.
    struct Forward final : platform::BrowserPages {
        std::optional<platform::PageAnswer> currentPage(const QString& id) override {
            return target->currentPage(id);
        }
        platform::FrontWindowTabs frontWindowTabs(const QString& id) override {
            return target->frontWindowTabs(id);
        }
        void activateTab(const platform::TabIdentity& tab, const QString& id,
                         platform::TabActivationDone done) override {
            target->activateTab(tab, id, std::move(done));
        }
        SessionBrowserPages* target = nullptr;
    };
    static Forward& pagesRef() {
        static Forward shared;
        return shared;
    }

    void show() {
        harness.controller->setSearchingForTabs(true);
        harness.controller->setShowMenuItems(false);
        harness.controller->showCommandBar();
    }
    bool rowsShown(int count) const { return harness.controller->model().rowCount() == count; }
    QString firstRow() const {
        const Command* row = harness.controller->model().commandAt(0);
        return row ? row->name : QString();
    }
    void hide() {
        harness.controller->closeWindow();
        harness.controller->resetCommandBar();
        QCoreApplication::processEvents();
    }

    Forward& forward = pagesRef();
    CommandBarHarness harness;
    FakeCommandBarView view;
    QListView list;
    QString logPath;
    std::unique_ptr<SessionBrowserPages> pages;
};

void BM_RowsArriveFrom32MiBLog(benchmark::State& state) {
    BigLogPalette palette;
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, longestBlockMs([&] { palette.show(); },
                                                   [&] { return palette.rowsShown(kBigLogTabs); }));
        state.PauseTiming();
        palette.hide();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["log_MiB"] = double(QFileInfo(palette.logPath).size()) / (1 << 20);
}
BENCHMARK(BM_RowsArriveFrom32MiBLog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypingOver32MiBLog(benchmark::State& state) {
    BigLogPalette palette;
    const QString typed = QStringLiteral("tab 12345");
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        palette.show();
        while (!palette.rowsShown(kBigLogTabs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
        // Each key is one timed call; between keys, and until the rows for
        // the whole text are in, the events are timed one by one.
        application().longestNs = 0;
        qint64 longestKey = 0;
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QElapsedTimer key;
            key.start();
            palette.view.text = typed.left(n);
            palette.harness.controller->searchTextDidChange();
            longestKey = std::max(longestKey, key.nsecsElapsed());
            while (key.elapsed() < 40)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        while (palette.firstRow() != typed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, double(std::max(longestKey, application().longestNs)) / 1e6);
        state.PauseTiming();
        palette.hide();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_TypingOver32MiBLog)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return corvane::bench::runOffscreenBenchmarks<TimedApplication>(argc, argv);
}

// One whole build of the command bar's result list at realistic sizes: 50
// search commands, 20 script commands, 300 menu items, 10,000 bookmarks, a
// 100,000-row Chrome history and a 4-character query, with each source timed
// on its own too. "literal" runs every source as first written (the published
// Fuse.js in the engine, a fresh index per call, and the SQL statement per
// call); "fast" runs them as the program does (the native fuzzy search and the
// in-memory history rows). "--memory=<cache>" as the first argument measures
// one cache's memory instead (see `measureMemory`).
//
//   build/release/bench/bench_command_list

#include "browser/BrowserFiles.h"
#include "browser/HistoryRowCache.h"
#include "commandbar/CommandListBuilder.h"
#include "commandbar/LiveCommandListSources.h"
#include "commandbar/MenuItemRows.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "model/Command+Usage.h"
#include "oracle/BundledText.h"
#include "oracle/ScriptLinkSearchSource.h"
#include "oracle/Search.h"
#include "platform/testing/TestEnvironment.h"
#include "search/LinkRecordSearch.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

namespace {

const QString kQuery = QStringLiteral("gith");

class ListedStores final : public CommandStoresSource {
public:
    QList<SearchCommand> search;
    QList<AppleScriptCommand> scripts;
    QList<SearchCommand> searchCommands(std::optional<Browser>) const override { return search; }
    QList<AppleScriptCommand> scriptCommands() const override { return scripts; }
};

class FixedSettings final : public CommandListSettings {
public:
    bool fuzzy = false;
    bool showBuiltInCommands() const override { return true; }
    bool showMenuItems() const override { return true; }
    HistoryVisibility historyVisibility() const override { return HistoryVisibility::Always; }
    bool fuzzySearchBookmarks() const override { return fuzzy; }
    bool isChineseLocale() const override { return false; }
};

class KeptBookmarks final : public BookmarkSource {
public:
    QList<BookmarkCommand> list;
    std::optional<Browser> bookmarksBrowser(std::optional<Browser>) const override {
        return Browser::Chrome;
    }
    QList<BookmarkCommand> cachedBookmarks(Browser) override { return list; }
};

class NoUpdate final : public UpdateState {
public:
    std::optional<QString> availableUpdate() const override { return std::nullopt; }
};

QList<BookmarkCommand> makeBookmarks(int count) {
    static const char* const sites[] = {
        "github.com",       "news.ycombinator.com", "developer.mozilla.org", "doc.qt.io",
        "en.wikipedia.org", "stackoverflow.com",    "docs.python.org",       "crates.io",
        "www.debian.org",   "gitlab.com",           "example.org",           "mail.google.com"};
    static const char* const words[] = {"Release notes",   "Issue tracker", "Reference",
                                        "Getting started", "Pull request",  "Design doc",
                                        "Weekly report",   "Recipes",       "Travel plans",
                                        "Invoices",        "Dashboard",     "Meeting notes"};
    QList<BookmarkCommand> bookmarks;
    for (int i = 0; i < count; ++i)
        bookmarks.append({QStringLiteral("%1 %2").arg(QLatin1String(words[(i / 7) % 12])).arg(i),
                          QStringLiteral("https://%1/page/%2?ref=bookmark")
                              .arg(QLatin1String(sites[i % 12]))
                              .arg(i)});
    return bookmarks;
}

/// Everything one build reads, made once for the whole run.
struct World {
    QString library = *loadBundledText("fuse", "js");
    Search search{library};
    fixtures::BrowserObjects browsers;
    LastRunDates lastRun;
    HistoryRowCaches historyCaches{browsers.connections};
    ListedStores stores;
    FixedSettings settings;
    KeptBookmarks bookmarks;
    NoUpdate update;
    DatabaseHistorySource literalHistory{browsers.connections};
    DatabaseHistorySource fastHistory{browsers.connections, &historyCaches};
    ScriptLinkSearchSource literalSearch{search};
    FuzzyLinkSearchSource fastSearch;
    CommandListInput input;
    const platform::Clock* clock = nullptr;

    CommandListBuilder builder(bool fast) {
        return CommandListBuilder(
            {&stores, &settings, fast ? &fastHistory : &literalHistory, &bookmarks,
             fast ? static_cast<LinkSearchSource*>(&fastSearch) : &literalSearch, &update, clock,
             &lastRun});
    }
};

std::unique_ptr<TestEnvironment> gEnvironment;
std::unique_ptr<World> gWorld;

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
               ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0
               : 0;
}

/// Bytes of the C++ heap in use (freed blocks the allocator keeps do not count).
double heapMegabytes() {
    return static_cast<double>(mallinfo2().uordblks) / 1048576.0;
}

void makeWorld() {
    gWorld = std::make_unique<World>();
    World& world = *gWorld;
    world.clock = &platform::clock();
    for (int i = 0; i < 50; ++i) {
        SearchCommand command;
        command.name = QStringLiteral("Search engine %1").arg(i);
        command.keyword = QStringLiteral("se%1").arg(i);
        command.templateText = QStringLiteral("https://search%1.example/?q={input}").arg(i);
        command.identifier = QStringLiteral("search-%1").arg(i);
        world.stores.search.append(command);
    }
    for (int i = 0; i < 20; ++i) {
        AppleScriptCommand command;
        command.name = QStringLiteral("Script %1").arg(i);
        command.description = QStringLiteral("Does thing number %1").arg(i);
        command.keyword = QStringLiteral("sc%1").arg(i);
        command.identifier = QStringLiteral("script-%1").arg(i);
        world.stores.scripts.append(command);
    }
    QList<menuloom::AppCommand> items;
    static const char* const menus[] = {"File",      "Edit",   "View", "History",
                                        "Bookmarks", "Window", "Help"};
    for (int i = 0; i < 300; ++i) {
        menuloom::AppCommand item;
        item.title = QStringLiteral("%1 item %2").arg(QLatin1String(menus[i % 7])).arg(i);
        item.parentTitles = {QLatin1String(menus[i % 7])};
        item.identifier = QStringLiteral("menu-%1").arg(i);
        items.append(item);
    }
    world.input.frontmostMenuloom = menuItemCommands(items, world.lastRun);
    world.input.activeBrowser = Browser::Chrome;
    world.input.frontmostBundleIdentifier = rawValue(Browser::Chrome);
    world.input.currentTab = [] {
        return std::optional<BrowserTab>(BrowserTab{"Page", "https://page.example/"});
    };
    world.input.searchText = kQuery;
    world.bookmarks.list = makeBookmarks(10000);

    fixtures::HistoryDatabaseBuilder(fixtures::HistoryDatabaseBuilder::Layout::Chromium)
        .add(fixtures::generatedHistoryEntries(100000, 42))
        .write(*profileDirectory(Browser::Chrome) + QStringLiteral("/History"));
    world.browsers.connections.historyConnection(Browser::Chrome); // copied and opened untimed
}

/// arg 0: fast (1) or literal (0); arg 1: fuzzy bookmark search on (1) or off.
void BM_WholeBuild(benchmark::State& state) {
    World& world = *gWorld;
    world.settings.fuzzy = state.range(1) != 0;
    CommandListBuilder builder = world.builder(state.range(0) != 0);
    qsizetype rows = 0;
    for (auto _ : state) {
        const CommandListResult result = builder.build(world.input);
        rows = result.rows.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_SourceHistory(benchmark::State& state) {
    CommandListBuilder builder = gWorld->builder(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.historyResults(gWorld->input, kQuery));
}

void BM_SourceBookmarks(benchmark::State& state) {
    gWorld->settings.fuzzy = state.range(1) != 0;
    CommandListBuilder builder = gWorld->builder(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.bookmarkResults(gWorld->input, kQuery));
}

void BM_SourceMenuItems(benchmark::State& state) {
    CommandListBuilder builder = gWorld->builder(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.menuItemResults(gWorld->input, kQuery));
}

/// Keyword hits, page, search and script commands: the fuzzy matcher's share.
void BM_SourceCommands(benchmark::State& state) {
    CommandListBuilder builder = gWorld->builder(false);
    const CommandListInput& input = gWorld->input;
    for (auto _ : state) {
        const QList<Command> keywords = builder.keywordSearchCommandResults(input, kQuery);
        const QList<Command> scriptKeywords = builder.keywordScriptCommandResults(input, kQuery);
        benchmark::DoNotOptimize(builder.builtInCommandResults(input, kQuery));
        benchmark::DoNotOptimize(builder.searchCommandResults(input, kQuery, keywords));
        benchmark::DoNotOptimize(builder.scriptCommandResults(input, kQuery, scriptKeywords));
    }
}

/// History searches that walk the most rows: a word that matches nothing and
/// cannot be prefiltered ("_"), one that can, two common words, the empty keyword.
void BM_HistoryQueries(benchmark::State& state) {
    static const QString keywords[] = {QStringLiteral("zq_x"), QStringLiteral("qqqq"),
                                       QStringLiteral("git hub"), QString()};
    const QString& keyword = keywords[state.range(1)];
    HistorySource& source = state.range(0) != 0 ? static_cast<HistorySource&>(gWorld->fastHistory)
                                                : gWorld->literalHistory;
    for (auto _ : state)
        benchmark::DoNotOptimize(source.searchHistory(keyword, 50, Browser::Chrome));
    state.SetLabel(keyword.isEmpty() ? "empty keyword" : keyword.toStdString());
}

/// The bookmark search alone: arg 0 is the published library in the engine
/// (a fresh index per call), 1 the native search preparing the list at every
/// call, 2 the native search as the program runs it (the list kept prepared).
void BM_BookmarkSearchOnly(benchmark::State& state) {
    const QList<BookmarkCommand>& list = gWorld->bookmarks.list;
    KeptLinkRecordSearch kept;
    qsizetype matches = 0;
    for (auto _ : state) {
        QList<BookmarkCommand> found;
        if (state.range(0) == 2)
            found = kept.searchBookmarks(list, kQuery);
        else if (state.range(0) == 1)
            found = fuzzySearchBookmarks(list, kQuery);
        else
            found = gWorld->search.jsSearch(list, kQuery);
        matches = found.size();
    }
    state.counters["matches"] = double(matches);
}

#define PER_BUILD Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WholeBuild)->ArgNames({"fast", "fuzzy"})->ArgsProduct({{0, 1}, {0, 1}})->PER_BUILD;
BENCHMARK(BM_SourceHistory)->ArgNames({"fast"})->Arg(0)->Arg(1)->PER_BUILD;
BENCHMARK(BM_SourceBookmarks)
    ->ArgNames({"fast", "fuzzy"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->PER_BUILD;
BENCHMARK(BM_SourceMenuItems)->ArgNames({"fast"})->Arg(0)->Arg(1)->PER_BUILD;
BENCHMARK(BM_SourceCommands)->PER_BUILD;
BENCHMARK(BM_BookmarkSearchOnly)->ArgNames({"native"})->Arg(0)->Arg(1)->Arg(2)->PER_BUILD;
BENCHMARK(BM_HistoryQueries)
    ->ArgNames({"fast", "query"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->PER_BUILD;

/// Memory one cache holds, measured alone in a fresh process (freed blocks of
/// an earlier measurement would otherwise be reused and hide the growth):
/// "history" (the rows of the 100,000-row history), "literal" (one literal
/// search of the bookmarks and menu items in the engine, the engine's context
/// included), "native" (one native search of both).
int measureMemory(const QString& what) {
    const double heapBefore = heapMegabytes();
    const double residentBefore = residentMegabytes();
    if (what == QStringLiteral("statement")) {
        gWorld->literalHistory.searchHistory(kQuery, 50, Browser::Chrome);
        std::printf("one history statement: heap in use +%.1f MB, resident +%.1f MB\n",
                    heapMegabytes() - heapBefore, residentMegabytes() - residentBefore);
        return 0;
    }
    if (what == QStringLiteral("history")) {
        // The statement runs once while the rows are read; run it first so
        // its own memory is not counted as the cache's.
        gWorld->literalHistory.searchHistory(kQuery, 50, Browser::Chrome);
        const double heapBefore = heapMegabytes();
        const double residentBefore = residentMegabytes();
        gWorld->fastHistory.searchHistory(kQuery, 50, Browser::Chrome);
        gWorld->historyCaches.waitForBuilds();
        std::printf("history rows: %.1f MB counted, heap in use +%.1f MB, resident +%.1f MB\n",
                    static_cast<double>(gWorld->historyCaches.memoryBytes()) / 1048576.0,
                    heapMegabytes() - heapBefore, residentMegabytes() - residentBefore);
        return 0;
    }
    if (what == QStringLiteral("literal")) {
        gWorld->search.jsSearch(gWorld->bookmarks.list, kQuery);
        gWorld->search.jsSearchMenuItems(gWorld->input.frontmostMenuloom, kQuery);
    } else if (what == QStringLiteral("native")) {
        fuzzySearchBookmarks(gWorld->bookmarks.list, kQuery);
        fuzzySearchMenuItems(gWorld->input.frontmostMenuloom, kQuery);
    } else {
        return 1;
    }
    std::printf("%s: resident +%.1f MB\n", qPrintable(what), residentMegabytes() - residentBefore);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString memory;
    if (argc > 1 && QByteArray(argv[1]).startsWith("--memory=")) {
        memory = QString::fromLatin1(argv[1] + 9);
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gEnvironment = std::make_unique<TestEnvironment>();
    makeWorld();
    int status = 0;
    if (!memory.isEmpty()) {
        status = measureMemory(memory);
    } else {
        // The caches are filled before timing: they are built once per
        // snapshot and per list, in the background or on first use.
        gWorld->fastHistory.searchHistory(kQuery, 50, Browser::Chrome);
        gWorld->historyCaches.waitForBuilds();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    gWorld.reset();
    gEnvironment.reset();
    return status;
}

// Fuzzy search of bookmark lists through the published JavaScript library
// (encode the whole list, parse it in the engine, build a fresh index, search,
// decode the matches) and through the native search the program uses, which
// gives the same records in the same order.

#include "model/BookmarkCommand.h"
#include "oracle/BundledText.h"
#include "oracle/Search.h"
#include "platform/testing/TestEnvironment.h"
#include "search/LinkRecordSearch.h"

#include <QCoreApplication>
#include <array>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

/// `count` bookmarks with varied, realistic titles and addresses.
QList<BookmarkCommand> makeBookmarks(int count) {
    static const std::array<const char*, 12> sites{
        "github.com",       "news.ycombinator.com", "developer.mozilla.org", "doc.qt.io",
        "en.wikipedia.org", "stackoverflow.com",    "docs.python.org",       "crates.io",
        "www.debian.org",   "gitlab.com",           "example.org",           "mail.google.com"};
    static const std::array<const char*, 12> words{
        "Release notes", "Issue tracker", "Reference",     "Getting started",
        "Pull request",  "Design doc",    "Weekly report", "Recipes",
        "Travel plans",  "Invoices",      "Dashboard",     "Meeting notes"};
    QList<BookmarkCommand> bookmarks;
    bookmarks.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString site = QString::fromLatin1(sites[i % sites.size()]);
        const QString word = QString::fromLatin1(words[(i / 7) % words.size()]);
        bookmarks.append({QStringLiteral("%1 %2").arg(word).arg(i),
                          QStringLiteral("https://%1/page/%2?ref=bookmark").arg(site).arg(i)});
    }
    return bookmarks;
}

void BM_jsSearchBookmarks(benchmark::State& state) {
    const QList<BookmarkCommand> bookmarks = makeBookmarks(static_cast<int>(state.range(0)));
    const std::unique_ptr<Search> bundled =
        Search::bundled(); // made before timing: loading the library is one-off
    qsizetype matches = 0;
    for (auto _ : state) {
        const QList<BookmarkCommand> found = bundled->jsSearch(bookmarks, QStringLiteral("gith"));
        matches = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_jsSearchBookmarks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_nativeSearchBookmarks(benchmark::State& state) {
    const QList<BookmarkCommand> bookmarks = makeBookmarks(static_cast<int>(state.range(0)));
    qsizetype matches = 0;
    for (auto _ : state) {
        const QList<BookmarkCommand> found = fuzzySearchBookmarks(bookmarks, u"gith");
        matches = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_nativeSearchBookmarks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_loadLibrary(benchmark::State& state) {
    // What the first use pays once: a fresh context with the library and glue.
    const QString library = loadBundledText(QStringLiteral("fuse"), QStringLiteral("js")).value();
    for (auto _ : state) {
        Search search(library);
        benchmark::DoNotOptimize(&search);
    }
}
BENCHMARK(BM_loadLibrary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    corvane::platform::testing::TestEnvironment environment;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

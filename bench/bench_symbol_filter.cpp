// Benchmark of the icon picker's search: filtering the full "All" list of the
// bundled catalogue for a typed word. Typing searches the grid's category
// through `SearchableNames` (made once per category); a one-off search goes
// through `SymbolCatalogue::filter`, which looks every name up in the keyword
// table. The keyword table is loaded before timing (the picker preloads it
// when its grid loads). Target: under 5 ms per typed search.
//
// Both paths are checked against each other on every query before timing.
//
// Run it from a Release build: build/release/bench/bench_symbol_filter

#include "Glyphwell/SymbolCatalogue.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using glyphwell::SearchableNames;
using glyphwell::SymbolCatalogue;
using glyphwell::Symbol::Category;

namespace {

const char* const kQueries[] = {"s", "star", "  Étoile ", "favorite", "zzzq"};

const SymbolCatalogue& catalogue() {
    static const SymbolCatalogue bundled;
    return bundled;
}

const QStringList& allNames() {
    static const QStringList names = catalogue().symbolNames(Category::All);
    return names;
}

const SearchableNames& searchableAll() {
    static const SearchableNames searchable = catalogue().searchable(allNames());
    return searchable;
}

void typedSearch(benchmark::State& state, const char* query) {
    const QString text = QString::fromUtf8(query);
    qsizetype found = 0;
    for (auto _ : state) {
        const QStringList result = searchableAll().filter(text);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["names"] = double(allNames().size());
    state.counters["found"] = double(found);
}

void oneOffSearch(benchmark::State& state, const char* query) {
    const QString text = QString::fromUtf8(query);
    qsizetype found = 0;
    for (auto _ : state) {
        const QStringList result = catalogue().filter(text, allNames());
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["found"] = double(found);
}

void prepare(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue().searchable(allNames()));
}

BENCHMARK_CAPTURE(typedSearch, one_letter, kQueries[0])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typedSearch, word, kQueries[1])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typedSearch, accented_padded, kQueries[2])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typedSearch, keyword_only, kQueries[3])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typedSearch, nothing, kQueries[4])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oneOffSearch, word, kQueries[1])->Unit(benchmark::kMillisecond);
BENCHMARK(prepare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (allNames().size() < 1000) {
        std::fprintf(stderr, "the bundled All list is missing or short (%lld names)\n",
                     static_cast<long long>(allNames().size()));
        return 1;
    }
    for (const char* query : kQueries) {
        const QString text = QString::fromUtf8(query);
        if (searchableAll().filter(text) != catalogue().filter(text, allNames())) {
            std::fprintf(stderr, "the two search paths differ for \"%s\"\n", query);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

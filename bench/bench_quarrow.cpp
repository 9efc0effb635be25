// Benchmarks of the native fuzzy matcher.
//
// `quarrow::fuzzyBestMatch` computes the alignment cells bottom-up in flat arrays. The baseline
// below is a direct transcription of the same algorithm as it is usually written: characters
// compared by lower-casing both sides at every comparison, the cell values computed on demand by
// recursion and memoised in a hash map keyed by (query position, input position). A second
// baseline variant compares precomputed comparison forms, to show how much of the difference is
// the cell computation alone.
//
// Before any timing, every benchmark input is matched by both and the scores, segments and
// numbers of gap-penalty calls are compared; any difference is printed and the program exits
// with status 1.
//
// Run it from a Release build (bench/bench_quarrow in the build folder); on a busy machine add
// --benchmark_repetitions=5 and read the "min" rows.

#include "matcher/FuzzyMatch.h"
#include "matcher/UserCharacters.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using quarrow::Alignment;
using quarrow::FuzzyResult;
using quarrow::FuzzyResultSegment;
using quarrow::Score;

/// The command bar's gap penalty: 3 for one character, k + 3 for k > 1 (never below 0).
constexpr auto commandBarGapPenalty = [](std::int64_t length) -> std::int64_t {
    if (length == 1)
        return 3;
    return std::max<std::int64_t>(length + 3, 0);
};

// ----------------------------------------------------------------------------------------------
// Baseline: recursion with a hash-map memo.

namespace baseline {

// Memo key for one cell: a is the query position and b the input position, both 1-based. The
// defaulted == is what std::unordered_map needs to tell keys apart when their hashes collide.
struct Pair {
    qsizetype a;
    qsizetype b;
    bool operator==(const Pair&) const = default;
};

struct PairHasher {
    std::size_t operator()(const Pair& pair) const {
        // Feed a, then b, to the hasher.
        std::size_t seed = std::hash<qsizetype>{}(pair.a);
        // The shifts of seed make the result depend on which value comes first, so (1, 2) and (2,
        // 1) usually hash to different buckets.
        seed ^= std::hash<qsizetype>{}(pair.b) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

using GapPenalty = std::function<std::int64_t(std::int64_t)>;

// lowerCaseEachTime lower-cases both characters and tests canonical equivalence on every pair()
// call. precomputedForms compares strings that the constructor built once per character.
enum class Comparison { lowerCaseEachTime, precomputedForms };

// cell(i, j) is the best score of an alignment that ends with query character i at input character
// j, floored at 0. run() fills the bonus table first, picks the best column of the last query row,
// and then walks back to find the matched characters.
template <Comparison comparison> class Matcher {
public:
    // q and s hold the characters that userCharacters yields, and m and n count them; every index
    // below is 1-based into these lists. gapPenalty is kept by reference, so the caller's function
    // must outlive the Matcher.
    Matcher(const QString& query, const QString& input, Score matchScore, Score mismatchScore,
            const GapPenalty& gapPenalty, std::int64_t boundaryBonus, std::int64_t camelCaseBonus,
            std::int64_t firstCharBonusMultiplier, std::int64_t consecutiveBonus)
        : q(quarrow::detail::userCharacters(query))
        , s(quarrow::detail::userCharacters(input))
        , m(q.size())
        , n(s.size())
        , matchScore(matchScore.value)
        , mismatchScore(mismatchScore.value)
        , gapPenalty(gapPenalty)
        , boundaryBonus(boundaryBonus)
        , camelCaseBonus(camelCaseBonus)
        , firstCharBonusMultiplier(firstCharBonusMultiplier)
        , consecutiveBonus(consecutiveBonus) {
        // Built only for precomputedForms; the other variant leaves both lists empty and never
        // reads them.
        if constexpr (comparison == Comparison::precomputedForms) {
            for (const QString& character : q)
                queryForms.append(quarrow::detail::comparisonForm(character));
            for (const QString& character : s)
                inputForms.append(quarrow::detail::comparisonForm(character));
        }
    }

    std::optional<Alignment> run() {
        if (n == 0)
            return std::nullopt;

        // Row 0 and column 0 stay 0. The table must be complete before the first cell() call,
        // because cell reads bonus[i][j] for every diagonal step.
        bonus.assign(m + 1, std::vector<std::int64_t>(n + 1, 0));
        for (qsizetype i = 1; i <= m; ++i) {
            for (qsizetype j = 1; j <= n; ++j)
                bonus[i][j] = bonusAt(i, j);
        }

        // Only row m is searched, so the whole query must be used. Because the comparison is
        // strict, the earliest column wins a tie: equal values at columns 3 and 7 give bestJ = 3.
        // With an empty query the score is 0 and bestJ is 1.
        qsizetype bestJ = 1;
        std::int64_t best = cell(m, 1) + bonus[m][1];
        for (qsizetype j = 2; j <= n; ++j) {
            const std::int64_t value = cell(m, j) + bonus[m][j];
            if (value > best) {
                best = value;
                bestJ = j;
            }
        }

        std::vector<bool> matched(n, false);
        qsizetype i = m;
        qsizetype j = bestJ;
        // Each step moves one input character left and consumes a query character only where that
        // pair scores above zero; cell values are not consulted. If the input runs out first,
        // there is no match.
        while (i > 0) {
            if (j == 0)
                return std::nullopt;
            // Suppose the match score is positive and the mismatch score is not, and the query is
            // a, b while the input is x, a, x, b with bestJ = 4. The walk marks matched[3], skips
            // x, marks matched[1], and stops at j = 1.
            if (pair(i, j) > 0) {
                matched[j - 1] = true;
                --i;
            }
            --j;
        }
        // j0 is the 0-based index of the first matched input character, which is 1 in the example
        // above.
        const qsizetype j0 = j;

        FuzzyResult stretch;
        // Splits s[j0, bestJ) into runs that share one matched state. In the example, matched from
        // index 1 is true, false, true, which gives match[a], gap[x], match[b].
        for (qsizetype c = j0; c < bestJ;) {
            const bool isMatch = matched[c];
            QStringList characters;
            while (c < bestJ && matched[c] == isMatch)
                characters.append(s[c++]);
            stretch.segments.append(isMatch ? FuzzyResultSegment::match(characters)
                                            : FuzzyResultSegment::gap(characters));
        }
        // The text before and after the stretch becomes gap segments, so the result covers the
        // whole input. In the example, before is x and after is empty.
        const FuzzyResult before = quarrow::gapSegments(s.mid(0, j0).join(QString()));
        const FuzzyResult after = quarrow::gapSegments(s.mid(bestJ).join(QString()));
        return Alignment{
            best, FuzzyResult::concatenate(FuzzyResult::concatenate(before, stretch), after)};
    }

private:
    std::int64_t pair(qsizetype i, qsizetype j) const {
        bool equal;
        // The two lowercased() calls are repeated each time, and bonusAt and cell ask for the same
        // pair many times.
        if constexpr (comparison == Comparison::lowerCaseEachTime) {
            equal = quarrow::detail::canonicallyEquivalent(quarrow::detail::lowercased(q[i - 1]),
                                                           quarrow::detail::lowercased(s[j - 1]));
        } else {
            equal = queryForms[i - 1] == inputForms[j - 1];
        }
        return equal ? matchScore : mismatchScore;
    }

    static bool isLetterOrNumber(const QString& character) {
        return quarrow::detail::isLetter(character) || quarrow::detail::isNumber(character);
    }

    // Only pairs that score above zero earn a bonus. Take fuzzyBestMatch's values (boundary 8,
    // camel case 7, consecutive 11): a first query character matching input position 1 whose next
    // diagonal pair also matches gets firstCharBonusMultiplier × (8 + 0 + 11).
    std::int64_t bonusAt(qsizetype i, qsizetype j) const {
        if (i == 0 || j == 0 || pair(i, j) <= 0)
            return 0;
        std::int64_t boundary = 0;
        if (j == 1)
            boundary = boundaryBonus;
        else if (isLetterOrNumber(s[j - 1]) && !isLetterOrNumber(s[j - 2]))
            boundary = boundaryBonus;
        std::int64_t camel = 0;
        if (j >= 2 && quarrow::detail::isLowercase(s[j - 2]) &&
            quarrow::detail::isUppercase(s[j - 1]))
            camel = camelCaseBonus;
        // The neighbours are judged by their pair scores alone, whether or not the final alignment
        // uses them.
        const bool before = i >= 2 && j >= 2 && pair(i - 1, j - 1) > 0;
        const bool after = i < m && j < n && pair(i + 1, j + 1) > 0;
        const std::int64_t consecutive = (before || after) ? consecutiveBonus : 0;
        const std::int64_t factor = i == 1 ? firstCharBonusMultiplier : 1;
        return factor * (boundary + camel + consecutive);
    }

    // Row 0 and column 0 are 0. Each cell is computed once thanks to the memo, but one computation
    // calls gapPenalty j times. The recursion runs down to column 0 before anything is stored, so
    // its depth grows with the input length.
    std::int64_t cell(qsizetype i, qsizetype j) {
        if (i == 0 || j == 0)
            return 0;
        if (const auto found = memo.find(Pair{i, j}); found != memo.end())
            return found->second;
        // The diagonal step adds the pair score and the bonus; a negative total is replaced by 0,
        // which lets an alignment start afresh.
        std::int64_t best =
            std::max<std::int64_t>(0, cell(i - 1, j - 1) + pair(i, j) + bonus[i][j]);
        // Skips k input characters. With the command bar penalty, k = 1 costs 3 and k = 4 costs 7,
        // so cell(i, j) is at least cell(i, j − 4) − 7.
        for (qsizetype k = 1; k <= j; ++k)
            best = std::max(best, cell(i, j - k) - gapPenalty(k));
        memo.emplace(Pair{i, j}, best);
        return best;
    }

    const QStringList q;
    const QStringList s;
    const qsizetype m;
    const qsizetype n;
    const std::int64_t matchScore;
    const std::int64_t mismatchScore;
    // A reference: it must stay valid for the Matcher's lifetime. fuzzyBestMatch keeps this true,
    // since its Matcher is a temporary that ends with the call.
    const GapPenalty& gapPenalty;
    const std::int64_t boundaryBonus;
    const std::int64_t camelCaseBonus;
    const std::int64_t firstCharBonusMultiplier;
    const std::int64_t consecutiveBonus;
    QStringList queryForms;
    QStringList inputForms;
    // Filled by run() before any cell() call.
    std::vector<std::vector<std::int64_t>> bonus;
    std::unordered_map<Pair, std::int64_t, PairHasher> memo;
};

// The boundary, camel-case and consecutive bonuses are fixed here at 8, 7 and 11; the scores and
// the multiplier come from quarrow's defaults.
template <Comparison comparison = Comparison::lowerCaseEachTime>
std::optional<Alignment> fuzzyBestMatch(const QString& query, const QString& input,
                                        const GapPenalty& gapPenalty) {
    return Matcher<comparison>(query, input, quarrow::defaultMatchScore,
                               quarrow::defaultMismatchScore, gapPenalty, 8, 7,
                               quarrow::defaultFirstCharBonusMultiplier, 11)
        .run();
}

} // namespace baseline

// ----------------------------------------------------------------------------------------------
// Inputs: command-like texts of an exact length, made from a fixed seed.

QStringList commandTexts(int count, qsizetype length, unsigned seed) {
    static const QStringList words = {
        "Open",
        "Search",
        "Google",
        "GitHub",
        "Bookmark",
        "History",
        "Copy",
        "Page",
        "URL",
        "as",
        "Markdown",
        "Link",
        "Tab",
        "Window",
        "Settings",
        "Translate",
        "Wikipedia",
        "Stack",
        "Overflow",
        "YouTube",
        "Maps",
        "Images",
        "News",
        "Docs",
        "Drive",
        "Mail",
        "Calendar",
        "Reader",
        "Mode",
        "Script",
        "Run",
        "Toggle",
        "in",
        "new",
        "private",
        "https://www.google.com/search?q={input}",
        "https://github.com/search?q={input}",
        "https://en.wikipedia.org/wiki/{input}",
        "{url_host}",
        "{title}",
        "-",
        "—",
        "2024",
    };
    // A fixed seed gives every run the same texts with the same standard library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    QStringList texts;
    for (int index = 0; index < count; ++index) {
        QString text;
        // Appends space-separated random words until the text reaches length QString units;
        // truncate then cuts the last word to make the length exact.
        while (text.size() < length) {
            if (!text.isEmpty())
                text += u' ';
            text += words[pick(random)];
        }
        text.truncate(length);
        texts.append(text);
    }
    return texts;
}

struct Workload {
    const char* name;
    QString query;
    QStringList inputs;
};

// Built on first use and shared afterwards, so the agreement check and the timings see the same
// texts.
const Workload& short4() {
    static const Workload workload{"4-character query, 60-character texts", "gsea",
                                   commandTexts(64, 60, 1)};
    return workload;
}

const Workload& long10() {
    static const Workload workload{"10-character query, 120-character texts", "searchgith",
                                   commandTexts(64, 120, 2)};
    return workload;
}

const Workload& filter1000() {
    static const Workload workload{"6-character query, 1000 texts of 60 characters", "opntab",
                                   commandTexts(1000, 60, 3)};
    return workload;
}

// ----------------------------------------------------------------------------------------------
// Agreement check.

QString describe(const std::optional<Alignment>& alignment) {
    // The text form lists each segment with its characters joined by |, for example match[a|b].
    // Equal descriptions therefore mean equal segment boundaries as well as equal scores.
    if (!alignment)
        return QStringLiteral("no match");
    QString text = QString::number(alignment->score.value) + u' ';
    for (const FuzzyResultSegment& segment : alignment->result.segments)
        text += (segment.isGap() ? QStringLiteral("gap[") : QStringLiteral("match[")) +
                segment.characters().join(u'|') + u']';
    return text;
}

/// Matches every input of `workload` both ways; prints every difference.
bool agrees(const Workload& workload) {
    bool same = true;
    int matches = 0;
    for (const QString& input : workload.inputs) {
        // The counts are reset for each input so that they can be compared input by input.
        qint64 fastCalls = 0;
        qint64 baselineCalls = 0;
        const auto fast = quarrow::fuzzyBestMatch(workload.query, input, [&](std::int64_t k) {
            ++fastCalls;
            return commandBarGapPenalty(k);
        });
        // One counting function serves both baseline runs, so baselineCalls sums both. That is why
        // the check at the equality test requires it to be twice fastCalls.
        const baseline::GapPenalty counting = [&](std::int64_t k) {
            ++baselineCalls;
            return commandBarGapPenalty(k);
        };
        const auto slow = baseline::fuzzyBestMatch(workload.query, input, counting);
        const auto slowKeys = baseline::fuzzyBestMatch<baseline::Comparison::precomputedForms>(
            workload.query, input, counting);
        // The two results must agree on whether there is a match. If there is, score, result and
        // description must all be equal. The two baseline variants must print the same, and each
        // baseline run must make as many gap-penalty calls as quarrow.
        const bool equal = fast.has_value() == slow.has_value() &&
                           (!fast || (fast->score == slow->score && fast->result == slow->result &&
                                      describe(fast) == describe(slow))) &&
                           describe(slow) == describe(slowKeys) && 2 * fastCalls == baselineCalls;
        if (!equal) {
            same = false;
            std::fprintf(stderr,
                         "MISMATCH (%s)\n  query:    %s\n  input:    %s\n  quarrow:  %s (%lld "
                         "gap-penalty calls)\n  baseline: %s (%lld calls in two runs)\n",
                         workload.name, qPrintable(workload.query), qPrintable(input),
                         qPrintable(describe(fast)), static_cast<long long>(fastCalls),
                         qPrintable(describe(slow)), static_cast<long long>(baselineCalls));
        }
        // Reported on stderr, so a workload where nothing matches shows up.
        matches += fast ? 1 : 0;
    }
    std::fprintf(stderr, "%s: %d of %lld inputs match; quarrow and baseline %s\n", workload.name,
                 matches, static_cast<long long>(workload.inputs.size()),
                 same ? "agree" : "DISAGREE");
    return same;
}

// ----------------------------------------------------------------------------------------------
// Benchmarks.

void quarrowBestMatch(benchmark::State& state, const Workload& (*workload)()) {
    const Workload& w = workload();
    qsizetype index = 0;
    for (auto _ : state) {
        auto alignment = quarrow::fuzzyBestMatch(w.query, w.inputs[index], commandBarGapPenalty);
        benchmark::DoNotOptimize(alignment);
        // Walks through the inputs in turn and wraps around, so each iteration matches the next
        // text.
        index = (index + 1) % w.inputs.size();
    }
    state.SetItemsProcessed(state.iterations());
}

template <baseline::Comparison comparison>
void baselineBestMatch(benchmark::State& state, const Workload& (*workload)()) {
    const Workload& w = workload();
    // The lambda is wrapped in std::function once, outside the timed loop.
    const baseline::GapPenalty gapPenalty = commandBarGapPenalty;
    qsizetype index = 0;
    for (auto _ : state) {
        auto alignment = baseline::fuzzyBestMatch<comparison>(w.query, w.inputs[index], gapPenalty);
        benchmark::DoNotOptimize(alignment);
        index = (index + 1) % w.inputs.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Each iteration matches all 1000 texts and keeps the indices of those that match. Items processed
// count texts, not iterations.
void quarrowFilter(benchmark::State& state) {
    const Workload& w = filter1000();
    for (auto _ : state) {
        QList<qsizetype> kept;
        for (qsizetype index = 0; index < w.inputs.size(); ++index) {
            if (quarrow::fuzzyBestMatch(w.query, w.inputs[index], commandBarGapPenalty))
                kept.append(index);
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * w.inputs.size());
}

void baselineFilter(benchmark::State& state) {
    const Workload& w = filter1000();
    const baseline::GapPenalty gapPenalty = commandBarGapPenalty;
    for (auto _ : state) {
        QList<qsizetype> kept;
        for (qsizetype index = 0; index < w.inputs.size(); ++index) {
            if (baseline::fuzzyBestMatch(w.query, w.inputs[index], gapPenalty))
                kept.append(index);
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * w.inputs.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The bitwise & runs every check, so each workload prints its differences even after an
    // earlier one fails.
    const bool allAgree = agrees(short4()) & agrees(long10()) & agrees(filter1000());
    if (!allAgree) {
        std::fprintf(stderr, "FAILED: quarrow and the baseline disagree; no timings taken.\n");
        return 1;
    }

    // With --benchmark_repetitions, "min" is the least disturbed run on a busy machine.
    const auto minimum = [](const std::vector<double>& values) {
        // Reduces the repeated runs of one benchmark to their smallest value.
        return *std::min_element(values.begin(), values.end());
    };
    // Registers a benchmark with the "min" statistic attached. The extra arguments, such as the
    // workload getters, are passed to the function after State.
    const auto add = [&](const char* name, auto function, auto... arguments) {
        return benchmark::RegisterBenchmark(name, function, arguments...)
            ->ComputeStatistics("min", minimum);
    };
    using baseline::Comparison;
    add("BestMatch/query4_input60/quarrow", quarrowBestMatch, short4);
    add("BestMatch/query4_input60/baseline", baselineBestMatch<Comparison::lowerCaseEachTime>,
        short4);
    add("BestMatch/query4_input60/baseline_precomputed_forms",
        baselineBestMatch<Comparison::precomputedForms>, short4);
    add("BestMatch/query10_input120/quarrow", quarrowBestMatch, long10);
    add("BestMatch/query10_input120/baseline", baselineBestMatch<Comparison::lowerCaseEachTime>,
        long10);
    add("BestMatch/query10_input120/baseline_precomputed_forms",
        baselineBestMatch<Comparison::precomputedForms>, long10);
    add("Filter/1000_commands_of_60/query6/quarrow", quarrowFilter)->Unit(benchmark::kMillisecond);
    add("Filter/1000_commands_of_60/query6/baseline", baselineFilter)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

#include "matcher/Alignment.h"
#include "matcher/AlignmentTable.h"
#include "matcher/Score.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>

/// Fuzzy matching of a short query against an input text.
///
/// A local-alignment dynamic program scores the query's characters against the input's and
/// rewards matches at word starts, at camel-case humps, in runs of consecutive matches and for the
/// first query character; the greedy traceback tells which input characters matched. Characters
/// are user-perceived characters (extended grapheme clusters); two characters match when the
/// canonical decompositions of their full lower-case mappings are equal, so matching ignores case
/// and "é" matches "e" + U+0301 (but not "e").
///
/// Cost: about m·n² steps for a query of m and an input of n characters, and (m+1)·(n+1) integers
/// of memory. Meant for command names and short descriptions, not documents.
///
/// Arithmetic: all scores are signed 64-bit integers. A bonus, a candidate cell value, a score or
/// a sum of scores whose exact value lies outside that range saturates to the nearest limit instead
/// of overflowing; this can only happen with extreme parameters or gap penalties.
///
/// Threads: the functions keep no state between calls and may run on any thread. The one shared
/// value, `defaultFirstCharBonusMultiplier`, is atomic.
namespace quarrow {

/// The default score of a query character that matches an input character.
inline constexpr Score defaultMatchScore = 16;
/// The default score of a query character against an input character it does not match.
inline constexpr Score defaultMismatchScore = 0;
/// The default first-character bonus multiplier, read at each call that leaves the parameter out.
/// Process-wide and writable; its initial value is 2.
inline std::atomic<std::int64_t> defaultFirstCharBonusMultiplier{2};

/// A gap penalty: called with a gap length k (at least 1), returns the penalty for skipping k
/// input characters. Any callable works; a lambda or function object is inlined into the cell
/// loop, a function pointer is called through the pointer.
template <typename Function>
concept GapPenaltyFunction = std::is_invocable_r_v<std::int64_t, Function&, std::int64_t>;

/// The best alignment of `query` in `input`, or no value when the query does not match.
///
/// - `matchScore` / `mismatchScore`: the score of a query/input character pair that matches / does
///   not match; a pair is positive when its score is above 0.
/// - `gapPenalty`: the penalty of a gap of k input characters. It is called exactly once for each
///   gap length 1 ... j of each cell (i, j) the alignment computes (about m·n²/2 calls), in no
///   particular order, so it should depend on the length alone.
/// - Bonuses, given to positive pairs only: `boundaryBonus` when the input character starts a word
///   (the input's first character, or a letter or number after a character that is neither);
///   `camelCaseBonus` for an upper-case character after a lower-case one; `consecutiveBonus` when
///   the diagonal neighbour before or after is also positive. The sum is multiplied by
///   `firstCharBonusMultiplier` for the query's first character.
///
/// The end column is the one where the last query character's cell value plus its bonus is
/// greatest (the leftmost on a tie); that sum is the score, so the end cell's bonus counts twice.
/// The traceback from there is greedy: moving left, an input character is matched whenever it
/// scores positively against the current query character, and the query does not match when the
/// input runs out first (so "ba" does not match "abxa"). The result covers every input character:
/// one-character gaps before the traced stretch, the stretch as runs of matches and gaps, and
/// one-character gaps after it, the first of which joins the stretch when that ends in a gap.
/// An empty input never matches; an empty query matches any other input with score 0 and no
/// matched character; a query longer than the input never matches.
template <GapPenaltyFunction GapPenalty>
std::optional<Alignment>
fuzzyBestMatch(const QString& query, const QString& input, Score matchScore, Score mismatchScore,
               GapPenalty&& gapPenalty, std::int64_t boundaryBonus = 8,
               std::int64_t camelCaseBonus = 7,
               std::int64_t firstCharBonusMultiplier = defaultFirstCharBonusMultiplier,
               std::int64_t consecutiveBonus = 11) {
    detail::AlignmentTable table(query, input,
                                 {matchScore.value, mismatchScore.value, boundaryBonus,
                                  camelCaseBonus, firstCharBonusMultiplier, consecutiveBonus});
    if (table.inputLength() == 0)
        return std::nullopt;
    table.computeCells(gapPenalty);
    return table.bestAlignment();
}

/// `fuzzyBestMatch` with `defaultMatchScore` and `defaultMismatchScore`.
template <GapPenaltyFunction GapPenalty>
std::optional<Alignment>
fuzzyBestMatch(const QString& query, const QString& input, GapPenalty&& gapPenalty,
               std::int64_t boundaryBonus = 8, std::int64_t camelCaseBonus = 7,
               std::int64_t firstCharBonusMultiplier = defaultFirstCharBonusMultiplier,
               std::int64_t consecutiveBonus = 11) {
    return fuzzyBestMatch(query, input, defaultMatchScore, defaultMismatchScore, gapPenalty,
                          boundaryBonus, camelCaseBonus, firstCharBonusMultiplier,
                          consecutiveBonus);
}

namespace detail {

/// Sums query scores for `fuzzyMatchAll`, saturating at the 64-bit limits.
class ScoreSum {
public:
    void add(Score score) { m_sum += score.value; }
    Score total() const { return saturated(m_sum); }

private:
    Wide m_sum = 0;
};

/// Sorts alignments by score, highest first, keeping the order of equal scores.
void rankAlignments(QList<Alignment>& alignments);

} // namespace detail

/// Every input that all `queries` match, best first. For each input, each query is aligned with
/// `fuzzyBestMatch` and the given parameters; an input that any query does not match is left
/// out. An input's alignment has the sum of the query scores as its score and the union of the
/// query results (`FuzzyResult::merge`) as its result. Equal scores keep the inputs' order. With
/// no queries, every input comes back with score 0 and `FuzzyResult::empty()`.
template <GapPenaltyFunction GapPenalty>
QList<Alignment>
fuzzyMatchAll(const QStringList& queries, const QStringList& inputs, Score matchScore,
              Score mismatchScore, GapPenalty&& gapPenalty, std::int64_t boundaryBonus = 8,
              std::int64_t camelCaseBonus = 7,
              std::int64_t firstCharBonusMultiplier = defaultFirstCharBonusMultiplier,
              std::int64_t consecutiveBonus = 11) {
    QList<Alignment> alignments;
    for (const QString& input : inputs) {
        detail::ScoreSum sum;
        FuzzyResult merged = FuzzyResult::empty();
        bool everyQueryMatches = true;
        for (const QString& query : queries) {
            const std::optional<Alignment> alignment =
                fuzzyBestMatch(query, input, matchScore, mismatchScore, gapPenalty, boundaryBonus,
                               camelCaseBonus, firstCharBonusMultiplier, consecutiveBonus);
            if (!alignment) {
                everyQueryMatches = false;
                continue;
            }
            sum.add(alignment->score);
            merged = alignment->result.merge(merged);
        }
        if (everyQueryMatches)
            alignments.append(Alignment{sum.total(), std::move(merged)});
    }
    detail::rankAlignments(alignments);
    return alignments;
}

/// `fuzzyMatchAll` with `defaultMatchScore` and `defaultMismatchScore`.
template <GapPenaltyFunction GapPenalty>
QList<Alignment>
fuzzyMatchAll(const QStringList& queries, const QStringList& inputs, GapPenalty&& gapPenalty,
              std::int64_t boundaryBonus = 8, std::int64_t camelCaseBonus = 7,
              std::int64_t firstCharBonusMultiplier = defaultFirstCharBonusMultiplier,
              std::int64_t consecutiveBonus = 11) {
    return fuzzyMatchAll(queries, inputs, defaultMatchScore, defaultMismatchScore, gapPenalty,
                         boundaryBonus, camelCaseBonus, firstCharBonusMultiplier, consecutiveBonus);
}

} // namespace quarrow

#pragma once

#include "matcher/Alignment.h"
#include "matcher/SaturatingArithmetic.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

/// On x86-64 with GCC the cell loop is compiled for the baseline instruction set, for AVX2 and for
/// AVX-512 (x86-64-v4), and the program picks the best the processor has when it loads: the wider
/// sets compare four or eight 64-bit gap values at once. Defining QUARROW_VECTOR_CLONES as empty
/// on the compiler's command line builds the baseline version alone.
#if !defined(QUARROW_VECTOR_CLONES)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define QUARROW_VECTOR_CLONES __attribute__((target_clones("default", "avx2", "arch=x86-64-v4")))
#else
#define QUARROW_VECTOR_CLONES
#endif
#endif

namespace quarrow::detail {

/// The scoring parameters of one alignment other than the gap penalty.
struct ScoringParameters {
    std::int64_t matchScore;
    std::int64_t mismatchScore;
    std::int64_t boundaryBonus;
    std::int64_t camelCaseBonus;
    std::int64_t firstCharBonusMultiplier;
    std::int64_t consecutiveBonus;
};

/// The working state of one `fuzzyBestMatch` call: the input's characters, which query/input
/// character pairs score positively, the gain pair(i, j) + B[i][j] of each diagonal step (the
/// bonus matrix B itself is kept for the last row only, whose bonus the score counts again), and
/// the cell values H, computed row by row in flat arrays. All of it is made in the constructor
/// except H.
///
/// Positions are 1-based as in the alignment: query position i stands for the query's character
/// i-1, input position j for the input's character j-1. Row i is computed for the columns
/// 1 ... n-(m-i), exactly the cells that the end column's values depend on (every column of the
/// last row, and through the diagonal one column fewer per row above); columns further right can
/// never be reached and are left alone.
class AlignmentTable {
public:
    AlignmentTable(const QString& query, const QString& input, const ScoringParameters& parameters);
    AlignmentTable(const AlignmentTable&) = delete;
    AlignmentTable& operator=(const AlignmentTable&) = delete;

    /// m, the number of query characters.
    qsizetype queryLength() const { return m_queryLength; }
    /// n, the number of input characters.
    qsizetype inputLength() const { return m_inputLength; }

    /// Computes H(i, j) for every cell, rows top to bottom:
    /// H = max(0, H(i-1, j-1) + pair(i, j) + B[i][j], H(i, j-k) - gapPenalty(k) for k = 1 ... j),
    /// calling `gapPenalty` exactly once for each k of each cell (in no particular order).
    template <typename GapPenalty> void computeCells(GapPenalty& gapPenalty);

    /// After `computeCells`: the best end column (ties to the smallest), the greedy traceback
    /// from it, and the alignment; no value when the traceback runs out of input.
    std::optional<Alignment> bestAlignment() const;

private:
    std::int64_t* row(qsizetype i) { return m_rows + (i % 2) * (m_inputLength + 1); }
    const std::int64_t* row(qsizetype i) const { return m_rows + (i % 2) * (m_inputLength + 1); }
    const std::int64_t* diagonalGains(qsizetype i) const {
        return m_values.data() + i * (m_inputLength + 1);
    }
    bool isPositive(qsizetype i, qsizetype j) const {
        return m_positive[static_cast<std::size_t>(i * (m_inputLength + 2) + j)] != 0;
    }

    qsizetype m_queryLength = 0;
    qsizetype m_inputLength = 0;
    QStringList m_inputCharacters;
    /// pair(i, j) > 0, for i = 0 ... m+1 and j = 0 ... n+1 (the border is false).
    std::vector<unsigned char> m_positive;
    /// One block of 64-bit values: pair(i, j) + B[i][j] for i = 0 ... m and j = 0 ... n; then
    /// B[m][j] for j = 0 ... n; then two rows of H, row i in half i % 2 (row 0 is all zeros).
    std::vector<std::int64_t> m_values;
    std::int64_t* m_lastRowBonus = nullptr;
    std::int64_t* m_rows = nullptr;
};

/// One gap value H(i, j-k) - gapPenalty(k) folded into a running maximum. The subtraction wraps
/// around; since cell values are never negative it can only overflow upwards, and does so exactly
/// when the penalty and the wrapped difference are both negative. That is recorded in the sign bit
/// of `overflowed`, and the cell then takes the saturated value, the 64-bit maximum. Free of
/// branches, so that runs of it vectorise.
inline void foldGapValue(std::int64_t cellValue, std::int64_t penalty, std::int64_t& best,
                         std::uint64_t& overflowed) {
    const auto difference = static_cast<std::int64_t>(static_cast<std::uint64_t>(cellValue) -
                                                      static_cast<std::uint64_t>(penalty));
    overflowed |= static_cast<std::uint64_t>(penalty & difference);
    best = difference > best ? difference : best;
}

template <typename GapPenalty>
QUARROW_VECTOR_CLONES void AlignmentTable::computeCells(GapPenalty& gapPenalty) {
    // Cells are computed in blocks of up to `lanes` neighbouring columns. The gaps of a block's
    // cells that reach back before the block only read finished cells, so they are compared for
    // all the block's cells at once, one earlier cell at a time (from cell t, gap lengths
    // first-t, first-t+1, ... for the block's cells). Then each cell of the block, left to right,
    // adds its diagonal and the gaps from the block's cells before it. Each cell asks for every
    // gap length 1 ... j exactly once.
    constexpr qsizetype lanes = 8;
    const auto penaltyFor = [&gapPenalty](qsizetype length) {
        return static_cast<std::int64_t>(gapPenalty(std::int64_t{length}));
    };
    for (qsizetype i = 1; i <= m_queryLength; ++i) {
        std::int64_t* current = row(i);
        const std::int64_t* previous = row(i - 1);
        const std::int64_t* gain = diagonalGains(i);
        const qsizetype lastColumn = m_inputLength - (m_queryLength - i);
        current[0] = 0;

        // `count` is a compile-time constant for whole blocks, so their lanes vectorise.
        const auto computeBlock = [&](qsizetype first, auto count) {
            std::int64_t best[lanes] = {};
            std::uint64_t overflowed[lanes] = {};
            for (qsizetype source = 0; source < first; ++source) {
                const std::int64_t value = current[source];
                for (qsizetype lane = 0; lane < count; ++lane)
                    foldGapValue(value, penaltyFor(first - source + lane), best[lane],
                                 overflowed[lane]);
            }
            for (qsizetype lane = 0; lane < count; ++lane) {
                const qsizetype j = first + lane;
                std::int64_t cell = std::max(best[lane], saturatingAdd(previous[j - 1], gain[j]));
                for (qsizetype source = first; source < j; ++source)
                    foldGapValue(current[source], penaltyFor(j - source), cell, overflowed[lane]);
                current[j] = (overflowed[lane] >> 63) != 0 ? scoreMax : cell;
            }
        };

        // A partial block goes first, where few earlier cells exist; whole blocks follow.
        qsizetype first = 1;
        if (lastColumn > 0 && lastColumn % lanes != 0) {
            computeBlock(first, lastColumn % lanes);
            first += lastColumn % lanes;
        }
        for (; first <= lastColumn; first += lanes)
            computeBlock(first, std::integral_constant<qsizetype, lanes>{});
    }
}

} // namespace quarrow::detail

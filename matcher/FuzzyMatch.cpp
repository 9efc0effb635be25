/*
 * Sorts alignments by descending score with a stable sort, so alignments with equal scores keep
 * their order.
 */
#include "matcher/FuzzyMatch.h"

#include <algorithm>

namespace quarrow::detail {

void rankAlignments(QList<Alignment>& alignments) {
    std::stable_sort(alignments.begin(), alignments.end(),
                     [](const Alignment& a, const Alignment& b) { return a.score > b.score; });
}

} // namespace quarrow::detail

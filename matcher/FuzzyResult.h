#pragma once

#include "matcher/FuzzyResultSegment.h"

#include <QList>
#include <QString>

class QDebug;

namespace quarrow {

/// Which characters of one input text matched: a list of `gap` and `match` segments that covers
/// the input's characters in input order. Neighbouring segments may be of the same kind (the
/// characters around a match are reported as one-character gaps).
struct FuzzyResult {
    /// The segments in input order.
    QList<FuzzyResultSegment> segments;

    /// The one shared result with no segments, made on first use.
    static const FuzzyResult& empty();

    /// Whether the result has no segments.
    bool isEmpty() const { return segments.isEmpty(); }

    /// `front` followed by `back`. Empty segments at the seam (the front's last, the back's
    /// first) are removed first, repeatedly; when either side is then empty the other is the
    /// result; when the front's last and the back's first segment are of the same kind they fuse
    /// into one segment. Segments away from the seam are never fused.
    static FuzzyResult concatenate(const FuzzyResult& front, const FuzzyResult& back);

    /// The union of this result and `other`, two results over the same input: a character is
    /// matched when either marks it matched. Built front to back: of the two first segments a
    /// `match` beats a `gap`, of two matches the longer and of two gaps the shorter is taken (this
    /// result's on a tie); the taken segment's length is dropped from the front of the other
    /// result (`dropFirst`, which may split a segment), and the taken segment is concatenated in
    /// front of the union of the two remainders. When either result is empty the other is the
    /// union.
    FuzzyResult merge(const FuzzyResult& other) const;

    /// This result without its first `count` characters. A count of 0 or less changes nothing;
    /// dropping from an empty result gives `empty()`. Whole segments go while the count covers
    /// them; a segment the count ends inside keeps its kind and loses its first characters, and is
    /// concatenated (as in `concatenate`) with the segments after it.
    FuzzyResult dropFirst(qsizetype count) const;

    /// The input text: the characters of all segments joined in order.
    QString asString() const;

    /// Equal when both have the same number of segments and the segments are pairwise equal.
    friend bool operator==(const FuzzyResult& a, const FuzzyResult& b) = default;
};

/// One `gap` segment per user-perceived character of `text`, none fused.
FuzzyResult gapSegments(const QString& text);

/// Writes the result as its list of segments.
QDebug operator<<(QDebug debug, const FuzzyResult& result);

} // namespace quarrow

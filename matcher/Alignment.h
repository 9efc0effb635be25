#pragma once

#include "matcher/FuzzyResult.h"
#include "matcher/Score.h"

#include <QString>

class QDebug;

namespace quarrow {

/// The best alignment of a query in an input: its score and which input characters matched.
struct Alignment {
    /// The alignment's score; higher is better.
    Score score;
    /// The input's characters as gap and match segments.
    FuzzyResult result;

    /// Two lines: the input text, a line break, then one "*" under each matched character and one
    /// " " under each unmatched one (the marks line up when each character takes one column).
    QString highlight() const;

    /// The input text: the characters of all segments joined in order.
    QString asString() const;

    /// Equal when the scores and the results are equal.
    friend bool operator==(const Alignment& a, const Alignment& b) = default;
};

/// Writes the alignment as its score and segments.
QDebug operator<<(QDebug debug, const Alignment& alignment);

} // namespace quarrow

#pragma once

#include <QtGlobal>
#include <compare>
#include <cstdint>

class QDebug;

namespace quarrow {

/// The score of an alignment: a signed 64-bit integer, higher is better. Written as an integer
/// literal where a `Score` is expected (`Score score = 16;`); equality and ordering compare
/// `value`.
struct Score {
    /// The score itself.
    std::int64_t value = 0;

    constexpr Score() = default;
    constexpr Score(std::int64_t value) // implicit, so that an integer literal is a Score
        : value(value) {}

    friend constexpr bool operator==(Score, Score) = default;
    friend constexpr std::strong_ordering operator<=>(Score, Score) = default;
};

/// Writes the score as its integer value.
QDebug operator<<(QDebug debug, Score score);

} // namespace quarrow

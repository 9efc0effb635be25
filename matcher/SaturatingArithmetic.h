#pragma once

#include <cstdint>
#include <limits>

/// Saturating signed 64-bit arithmetic for the matcher's scores. A value whose exact result lies
/// outside the signed 64-bit range becomes the nearest limit instead of wrapping. Internal.
namespace quarrow::detail {

using Wide = __int128;

inline constexpr std::int64_t scoreMax = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t scoreMin = std::numeric_limits<std::int64_t>::min();

/// `value` clamped to the signed 64-bit range.
constexpr std::int64_t saturated(Wide value) {
    if (value > scoreMax)
        return scoreMax;
    if (value < scoreMin)
        return scoreMin;
    return static_cast<std::int64_t>(value);
}

/// a + b, saturated.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? scoreMax : scoreMin;
}

/// factor × sum, where `sum` is an exact sum of a few 64-bit values, saturated.
constexpr std::int64_t saturatingProduct(std::int64_t factor, Wide sum) {
    Wide product = 0;
    if (!__builtin_mul_overflow(static_cast<Wide>(factor), sum, &product))
        return saturated(product);
    return (factor < 0) == (sum < 0) ? scoreMax : scoreMin;
}

} // namespace quarrow::detail

#pragma once

#include <QString>
#include <optional>
#include <ranges>

namespace corvane {

/// Enumerations whose cases have text raw values provide `rawValue(Enum)` and
/// specialise this: the case whose raw value equals `text` exactly, else none.
template <typename Enum> std::optional<Enum> fromRawValue(const QString& text);

/// The first of `cases` whose raw value equals `text` exactly, else none: the
/// body of a `fromRawValue` specialisation over its enumeration's list of cases.
template <std::ranges::input_range Cases>
std::optional<std::ranges::range_value_t<Cases>> caseWithRawValue(const Cases& cases,
                                                                  const QString& text) {
    for (const auto value : cases) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

} // namespace corvane

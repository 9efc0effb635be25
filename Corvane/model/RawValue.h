#pragma once

#include <QString>
#include <array>
#include <cstddef>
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

/// One case of an enumeration and its text raw value (UTF-8): a row of the one
/// table from which an enumeration answers both `rawValue` and `fromRawValue`.
template <typename Enum> struct RawValueCase {
    Enum value;
    const char* text;
};

/// The raw value of `value` in `table`; empty when the table lacks the case.
template <typename Enum, std::size_t N>
QString rawValueIn(const std::array<RawValueCase<Enum>, N>& table, Enum value) {
    for (const RawValueCase<Enum>& row : table) {
        if (row.value == value)
            return QString::fromUtf8(row.text);
    }
    return {};
}

/// The first case of `table` whose raw value equals `text` exactly
/// (case-sensitive, no trimming), else none.
template <typename Enum, std::size_t N>
std::optional<Enum> caseIn(const std::array<RawValueCase<Enum>, N>& table, const QString& text) {
    for (const RawValueCase<Enum>& row : table) {
        if (text == QString::fromUtf8(row.text))
            return row.value;
    }
    return std::nullopt;
}

} // namespace corvane

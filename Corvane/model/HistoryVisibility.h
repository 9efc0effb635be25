#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// When history rows are listed. Raw values are the English labels, which is
/// also what the user defaults hold.
enum class HistoryVisibility { Always, OnlyInBrowsers, Never };

/// "Always", "Only in Browsers" or "Never".
QString rawValue(HistoryVisibility value);

/// The case whose raw value equals `text` exactly (case and spaces included).
template <> std::optional<HistoryVisibility> fromRawValue<HistoryVisibility>(const QString& text);

/// The three cases in order.
inline constexpr std::array<HistoryVisibility, 3> allHistoryVisibilities{
    HistoryVisibility::Always, HistoryVisibility::OnlyInBrowsers, HistoryVisibility::Never};

} // namespace corvane

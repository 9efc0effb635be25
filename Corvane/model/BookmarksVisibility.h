#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// When bookmarks rows are listed. Raw values are the English labels, which is
/// also what the user defaults hold.
enum class BookmarksVisibility { Always, OnlyInBrowsers, Never };

/// "Always", "Only in Browsers" or "Never".
QString rawValue(BookmarksVisibility value);

/// The case whose raw value equals `text` exactly (case and spaces included).
template <>
std::optional<BookmarksVisibility> fromRawValue<BookmarksVisibility>(const QString& text);

/// The three cases in order.
inline constexpr std::array<BookmarksVisibility, 3> allBookmarksVisibilities{
    BookmarksVisibility::Always, BookmarksVisibility::OnlyInBrowsers, BookmarksVisibility::Never};

} // namespace corvane

#include "BookmarksVisibility.h"

namespace corvane {

namespace {

constexpr std::array<RawValueCase<BookmarksVisibility>, 3> kRawValues{{
    {BookmarksVisibility::Always, "Always"},
    {BookmarksVisibility::OnlyInBrowsers, "Only in Browsers"},
    {BookmarksVisibility::Never, "Never"},
}};

} // namespace

QString rawValue(BookmarksVisibility value) {
    return rawValueIn(kRawValues, value);
}

template <>
std::optional<BookmarksVisibility> fromRawValue<BookmarksVisibility>(const QString& text) {
    return caseIn(kRawValues, text);
}

} // namespace corvane

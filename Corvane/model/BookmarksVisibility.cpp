#include "BookmarksVisibility.h"

namespace corvane {

namespace {

// Each raw value is also the localisation key of the case's name.
constexpr std::array<RawValueCase<BookmarksVisibility>, 3> kRawValues{{
    {BookmarksVisibility::Always, QT_TRANSLATE_NOOP("Corvane", "Always")},
    {BookmarksVisibility::OnlyInBrowsers, QT_TRANSLATE_NOOP("Corvane", "Only in Browsers")},
    {BookmarksVisibility::Never, QT_TRANSLATE_NOOP("Corvane", "Never")},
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

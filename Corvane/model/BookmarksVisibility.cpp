#include "BookmarksVisibility.h"

namespace corvane {

QString rawValue(BookmarksVisibility value) {
    switch (value) {
    case BookmarksVisibility::Always:
        return QStringLiteral("Always");
    case BookmarksVisibility::OnlyInBrowsers:
        return QStringLiteral("Only in Browsers");
    case BookmarksVisibility::Never:
        return QStringLiteral("Never");
    }
    return {};
}

template <>
std::optional<BookmarksVisibility> fromRawValue<BookmarksVisibility>(const QString& text) {
    return caseWithRawValue(allBookmarksVisibilities, text);
}

} // namespace corvane

#include "HistoryVisibility.h"

namespace corvane {

QString rawValue(HistoryVisibility value) {
    switch (value) {
    case HistoryVisibility::Always:
        return QStringLiteral("Always");
    case HistoryVisibility::OnlyInBrowsers:
        return QStringLiteral("Only in Browsers");
    case HistoryVisibility::Never:
        return QStringLiteral("Never");
    }
    return {};
}

template <> std::optional<HistoryVisibility> fromRawValue<HistoryVisibility>(const QString& text) {
    return caseWithRawValue(allHistoryVisibilities, text);
}

} // namespace corvane

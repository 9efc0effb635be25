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

template <>
std::optional<HistoryVisibility> fromRawValue<HistoryVisibility>(const QString& text) {
    for (HistoryVisibility value : allHistoryVisibilities) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

} // namespace corvane

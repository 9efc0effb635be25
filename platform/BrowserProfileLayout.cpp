#include "BrowserProfileLayout.h"

namespace corvane::platform {

BrowserProfileLayout::BrowserProfileLayout(Table table, QString homeDirectory)
    : table_(table), home_(std::move(homeDirectory)) {}

std::optional<QString>
BrowserProfileLayout::relativeProfileDirectory(const QString& bundleIdentifier) const {
    return std::nullopt; // the two tables come with the browser catalogue
}

std::optional<QString> BrowserProfileLayout::profileDirectory(const QString& bundleIdentifier) const {
    auto relative = relativeProfileDirectory(bundleIdentifier);
    if (!relative)
        return std::nullopt;
    return home_ + QLatin1Char('/') + *relative;
}

} // namespace corvane::platform

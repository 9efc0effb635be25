#include "commandbar/CommandCellIcons.h"

#include "browser/FaviconFinder.h"
#include "platform/Workspace.h"

#include <QFileInfo>

namespace corvane {

std::optional<QImage> LiveCommandCellIcons::cachedFavicon(const QString& identifier) {
    return favicons_.cachedFavicon(identifier);
}

void LiveCommandCellIcons::downloadFavicon(const QString& url, const QString& identifier,
                                           FaviconCompletion completion) {
    favicons_.download(url, identifier, std::move(completion));
}

std::optional<QIcon> LiveCommandCellIcons::applicationIconForURL(const QString& url) {
    const std::optional<QString> desktopId = workspace_.defaultApplicationForURL(url);
    if (!desktopId)
        return std::nullopt;
    return applicationIcon(workspace_.applicationIconName(*desktopId));
}

QIcon applicationIcon(const QString& iconName) {
    QIcon icon;
    if (QFileInfo(iconName).isAbsolute())
        icon = QIcon(iconName);
    else if (!iconName.isEmpty())
        icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return icon;
}

} // namespace corvane

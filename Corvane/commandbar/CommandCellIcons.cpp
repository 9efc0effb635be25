/*
 * `LiveCommandCellIcons` passes favicon lookups and downloads straight to the favicon finder. It
 * finds a URL's application icon by asking the workspace for the default application and then its
 * icon name. `applicationIcon` turns that name into an icon, falling back to the generic
 * executable theme icon.
 */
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
    // When no default application is known, the result is none, without the generic fallback.
    const std::optional<QString> desktopId = workspace_.defaultApplicationForURL(url);
    if (!desktopId)
        return std::nullopt;
    return applicationIcon(workspace_.applicationIconName(*desktopId));
}

namespace {

/// Whether `icon` draws anything: a file icon whose file is missing or not an
/// image is not null, yet gives no pixmap.
bool isDrawable(const QIcon& icon) {
    // Requesting a 32×32 pixmap is what shows whether the icon can really be drawn.
    return !icon.isNull() && !icon.pixmap(QSize(32, 32)).isNull();
}

} // namespace

std::optional<QIcon> applicationIcon(const QString& iconName) {
    QIcon icon;
    // An empty or relative name that is not a theme icon leaves `icon` null, so the generic icon
    // is tried next.
    if (QFileInfo(iconName).isAbsolute())
        icon = QIcon(iconName);
    else if (!iconName.isEmpty())
        icon = QIcon::fromTheme(iconName);
    if (!isDrawable(icon))
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!isDrawable(icon))
        return std::nullopt;
    return icon;
}

} // namespace corvane

/*
 * Maps a browser to the files it keeps on this machine. The profile folder comes from the
 * installed profile layout, looked up by the browser's raw value. Bookmark locations are built
 * from that folder, except for the Firefox family, whose places database the catalogue looks up.
 * findPlacesDatabase scans a profiles folder one level deep for that database.
 */
#include "BrowserFiles.h"

#include "browser/BrowserCatalogue.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/Services.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace corvane {

std::optional<QString> profileDirectory(Browser browser) {
    return platform::browserProfiles().profileDirectory(rawValue(browser));
}

std::optional<QString> bookmarksFileURL(BrowserCatalogue& catalogue, Browser browser) {
    const std::optional<BrowserFamily> family = browserFamily(browser);
    if (!family)
        return std::nullopt; // NetNewsWire keeps no bookmarks
    // The Firefox family keeps bookmarks in a per-profile database, so the catalogue's lookup
    // replaces the fixed file names below.
    if (*family == BrowserFamily::FirefoxFamily)
        return catalogue.placesDatabase(browser);
    const std::optional<QString> folder = profileDirectory(browser);
    if (!folder)
        return std::nullopt;
    QString fileName = QStringLiteral("Bookmarks");
    if (browser == Browser::Safari)
        fileName = QStringLiteral("Bookmarks.plist");
    else if (browser == Browser::Orion)
        fileName = QStringLiteral("favourites.plist");
    return QDir(*folder).filePath(fileName);
}

std::optional<QString> findPlacesDatabase(const QString& profilesFolder) {
    if (profilesFolder.isEmpty())
        return std::nullopt; // never the working directory
    // QDirIterator hands the entries over in the file system's own order; a
    // folder that cannot be listed simply yields nothing.
    QDirIterator entries(profilesFolder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        // Each entry gets the database name appended: "/p/abc.default" becomes
        // "/p/abc.default/places.sqlite". A plain-file entry gives a path that cannot exist.
        const QString candidate = entries.next() + QStringLiteral("/places.sqlite");
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace corvane

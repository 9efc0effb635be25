#pragma once

#include "browser/BrowserFiles.h"
#include "model/Browser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <mutex>
#include <optional>

namespace corvane {

/// What the program knows about the browsers on this machine, each part made on
/// first use and kept for the catalogue's lifetime (the application context
/// holds the one the program uses):
/// - the installed browsers, discovered once from the platform's web-handler
///   applications (`InstalledBrowsers::discover`);
/// - the display-name table, filled only by that discovery;
/// - one places-database location per Firefox-family browser, stored the first
///   time a search finds one and used from then on without looking at the disk.
///
/// Every member may be called from any thread.
class BrowserCatalogue final {
public:
    BrowserCatalogue() = default;
    BrowserCatalogue(const BrowserCatalogue&) = delete;
    BrowserCatalogue& operator=(const BrowserCatalogue&) = delete;

    /// The installed known browsers sorted by display name. The first call asks
    /// `platform::webHandlers()` and records the display names; later calls
    /// return the same list (a browser installed meanwhile is not noticed).
    QList<Browser> installedBrowsers();

    /// The recorded display name of `browser`, else its bundle identifier. Does
    /// not start the discovery.
    QString displayName(Browser browser) const;

    /// The "places.sqlite" of a Firefox-family browser. On Linux, when the
    /// browser's ini files name default profiles (`iniDefaultProfiles`), it is
    /// the places file of the first of them that has one (none when none has),
    /// read afresh on every call so a change of default profile is followed.
    /// Otherwise: the stored location when there is one; else
    /// `findPlacesDatabase` on the browser's profile folder, storing a found
    /// location for the catalogue's lifetime. A search that finds nothing stores
    /// nothing, so the next call searches again. None for every other browser.
    std::optional<QString> placesDatabase(Browser browser);

private:
    mutable std::mutex discoveryMutex_; // held for the whole discovery
    std::optional<QList<Browser>> installed_;

    mutable std::mutex namesMutex_;
    QHash<QString, QString> displayNames_;

    std::mutex placesMutex_; // held for the whole search, so one location is stored
    std::array<std::optional<QString>, 3> placesLocations_; // FireFox, Floorp, ZenBrowser
};

} // namespace corvane

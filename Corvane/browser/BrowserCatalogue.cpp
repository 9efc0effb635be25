/*
 * Gathers browser facts lazily and keeps them behind three mutexes. installedBrowsers runs
 * discovery once under discoveryMutex_ and merges the display names under namesMutex_, which
 * displayName also takes. placesDatabase maps Firefox-family browsers to slots in placesLocations_
 * and keeps found places files under placesMutex_. The exception is Linux with ini-named default
 * profiles, which is resolved afresh on every call.
 */
#include "BrowserCatalogue.h"

#include "browser/BrowserFiles.h"
#include "browser/FirefoxProfiles.h"
#include "browser/InstalledBrowsers.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/Services.h"
#include "platform/WebHandlerApplications.h"

#include <QFileInfo>

namespace corvane {
namespace {

/// The slot of a Firefox-family browser in the places table, else none.
std::optional<size_t> placesSlot(Browser browser) {
    // The slot numbers follow the order of placesLocations_.
    switch (browser) {
    case Browser::FireFox:
        return 0;
    case Browser::Floorp:
        return 1;
    case Browser::ZenBrowser:
        return 2;
    default:
        return std::nullopt;
    }
}

} // namespace

QList<Browser> BrowserCatalogue::installedBrowsers() {
    // Held for the whole discovery, so concurrent first calls discover only once and later callers
    // wait for its result.
    std::lock_guard discovery(discoveryMutex_);
    if (!installed_) {
        const InstalledBrowsers found =
            InstalledBrowsers::discover(platform::webHandlers().applicationsOpeningHttps());
        {
            // Only the insert holds namesMutex_, so displayName waits briefly rather than for the
            // whole discovery.
            std::lock_guard names(namesMutex_);
            displayNames_.insert(found.displayNames);
        }
        installed_ = found.browsers;
    }
    return *installed_;
}

QString BrowserCatalogue::displayName(Browser browser) const {
    const QString identifier = rawValue(browser);
    std::lock_guard names(namesMutex_);
    // Without a recorded name, the bundle identifier itself is returned.
    return displayNames_.value(identifier, identifier);
}

std::optional<QString> BrowserCatalogue::placesDatabase(Browser browser) {
    const std::optional<size_t> slot = placesSlot(browser);
    if (!slot)
        return std::nullopt;
    const std::optional<QString> profiles = profileDirectory(browser);
    if (profiles &&
        platform::browserProfiles().table() == platform::BrowserProfileLayout::Table::Linux) {
        // The profile the browser itself uses, not the first folder listed: an
        // old profile may linger beside it.
        const QStringList named = iniDefaultProfiles(*profiles);
        if (!named.isEmpty()) {
            for (const QString& profile : named) {
                const QString places = profile + QStringLiteral("/places.sqlite");
                if (QFileInfo::exists(places))
                    return places;
            }
            // Named profiles without a places file give none, with no fallback to the stored
            // location or a search.
            return std::nullopt;
        }
    }
    std::lock_guard places(placesMutex_);
    std::optional<QString>& stored = placesLocations_[*slot];
    if (stored)
        return stored;
    // No profile folder gives none and leaves the slot empty.
    if (!profiles)
        return std::nullopt;
    // A search that finds nothing stores none, so the slot stays empty and the next call searches
    // again.
    stored = findPlacesDatabase(*profiles);
    return stored;
}

} // namespace corvane

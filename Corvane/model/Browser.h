#pragma once

#include "model/RawValue.h"

#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace corvane {

/// The twenty-one known browsers. The raw value is the bundle identifier; an
/// absent `std::optional<Browser>` means no known browser.
enum class Browser {
    Chrome,
    ChromeChromium,
    ChromeCanary,
    Edge,
    EdgeDev,
    EdgeBeta,
    EdgeCanary,
    Safari,
    Brave,
    BraveBeta,
    BraveNightly,
    Vivaldi,
    Opera,
    Arc,
    Wavebox,
    Sidekick,
    FireFox,
    Floorp,
    NetNewsWire,
    Orion,
    ZenBrowser,
};

/// The bundle identifier of `browser`.
QString rawValue(Browser browser);

/// The case whose bundle identifier equals `bundleIdentifier` exactly
/// (case-sensitive, no trimming), else none. This is the one mapping from an
/// application to a browser.
template <> std::optional<Browser> fromRawValue<Browser>(const QString& bundleIdentifier);

/// All cases in declaration order.
const std::array<Browser, 21>& allBrowsers();

/// Hashes the bundle identifier, so hashed containers of browsers agree with
/// hashed containers of identifiers.
size_t qHash(Browser browser, size_t seed = 0) noexcept;

// ---- Families ---------------------------------------------------------------

/// The three families that every per-browser rule keys on.
enum class BrowserFamily {
    SafariLike,    ///< `Safari`, `Orion`
    FirefoxFamily, ///< `FireFox`, `Floorp`, `ZenBrowser`
    ChromiumLike,  ///< every other browser except `NetNewsWire`
};

/// The family of `browser`; none for `NetNewsWire`, which has a current article
/// but no tabs, history or bookmarks.
std::optional<BrowserFamily> browserFamily(Browser browser);

/// `Safari` or `Orion`.
bool isSafariLike(Browser browser);
/// `FireFox`, `Floorp` or `ZenBrowser`.
bool isFirefoxFamily(Browser browser);
/// One of the fifteen Chromium-like browsers (neither Safari-like, nor of the
/// Firefox family, nor `NetNewsWire`).
bool isChromiumLike(Browser browser);

// ---- Files ------------------------------------------------------------------

/// The browser's profile folder: the home folder plus the installed profile
/// layout's relative folder (for the Firefox family, the folder holding the
/// profiles). None when the browser has no folder in that layout (always for
/// `NetNewsWire`). Existence is not checked.
std::optional<QString> profileDirectory(Browser browser);

/// Where the browser keeps its bookmarks: "Bookmarks.plist" (Safari),
/// "favourites.plist" (Orion) or "Bookmarks" (Chromium-like) in the profile
/// folder; for the Firefox family the "places.sqlite" of the first profile that
/// has one (see `BrowserCatalogue::placesDatabase`, which caches it once found).
/// None without a profile folder, and for the Firefox family while no profile
/// holds the file.
std::optional<QString> bookmarksFileURL(Browser browser);

/// The first "places.sqlite" one level below `profilesFolder`: the folder's
/// direct entries, hidden ones included, are taken in the order the file system
/// lists them (unsorted), and the first entry whose "places.sqlite" exists wins.
/// Entries need not be folders; a plain file simply never qualifies. None when
/// no entry qualifies or the folder cannot be listed.
std::optional<QString> findPlacesDatabase(const QString& profilesFolder);

// ---- Installed browsers -----------------------------------------------------

/// The display name the discovery of installed browsers recorded for the
/// browser, else its bundle identifier (also before the discovery has run).
QString displayName(Browser browser);

/// The known browsers installed on this machine, sorted by display name. Found
/// once per process on first call (see `BrowserCatalogue`).
QList<Browser> installedBrowsers();

} // namespace corvane

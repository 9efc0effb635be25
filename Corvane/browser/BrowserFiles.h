#pragma once

#include "model/Browser.h"

#include <QList>
#include <QString>
#include <optional>

/// Where a browser keeps its files on this machine.
namespace corvane {

class BrowserCatalogue;

// ---- Files ------------------------------------------------------------------

/// The browser's profile folder: the home folder plus the installed profile
/// layout's relative folder (for the Firefox family, the folder holding the
/// profiles). None when the browser has no folder in that layout (always for
/// `NetNewsWire`). Existence is not checked.
std::optional<QString> profileDirectory(Browser browser);

/// Where the browser keeps its bookmarks: "Bookmarks.plist" (Safari),
/// "favourites.plist" (Orion) or "Bookmarks" (Chromium-like) in the profile
/// folder; for the Firefox family the "places.sqlite" of the first profile that
/// has one (`catalogue.placesDatabase`, which caches it once found). None
/// without a profile folder, and for the Firefox family while no profile holds
/// the file.
std::optional<QString> bookmarksFileURL(BrowserCatalogue& catalogue, Browser browser);

/// The first "places.sqlite" one level below `profilesFolder`: the folder's
/// direct entries, hidden ones included, are taken in the order the file system
/// lists them (unsorted), and the first entry whose "places.sqlite" exists wins.
/// Entries need not be folders; a plain file simply never qualifies. None when
/// no entry qualifies or the folder cannot be listed.
std::optional<QString> findPlacesDatabase(const QString& profilesFolder);

} // namespace corvane

#pragma once

#include "browser/BrowserFiles.h"
#include "model/BookmarkCommand.h"
#include "model/Browser.h"

#include <QList>
#include <array>
#include <mutex>
#include <optional>

namespace corvane {

class HistoryConnections;
class SafariFolderBookmark;

/// The kept bookmark lists, one per browser, for the command bar: made by
/// `readBookmarks` on first request and replaced by `reloadBookmarks`, so that
/// typing never touches the disk.
class BookmarkLists final {
public:
    /// Reads the Firefox family's bookmarks on `connections` (which also finds
    /// the browsers' files) and Safari's under `safariFolder`'s grant; both must
    /// outlive the lists.
    BookmarkLists(HistoryConnections& connections, const SafariFolderBookmark& safariFolder)
        : connections_(connections)
        , safariFolder_(safariFolder) {}
    BookmarkLists(const BookmarkLists&) = delete;
    BookmarkLists& operator=(const BookmarkLists&) = delete;

    /// A fresh list of the browser's bookmarks, read from its store
    /// (`bookmarksFileURL`) with the reader of its family, in the order the
    /// reader gives them (nothing sorted, duplicates kept). It never fails: every
    /// failure gives the empty list.
    /// - Chromium-like: the "Bookmarks" JSON file (`BookmarksFile`), bookmark bar,
    ///   then other, then synced bookmarks. Failures print nothing.
    /// - Safari: only while the Safari folder grant holds a folder (`url`); the
    ///   file is read between `beginAccess` and `endAccess` of the granted folder.
    ///   Failures print nothing.
    /// - Orion: "favourites.plist" (`OrionBookmarksRoot`); a file that cannot be
    ///   read or decoded prints the failure's description as one line.
    /// - Firefox family: `FirefoxBookmarks::read` on the browser's history
    ///   connection (so its snapshot copy).
    /// - NetNewsWire: always empty.
    QList<BookmarkCommand> readBookmarks(Browser browser) const;

    /// The browser's kept list, read once on first request (safely against
    /// concurrent first use); always empty for `NetNewsWire`.
    QList<BookmarkCommand> cachedBookmarks(Browser browser);

    /// Re-reads lists as the settings say: nothing when "bookmarksVisibility"
    /// is `Never`; with a "bookmarksSource" browser only its list (nothing for
    /// `NetNewsWire`); without one the lists of all twenty browsers, Safari
    /// first, then the Chromium-like ones, the Firefox family and Orion. Main
    /// thread only.
    void reloadBookmarks();

    /// The browsers that `reloadBookmarks` refreshes when no source is set, in
    /// that order.
    static const std::array<Browser, 20>& reloadOrder();

private:
    void replace(Browser browser, QList<BookmarkCommand> list);
    QList<BookmarkCommand> readSafari(const QString& path) const;
    QList<BookmarkCommand> readFirefox(Browser browser) const;

    HistoryConnections& connections_;
    const SafariFolderBookmark& safariFolder_;
    std::mutex lock_;
    std::array<std::optional<QList<BookmarkCommand>>, 21> lists_;
};

/// The browser whose bookmarks the command bar lists and in which a chosen
/// bookmark opens, from "bookmarksVisibility" (V), "bookmarksSource" (S) and
/// the command bar's `activeBrowser` (A):
/// - V `Never`: none;
/// - V `Always`: S, else A, else the catalogue browser that is the default
///   browser (`App::defaultBrowserBundleIdentifier`), else none;
/// - V `OnlyInBrowsers`: none without A, else S, else A.
std::optional<Browser> bookmarksBrowser(std::optional<Browser> activeBrowser);

} // namespace corvane

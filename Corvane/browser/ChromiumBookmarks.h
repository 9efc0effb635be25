#pragma once

#include "model/BookmarkCommand.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace corvane {

/// One node of a Chromium-like "Bookmarks" file: a folder or an entry.
struct BookmarksFileBookmark {
    /// "folder" marks a folder; any other text an entry that may be listed.
    QString type;
    /// The title shown in the command bar.
    QString name;
    /// The address; none when the key is absent or null.
    std::optional<QString> url;
    /// The sub-nodes in file order; none when the key is absent or null.
    std::optional<QList<BookmarksFileBookmark>> children;
};

/// The three root folders of the file.
struct BookmarksFileRoots {
    BookmarksFileBookmark bookmark_bar;
    BookmarksFileBookmark other;
    BookmarksFileBookmark synced;
};

/// A Chromium-like browser's "Bookmarks" file (JSON).
struct BookmarksFile {
    BookmarksFileRoots roots;

    /// Decodes the whole file, or none. Keys not named by the records are
    /// ignored wherever they stand. The file fails as a whole when it is no
    /// JSON object, when "roots" or one of its three roots is missing, when a
    /// node anywhere lacks "type" or "name" (or has null there), or when any
    /// named key holds another JSON type than its field ("url" a number,
    /// "children" an object, ...). Nesting deeper than `maxDepth` folders fails
    /// too. With `error`, a failure leaves its reason there.
    static std::optional<BookmarksFile> decode(const QByteArray& json, QString* error = nullptr);

    /// Deepest folder nesting read; deeper files do not decode.
    static constexpr int maxDepth = 512;
};

/// Appends the entries below `node` to `list`, depth first in file order: a
/// child of type "folder" (exactly) is walked at its place, before its next
/// sibling, and is never listed itself; any other child is listed with its
/// `name` and `url` when it has a `url` that does not begin with the ten
/// lower-case letters "javascript" (compared case-sensitively). The children
/// of a non-folder are never visited. Texts are kept as they are.
void flattenChromiumBookmarks(QList<BookmarkCommand>& list, const BookmarksFileBookmark& node);

/// The entries of a decoded file: the bookmark bar's, then the other
/// bookmarks', then the synced ones'.
QList<BookmarkCommand> chromiumBookmarkCommands(const BookmarksFile& file);

} // namespace corvane

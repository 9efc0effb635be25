#pragma once

#include "model/BookmarkCommand.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace corvane {

/// The dictionary of a Safari bookmark that holds its title.
struct BookmarksPlistURIDict {
    /// "title": the title shown in the command bar.
    QString title;
};

/// One node of Safari's "Bookmarks.plist": the top-level dictionary is the
/// root node; folders and entries below it are nodes too.
struct BookmarksPlistBookmark {
    /// "WebBookmarkType": "WebBookmarkTypeList" marks a folder.
    QString type;
    /// "URLString": the address.
    std::optional<QString> url;
    /// "URIDictionary": holds the title.
    std::optional<BookmarksPlistURIDict> uriDict;
    /// "Children": the sub-nodes in file order.
    std::optional<QList<BookmarksPlistBookmark>> children;

    /// Decodes the whole file (binary or XML property list), or none. Keys
    /// not named by the records are ignored. The file fails as a whole when it
    /// is no property list, its top level is no dictionary, a node anywhere
    /// lacks "WebBookmarkType", a "URIDictionary" lacks "title", or a named key
    /// holds another type than its field. With `error`, a failure leaves its
    /// reason there.
    static std::optional<BookmarksPlistBookmark> decode(const QByteArray& plist,
                                                        QString* error = nullptr);
};

/// Appends the entries below `node` to `list`, depth first in file order: a
/// child of type "WebBookmarkTypeList" (exactly) is walked at its place; any
/// other child is listed with its title and address when it has both a
/// "URLString" and a "URIDictionary". The children of a non-folder are never
/// visited, and addresses are not filtered.
void flattenSafariBookmarks(QList<BookmarkCommand>& list, const BookmarksPlistBookmark& node);

} // namespace corvane

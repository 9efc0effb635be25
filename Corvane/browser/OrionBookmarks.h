#pragma once

#include "model/BookmarkCommand.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace corvane {

/// One item of Orion's "favourites.plist".
struct OrionBookmark {
    /// "type": the item's kind; only "bookmark" is listed.
    QString type;
    /// "url": the address.
    QString url;
    /// "title": the title shown in the command bar.
    QString title;
};

/// Orion's "favourites.plist": its top-level dictionary maps item keys, which
/// carry no meaning beyond naming the items, to item dictionaries.
struct OrionBookmarksRoot {
    /// The items that decoded, by item key.
    QMap<QString, OrionBookmark> items;

    /// Decodes the file (binary or XML property list). Each item stands on its
    /// own: an item that is no dictionary, lacks "type", "url" or "title", or
    /// holds another type there is left out and the others still count. Only
    /// bytes that are no property list, or a top level that is no dictionary,
    /// fail the file; `error` then receives the decoder's message.
    static std::optional<OrionBookmarksRoot> decode(const QByteArray& plist,
                                                    QString* error = nullptr);
};

/// The items of type "bookmark" (exactly), in the map's own order, which is
/// neither the file's order nor meaningful.
QList<OrionBookmark> filterOrionBookmarks(const QMap<QString, OrionBookmark>& items);

} // namespace corvane

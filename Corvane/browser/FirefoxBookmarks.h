#pragma once

#include "base/SQLiteDatabase.h"
#include "model/BookmarkCommand.h"

#include <QList>
#include <QString>

namespace corvane {

/// The bookmarks of a Firefox-family "places.sqlite".
class FirefoxBookmarks final {
public:
    FirefoxBookmarks() = delete;

    /// The one statement run, fixed text without parameters: each bookmark's
    /// title with the address of the place it points to.
    static const QString& query();

    /// Every row of `query` on `connection`, in the order SQLite returns them.
    /// A row counts when it holds two non-null texts (a bookmark with no title,
    /// or a value stored as another type, is skipped); a bookmark whose place
    /// is missing drops out in the join. A statement that cannot be prepared
    /// gives the empty list; a failure while stepping keeps the rows read so far.
    static QList<BookmarkCommand> read(const SQLiteConnection& connection);
};

} // namespace corvane

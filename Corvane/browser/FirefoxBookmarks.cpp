/*
 * Runs one fixed join of bookmarks to places on the caller's SQLite connection and turns each
 * fully textual row into a title-and-address command.
 */
#include "browser/FirefoxBookmarks.h"

#include <sqlite3.h>

namespace corvane {

const QString& FirefoxBookmarks::query() {
    static const QString text = QStringLiteral(
        "SELECT moz_bookmarks.title, moz_places.url FROM moz_bookmarks JOIN moz_places on "
        "moz_bookmarks.fk = moz_places.id");
    return text;
}

QList<BookmarkCommand> FirefoxBookmarks::read(const SQLiteConnection& connection) {
    QList<BookmarkCommand> list;
    std::optional<SQLiteStatement> statement = SQLiteStatement::prepare(connection, query());
    if (!statement)
        return list;
    while (statement->step() == SQLiteStatement::Step::Row) {
        // Types are checked before reading, so a NULL title or a non-text column never becomes an
        // empty or converted string.
        if (statement->columnCount() != 2 || statement->columnType(0) != SQLITE_TEXT ||
            statement->columnType(1) != SQLITE_TEXT)
            continue;
        list.append(BookmarkCommand{statement->columnText(0), statement->columnText(1)});
    }
    return list;
}

} // namespace corvane

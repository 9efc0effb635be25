/*
 * Looks up a missing tab title on the shared per-browser history connection, preparing one
 * parameterized statement per call.
 */
#include "HistoryPageTitles.h"

#include "base/SQLiteDatabase.h"
#include "browser/HistoryConnections.h"

#include <sqlite3.h>

namespace corvane {

HistoryPageTitles::HistoryPageTitles(HistoryConnections& connections)
    : connections_(connections) {}

QString HistoryPageTitles::titleFor(Browser browser, const QString& url) const {
    // Non-Chromium browsers and empty URLs return before any connection is asked for.
    if (!isChromiumLike(browser) || url.isEmpty())
        return {};
    const std::shared_ptr<SQLiteConnection> connection = connections_.historyConnection(browser);
    if (!connection)
        return {};
    std::optional<SQLiteStatement> statement = SQLiteStatement::prepare(
        *connection, QStringLiteral("SELECT title FROM urls WHERE url = ? AND title IS NOT NULL "
                                    "AND title != '' ORDER BY last_visit_time DESC LIMIT 1;"));
    if (!statement || !statement->bindText(1, url))
        return {};
    // Only the newest titled visit's row is read; no row, or a title that is not text, gives an
    // empty string.
    if (statement->step() != SQLiteStatement::Step::Row || statement->columnType(0) != SQLITE_TEXT)
        return {};
    return statement->columnText(0);
}

} // namespace corvane

/*
 * Builds and runs the history queries for the browser lists. `visitedHistoryIDList` turns a
 * browser's saved visited ids into an SQL id list. `historyOrderClause` and the two statement
 * builders assemble SQL per schema: Safari, the Firefox family, and one shared form for Orion and
 * the rest. `visitedHistoryCommands` and `searchHistory` prepare that SQL on the browser's shared
 * connection and pass the rows to `collectRows`.
 */
#include "HistoryQueries.h"

#include "base/SQLiteDatabase.h"
#include "browser/HistoryConnections.h"
#include "model/SettingsKeys.h"
#include "platform/OutputSink.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "search/QueryWords.h"

#include <sqlite3.h>

namespace corvane {
namespace {

// Ends with a space because callers append "WHERE" directly after it. The Firefox select does not,
// so its callers add the space themselves.
const QString kSafariSelect = QStringLiteral(
    "SELECT DISTINCT history_items.id, history_visits.title, history_items.url FROM "
    "history_items JOIN history_visits on history_items.id = history_visits.history_item ");
const QString kFirefoxSelect = QStringLiteral(
    "SELECT DISTINCT moz_historyvisits.place_id, moz_places.title, moz_places.url FROM "
    "moz_historyvisits JOIN moz_places on moz_historyvisits.place_id = moz_places.id");
const QString kOrionSelect = QStringLiteral("SELECT id, title, url FROM history_items");
const QString kChromiumSelect = QStringLiteral("SELECT id, title, url FROM urls");

// The title filters are always appended, so rows without a title never reach the list.
const QString kSafariTitleFilter =
    QStringLiteral("history_visits.title IS NOT NULL AND history_visits.title != ''");
const QString kFirefoxTitleFilter =
    QStringLiteral("moz_places.title IS NOT NULL AND moz_places.title != ''");
const QString kPlainTitleFilter = QStringLiteral("title IS NOT NULL AND title != ''");

/// Steps through every row; a row counts only when it holds exactly an
/// integer, a text and a text. A step error ends the walk with the rows so far.
QList<HistoryCommand> collectRows(SQLiteStatement& statement) {
    QList<HistoryCommand> rows;
    while (statement.step() == SQLiteStatement::Step::Row) {
        // Checking types first keeps NULL or other-typed columns from producing zero ids or empty
        // strings.
        if (statement.columnCount() != 3 || statement.columnType(0) != SQLITE_INTEGER ||
            statement.columnType(1) != SQLITE_TEXT || statement.columnType(2) != SQLITE_TEXT)
            continue;
        rows.append(HistoryCommand{statement.columnInt64(0), statement.columnText(1),
                                   statement.columnText(2)});
    }
    return rows;
}

} // namespace

std::optional<QString> visitedHistoryIDList(Browser browser) {
    platform::assertMainThread("visitedHistoryIDList");
    const QMap<QString, QList<qint64>> visited = Settings::visitedHistory().read();
    const auto entry = visited.constFind(rawValue(browser));
    // No entry, or an empty list, gives nullopt rather than "()", so callers skip the query or the
    // exclusion instead of building an empty IN list.
    if (entry == visited.constEnd() || entry->isEmpty())
        return std::nullopt;
    QStringList ids;
    ids.reserve(entry->size());
    for (qint64 id : *entry)
        ids.append(QString::number(id));
    // The ids are numbers formatted here, which is why the list is spliced into the SQL text
    // directly; ids 12 and 40 give "(12, 40)".
    return QLatin1Char('(') + ids.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString historyOrderClause(qint64 limit, Browser browser) {
    QString tail;
    // Safari joins one item to many visits, so it groups by item. The Firefox family orders by the
    // place's last visit date. Every other browser groups by url.
    if (browser == Browser::Safari)
        tail = QStringLiteral(
            "GROUP BY history_items.id ORDER BY history_visits.visit_time DESC LIMIT ");
    else if (isFirefoxFamily(browser))
        tail = QStringLiteral("ORDER BY moz_places.last_visit_date DESC LIMIT ");
    else
        tail = QStringLiteral("GROUP BY url ORDER BY last_visit_time DESC LIMIT ");
    // For a limit of 50 on a Chromium-like browser, the tail reads "GROUP BY url ORDER BY
    // last_visit_time DESC LIMIT 50".
    return tail + QString::number(limit);
}

QString visitedHistoryStatement(Browser browser, const QString& idList, qint64 limit) {
    const QString order = historyOrderClause(limit, browser);
    if (browser == Browser::Safari) {
        return kSafariSelect + QStringLiteral("WHERE history_items.id IN ") + idList +
               QStringLiteral(" AND ") + kSafariTitleFilter + QLatin1Char(' ') + order +
               QLatin1Char(';');
    }
    if (isFirefoxFamily(browser)) {
        return kFirefoxSelect + QStringLiteral(" WHERE moz_historyvisits.place_id IN ") + idList +
               QStringLiteral(" AND ") + kFirefoxTitleFilter + QLatin1Char(' ') + order +
               QLatin1Char(';');
    }
    // Orion and every other non-Safari, non-Firefox browser share the plain column names and
    // differ only in the table.
    const QString& select = browser == Browser::Orion ? kOrionSelect : kChromiumSelect;
    return select + QStringLiteral(" WHERE id IN ") + idList + QStringLiteral(" AND ") +
           kPlainTitleFilter + QLatin1Char(' ') + order + QLatin1Char(';');
}

QString searchHistoryStatement(Browser browser, qsizetype wordCount,
                               const std::optional<QString>& excludedIdList, qint64 limit) {
    QStringList conditions;
    // Each word adds one clause with two placeholders, so `searchHistory` must bind exactly two
    // texts per word, in the same order.
    for (qsizetype i = 0; i < wordCount; ++i)
        conditions.append(QStringLiteral("(title LIKE ? OR url LIKE ?) "));
    if (excludedIdList) {
        if (browser == Browser::Safari)
            conditions.append(QStringLiteral("history_items.id NOT IN ") + *excludedIdList);
        else if (isFirefoxFamily(browser))
            conditions.append(QStringLiteral("moz_historyvisits.place_id NOT IN ") +
                              *excludedIdList);
        else
            conditions.append(QStringLiteral("id NOT IN ") + *excludedIdList);
    }
    // The trailing "AND" joins the title filter that follows. With no words and no exclusion only
    // "WHERE" remains, giving "WHERE title IS NOT NULL AND title != ''". One word plus an
    // exclusion gives "WHERE (title LIKE ? OR url LIKE ?)  AND id NOT IN (3) AND".
    const QString where = conditions.isEmpty() ? QStringLiteral("WHERE")
                                               : QStringLiteral("WHERE ") +
                                                     conditions.join(QStringLiteral(" AND ")) +
                                                     QStringLiteral(" AND");
    const QString order = historyOrderClause(limit, browser);
    if (browser == Browser::Safari) {
        return kSafariSelect + where + QLatin1Char(' ') + kSafariTitleFilter + QLatin1Char(' ') +
               order + QLatin1Char(';');
    }
    if (isFirefoxFamily(browser)) {
        return kFirefoxSelect + QLatin1Char(' ') + where + QLatin1Char(' ') + kFirefoxTitleFilter +
               QLatin1Char(' ') + order + QLatin1Char(';');
    }
    const QString& select = browser == Browser::Orion ? kOrionSelect : kChromiumSelect;
    return select + QLatin1Char(' ') + where + QLatin1Char(' ') + kPlainTitleFilter +
           QLatin1Char(' ') + order + QLatin1Char(';');
}

QList<HistoryCommand> visitedHistoryCommands(HistoryConnections& connections, qint64 limit,
                                             Browser browser) {
    // Without saved visits there is nothing to show, and the connection is never asked for.
    const std::optional<QString> idList = visitedHistoryIDList(browser);
    if (!idList)
        return {};
    const std::shared_ptr<SQLiteConnection> connection = connections.historyConnection(browser);
    if (!connection)
        return {};
    SQLiteError error;
    std::optional<SQLiteStatement> statement = SQLiteStatement::prepare(
        *connection, visitedHistoryStatement(browser, *idList, limit), &error);
    if (!statement) {
        platform::output().printLine(QStringLiteral("visitedHistoryCommands(limit:browser:) ") +
                                     error.description());
        return {};
    }
    return collectRows(*statement);
}

QList<HistoryCommand> searchHistory(HistoryConnections& connections, const QString& keyword,
                                    qint64 limit, Browser browser) {
    const std::shared_ptr<SQLiteConnection> connection = connections.historyConnection(browser);
    if (!connection)
        return {};
    const QStringList words = queryWords(keyword);
    // Only an empty keyword excludes the saved visited ids, so that list does not repeat the rows
    // `visitedHistoryCommands` returns.
    const std::optional<QString> excluded =
        keyword.isEmpty() ? visitedHistoryIDList(browser) : std::nullopt;
    SQLiteError error;
    std::optional<SQLiteStatement> statement = SQLiteStatement::prepare(
        *connection, searchHistoryStatement(browser, words.size(), excluded, limit), &error);
    if (!statement) {
        platform::output().printLine(QStringLiteral("searchHistory(keyword:limit:browser:) ") +
                                     error.localizedDescription());
        return {};
    }
    // SQLite parameters start at 1, and each word's pattern fills its title and url placeholders
    // in turn. For example, words "git" and "hub" bind "%git%" to 1 and 2 and "%hub%" to 3 and 4.
    int index = 1;
    for (const QString& word : words) {
        const QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
        statement->bindText(index++, pattern);
        statement->bindText(index++, pattern);
    }
    return collectRows(*statement);
}

} // namespace corvane

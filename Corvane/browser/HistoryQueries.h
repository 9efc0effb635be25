#pragma once

#include "model/Browser.h"
#include "model/HistoryCommand.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

class HistoryConnections;

/// The two history queries the command bar runs on every list build, and the
/// SQL they are made of. Each browser family has its own table layout: Safari
/// (history_items joined with history_visits), the Firefox family (moz_places
/// joined with moz_historyvisits), Orion (history_items) and the Chromium-like
/// browsers (urls). Typed words are bound as parameters, never written into the
/// SQL; the only numbers written into it are row ids and the limit.

/// The rows run from the command bar for this browser ("visitedHistory"), as an
/// SQL list in stored order: "(12, 7, 40)". None when the browser has no entry
/// or an empty one. Main thread only.
std::optional<QString> visitedHistoryIDList(Browser browser);

/// The ordering tail of both queries, ending in "LIMIT " and `limit` (no ";").
QString historyOrderClause(qint64 limit, Browser browser);

/// The statement of `visitedHistoryCommands` for the id list `idList`.
QString visitedHistoryStatement(Browser browser, const QString& idList, qint64 limit);

/// The statement of `searchHistory`: one "(title LIKE ? OR url LIKE ?) "
/// condition per word (two parameters each, in word order) and, when
/// `excludedIdList` is given, the condition that leaves those rows out.
QString searchHistoryStatement(Browser browser, qsizetype wordCount,
                               const std::optional<QString>& excludedIdList, qint64 limit);

/// The browser's visited rows, latest visit first, at most `limit`, read on its
/// connection in `connections`. Empty
/// without visited rows (the database is not touched) or without a connection;
/// a statement that cannot be prepared prints
/// "visitedHistoryCommands(limit:browser:)" and the error.
QList<HistoryCommand> visitedHistoryCommands(HistoryConnections& connections, qint64 limit,
                                             Browser browser);

/// The rows, read on the browser's connection in `connections`, whose title or
/// address holds every word of `keyword` (words from
/// `queryWords`; "%" and "_" in a word act as LIKE wildcards), latest
/// visit first, at most `limit`, titled rows only. For the empty keyword the
/// visited rows are left out, since the command bar lists them first. A
/// statement that cannot be prepared prints "searchHistory(keyword:limit:browser:)"
/// and the error, and gives the empty list.
QList<HistoryCommand> searchHistory(HistoryConnections& connections, const QString& keyword,
                                    qint64 limit, Browser browser);

} // namespace corvane

/*
 * Adapts the command bar's link searches to the script-engine Search. Bookmark and tab lists go
 * straight to jsSearch, menu items come back as Commands reduced to their identifiers in result
 * order, and queryWords splits the query natively rather than in the engine.
 */
#include "oracle/ScriptLinkSearchSource.h"

#include "oracle/Search.h"
#include "search/QueryWords.h"

namespace corvane {

// Only a reference is kept, so the Search must outlive this source.
ScriptLinkSearchSource::ScriptLinkSearchSource(Search& search)
    : search_(search) {}

QList<BookmarkCommand> ScriptLinkSearchSource::searchBookmarks(const QList<BookmarkCommand>& list,
                                                               const QString& pattern) {
    return search_.jsSearch(list, pattern);
}

QList<TabCommand> ScriptLinkSearchSource::searchTabs(const QList<TabCommand>& list,
                                                     const QString& pattern) {
    return search_.jsSearch(list, pattern);
}

QStringList ScriptLinkSearchSource::searchMenuItems(const QList<Command>& list,
                                                    const QString& pattern) {
    QStringList identifiers;
    for (const Command& row : search_.jsSearchMenuItems(list, pattern))
        identifiers.append(row.identifier);
    return identifiers;
}

QStringList ScriptLinkSearchSource::queryWords(const QString& text) const {
    return corvane::queryWords(text);
}

} // namespace corvane

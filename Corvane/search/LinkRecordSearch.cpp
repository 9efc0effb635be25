/*
 * Runs fuzzy searches over bookmark, tab and menu-item lists and returns the matched records in
 * the order the search gives them. Each search builds a FuzzyRecordIndex from the list (name and
 * url for links, name alone for menu items) and passes it to one of two shared FuzzyRecordSearch
 * objects. It then copies out the records at the returned positions. The free functions rebuild
 * the index on every call. KeptLinkRecordSearch keeps one index per list kind and rebuilds it only
 * when a list no longer shares the kept list's data, counting each rebuild in prepared_.
 */
#include "LinkRecordSearch.h"

namespace corvane {
namespace {

/// The records of `list` at the positions the search gives, in its order.
template <typename Record>
QList<Record> pick(const QList<Record>& list, const std::vector<qsizetype>& positions) {
    QList<Record> picked;
    picked.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        picked.append(list[position]);
    return picked;
}

/// Name and url of each record, for the bookmark options.
template <typename Record> FuzzyRecordIndex nameAndUrlIndex(const QList<Record>& list) {
    FuzzyRecordIndex index(2);
    index.reserve(list.size());
    for (const Record& record : list)
        index.append({&record.name, &record.url});
    return index;
}

/// The name of each menu-item row, for the menu-item options.
FuzzyRecordIndex nameIndex(const QList<Command>& list) {
    FuzzyRecordIndex index(1);
    index.reserve(list.size());
    for (const Command& command : list)
        index.append({&command.name});
    return index;
}

const FuzzyRecordSearch& bookmarkSearch() {
    // Built once, on first use, and shared by every later call; tabs are searched with this
    // bookmark search as well.
    static const FuzzyRecordSearch search(FuzzySearchOptions::bookmarks());
    return search;
}

const FuzzyRecordSearch& menuItemSearch() {
    static const FuzzyRecordSearch search(FuzzySearchOptions::menuItems());
    return search;
}

} // namespace

QList<BookmarkCommand> fuzzySearchBookmarks(const QList<BookmarkCommand>& list,
                                            QStringView pattern) {
    return pick(list, bookmarkSearch().search(nameAndUrlIndex(list), pattern));
}

QList<TabCommand> fuzzySearchTabs(const QList<TabCommand>& list, QStringView pattern) {
    return pick(list, bookmarkSearch().search(nameAndUrlIndex(list), pattern));
}

QList<Command> fuzzySearchMenuItems(const QList<Command>& list, QStringView pattern) {
    return pick(list, menuItemSearch().search(nameIndex(list), pattern));
}

template <typename Record, typename Prepare>
const FuzzyRecordIndex& KeptLinkRecordSearch::indexFor(Kept<Record>& kept,
                                                       const QList<Record>& list,
                                                       const Prepare& prepare) {
    // The kept copy shares its data block, so no other list can have it: the
    // same block and length mean the same records.
    const bool same = kept.index && kept.list.size() == list.size() &&
                      (list.isEmpty() || kept.list.constData() == list.constData());
    // Example: the first call finds no index and prepares one, so prepared_ becomes 1. A later
    // call with a copy of that same QList shares its block and reuses the index. A list edited
    // since then has detached from the block and is prepared again.
    if (!same) {
        kept.list = list;
        // prepare reads list, which after the assignment above shares the block now held by
        // kept.list.
        kept.index.emplace(prepare(list));
        ++prepared_;
    }
    return *kept.index;
}

QList<BookmarkCommand> KeptLinkRecordSearch::searchBookmarks(const QList<BookmarkCommand>& list,
                                                             QStringView pattern) {
    const FuzzyRecordIndex& index = indexFor(bookmarks_, list, nameAndUrlIndex<BookmarkCommand>);
    return pick(list, bookmarkSearch().search(index, pattern));
}

QList<TabCommand> KeptLinkRecordSearch::searchTabs(const QList<TabCommand>& list,
                                                   QStringView pattern) {
    const FuzzyRecordIndex& index = indexFor(tabs_, list, nameAndUrlIndex<TabCommand>);
    return pick(list, bookmarkSearch().search(index, pattern));
}

QList<Command> KeptLinkRecordSearch::searchMenuItems(const QList<Command>& list,
                                                     QStringView pattern) {
    const FuzzyRecordIndex& index = indexFor(menuItems_, list, nameIndex);
    return pick(list, menuItemSearch().search(index, pattern));
}

} // namespace corvane

#include "LinkRecordSearch.h"

#include "FuzzyRecordSearch.h"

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

/// Name and url of each record, searched with the bookmark options.
template <typename Record>
QList<Record> searchNameAndUrl(const QList<Record>& list, QStringView pattern) {
    FuzzyRecordIndex index(2);
    index.reserve(list.size());
    for (const Record& record : list)
        index.append({&record.name, &record.url});
    return pick(list, FuzzyRecordSearch(FuzzySearchOptions::bookmarks()).search(index, pattern));
}

} // namespace

QList<BookmarkCommand> fuzzySearchBookmarks(const QList<BookmarkCommand>& list,
                                            QStringView pattern) {
    return searchNameAndUrl(list, pattern);
}

QList<TabCommand> fuzzySearchTabs(const QList<TabCommand>& list, QStringView pattern) {
    return searchNameAndUrl(list, pattern);
}

QList<Command> fuzzySearchMenuItems(const QList<Command>& list, QStringView pattern) {
    FuzzyRecordIndex index(1);
    index.reserve(list.size());
    for (const Command& command : list)
        index.append({&command.name});
    return pick(list, FuzzyRecordSearch(FuzzySearchOptions::menuItems()).search(index, pattern));
}

} // namespace corvane

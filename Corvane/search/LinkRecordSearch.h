#pragma once

#include "model/BookmarkCommand.h"
#include "model/Command.h"
#include "model/TabCommand.h"
#include "search/FuzzyRecordSearch.h"

#include <QList>
#include <QStringView>
#include <optional>

namespace corvane {

/// The command bar's fuzzy searches of its record lists (`FuzzyRecordSearch`),
/// each giving the matched records themselves, best match first.

/// The bookmarks whose name or url matches `pattern` (the bookmark options).
QList<BookmarkCommand> fuzzySearchBookmarks(const QList<BookmarkCommand>& list,
                                            QStringView pattern);
/// The tabs whose name or url matches `pattern`: tabs are searched with the
/// bookmark options.
QList<TabCommand> fuzzySearchTabs(const QList<TabCommand>& list, QStringView pattern);
/// The menu-item rows whose name matches `pattern` (the menu-item options).
QList<Command> fuzzySearchMenuItems(const QList<Command>& list, QStringView pattern);

/// The same searches, keeping the prepared texts of the last list of each
/// kind: the kept bookmark list is searched again after every pause in
/// typing, and preparing it (lower-casing every name and url) is a third of a
/// search. A list counts as the same only while it shares the kept list's
/// data, which the kept copy holds unchanged; any other list is prepared
/// afresh. Not thread-safe: one caller (the command bar, on the main thread).
class KeptLinkRecordSearch final {
public:
    QList<BookmarkCommand> searchBookmarks(const QList<BookmarkCommand>& list, QStringView pattern);
    QList<TabCommand> searchTabs(const QList<TabCommand>& list, QStringView pattern);
    QList<Command> searchMenuItems(const QList<Command>& list, QStringView pattern);

    /// How many lists were prepared (for tests).
    int preparedLists() const { return prepared_; }

private:
    template <typename Record> struct Kept {
        QList<Record> list;
        std::optional<FuzzyRecordIndex> index;
    };
    template <typename Record, typename Prepare>
    const FuzzyRecordIndex& indexFor(Kept<Record>& kept, const QList<Record>& list,
                                     const Prepare& prepare);

    Kept<BookmarkCommand> bookmarks_;
    Kept<TabCommand> tabs_;
    Kept<Command> menuItems_;
    int prepared_ = 0;
};

} // namespace corvane

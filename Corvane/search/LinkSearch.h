#pragma once

#include "model/BookmarkCommand.h"
#include "model/Command.h"
#include "model/TabCommand.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane {

class FuseContext;

/// The same Fuse.js searches as `Search` ("searchBookmarks" for bookmarks and
/// tabs, "searchMenuItems" for menu items), giving the same records in the same
/// order, but without paying for the list at every call: each list is encoded,
/// parsed and indexed once per generation (a list equal to the last one keeps
/// its index), and the engine answers with positions, not records.
///
/// A list of more than `splitThreshold` records is split into consecutive
/// parts, one per engine context, searched in parallel (the first part on the
/// calling thread, the others on the user-interactive pool) and merged in
/// Fuse's own order: score, then position in the list. With these options a
/// record's score depends on that record and the pattern alone, so the merge
/// gives exactly the order one index over the whole list gives.
///
/// Failures give the empty list, as `Search` does: a list that does not encode
/// (a lone surrogate), or a JavaScript exception (printed as one line). Calls
/// are serialised: one search at a time.
class LinkSearch final {
public:
    /// Lists longer than this are split over the contexts.
    static constexpr qsizetype splitThreshold = 2000;

    /// `contextCount` engine contexts (at least one), each evaluating
    /// `libraryText` once.
    explicit LinkSearch(const QString& libraryText, int contextCount = 4);
    ~LinkSearch();
    LinkSearch(const LinkSearch&) = delete;
    LinkSearch& operator=(const LinkSearch&) = delete;

    /// `Search::jsSearch` of bookmarks.
    QList<BookmarkCommand> searchBookmarks(const QList<BookmarkCommand>& list,
                                           const QString& pattern);
    /// `Search::jsSearch` of tabs.
    QList<TabCommand> searchTabs(const QList<TabCommand>& list, const QString& pattern);
    /// The identifiers of the rows `Search::jsSearchMenuItems` gives, in its order.
    QStringList searchMenuItems(const QList<Command>& list, const QString& pattern);

    /// How many times a list was encoded and indexed (for tests).
    int indexBuilds() const { return indexBuilds_; }

private:
    enum class Kind { Bookmarks, Tabs, MenuItems };
    /// The list of one kind that is indexed now, by its generation.
    struct Indexed {
        quint64 generation = 0;
        bool failed = false;
        std::vector<qsizetype> partStarts; ///< first position of each part
    };

    /// Positions of the matches in `encoded`'s list, in Fuse's order; none on
    /// failure. `encoded` gives the JSON records of positions [from, to).
    template <typename Encode>
    std::optional<QList<qsizetype>> positions(Kind kind, bool sameList, qsizetype size,
                                              const QString& pattern, const Encode& encode);

    std::vector<std::unique_ptr<FuseContext>> contexts_;
    Indexed indexed_[3];
    QList<BookmarkCommand> bookmarks_;
    QList<TabCommand> tabs_;
    QList<Command> menuItems_;
    quint64 nextGeneration_ = 1;
    int indexBuilds_ = 0;
    std::mutex lock_;
};

} // namespace corvane

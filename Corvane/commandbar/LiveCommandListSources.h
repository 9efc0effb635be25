#pragma once

#include "commandbar/CommandListSources.h"
#include "search/LinkRecordSearch.h"

#include <mutex>

namespace corvane {

class BookmarkLists;
class HistoryConnections;
class HistoryRowCaches;
class ScriptCommandStore;
class SearchCommandStore;

/// The command stores the application keeps.
class StoreCommandsSource final : public CommandStoresSource {
public:
    StoreCommandsSource(const SearchCommandStore& searchCommands,
                        const ScriptCommandStore& scriptCommands);
    QList<SearchCommand> searchCommands(std::optional<Browser> browser) const override;
    QList<AppleScriptCommand> scriptCommands() const override;

private:
    const SearchCommandStore& searchCommands_;
    const ScriptCommandStore& scriptCommands_;
};

/// The user defaults, read at every call.
class UserDefaultsListSettings final : public CommandListSettings {
public:
    bool showBuiltInCommands() const override;
    bool showMenuItems() const override;
    HistoryVisibility historyVisibility() const override;
    bool fuzzySearchBookmarks() const override;
    bool isChineseLocale() const override;
};

/// The browsers' history databases, read on `connections`. With `caches`,
/// searches are answered from
/// the in-memory rows of each snapshot once they are ready (same rows, same
/// order as the statements); without, every search runs its statement.
class DatabaseHistorySource final : public HistorySource {
public:
    explicit DatabaseHistorySource(HistoryConnections& connections,
                                   HistoryRowCaches* caches = nullptr);
    std::optional<Browser> defaultBrowser() const override;
    QList<HistoryCommand> visitedHistoryCommands(qint64 limit, Browser browser) override;
    QList<HistoryCommand> searchHistory(const QString& keyword, qint64 limit,
                                        Browser browser) override;

private:
    HistoryConnections& connections_;
    HistoryRowCaches* caches_;
};

/// The kept bookmark lists.
class KeptBookmarkSource final : public BookmarkSource {
public:
    explicit KeptBookmarkSource(BookmarkLists& lists);
    std::optional<Browser> bookmarksBrowser(std::optional<Browser> activeBrowser) const override;
    QList<BookmarkCommand> cachedBookmarks(Browser browser) override;

private:
    BookmarkLists& lists_;
};

/// The native fuzzy search of bookmarks, tabs and menu items
/// (`FuzzyRecordSearch`), keeping each kind's last list prepared, and the
/// query's words. The tab search may run on any thread (the command bar
/// searches a window's tabs off the main thread): it keeps its own prepared
/// list under its own lock.
class FuzzyLinkSearchSource final : public LinkSearchSource {
public:
    QList<BookmarkCommand> searchBookmarks(const QList<BookmarkCommand>& list,
                                           const QString& pattern) override;
    QList<TabCommand> searchTabs(const QList<TabCommand>& list, const QString& pattern) override;
    QStringList searchMenuItems(const QList<Command>& list, const QString& pattern) override;
    QStringList queryWords(const QString& text) const override;

    /// How many lists were prepared for searching (for tests).
    int preparedLists() const;

private:
    KeptLinkRecordSearch search_;
    mutable std::mutex tabLock_; ///< held through a tab search
    KeptLinkRecordSearch tabSearch_;
};

} // namespace corvane

/*
 * Connects the command list builder's source interfaces to the application's live objects: the
 * search and script stores, the settings, the history databases or their row caches, the kept
 * bookmark lists and the fuzzy link search. Each class forwards to the objects it was given, so
 * the references passed to the constructors must outlive it. Settings are read at each call rather
 * than kept. The fuzzy search holds two separate searchers, so a tab search running off the main
 * thread works on its own searcher, apart from the one used for bookmarks and menu items.
 */
#include "commandbar/LiveCommandListSources.h"

#include "base/AppFacts.h"
#include "browser/App.h"
#include "browser/BookmarkLists.h"
#include "browser/HistoryQueries.h"
#include "browser/HistoryRowCache.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SettingsKeys.h"
#include "search/LinkRecordSearch.h"
#include "search/QueryWords.h"

namespace corvane {

StoreCommandsSource::StoreCommandsSource(const SearchCommandStore& searchCommands,
                                         const ScriptCommandStore& scriptCommands)
    : searchCommands_(searchCommands)
    , scriptCommands_(scriptCommands) {}

QList<SearchCommand> StoreCommandsSource::searchCommands(std::optional<Browser> browser) const {
    return searchCommands_.commands(browser);
}

QList<AppleScriptCommand> StoreCommandsSource::scriptCommands() const {
    return scriptCommands_.items();
}

bool UserDefaultsListSettings::showBuiltInCommands() const {
    return Settings::showBuildInComands().read();
}
bool UserDefaultsListSettings::showMenuItems() const {
    return Settings::showMenuItems().read();
}
HistoryVisibility UserDefaultsListSettings::historyVisibility() const {
    return Settings::historyVisibility().read();
}
bool UserDefaultsListSettings::fuzzySearchBookmarks() const {
    return Settings::fuzzySearchBookmarks().read();
}
bool UserDefaultsListSettings::isChineseLocale() const {
    return corvane::isChineseLocale();
}

DatabaseHistorySource::DatabaseHistorySource(HistoryConnections& connections,
                                             HistoryRowCaches* caches)
    : connections_(connections)
    , caches_(caches) {}

std::optional<Browser> DatabaseHistorySource::defaultBrowser() const {
    const std::optional<QString> identifier = App::defaultBrowserBundleIdentifier();
    // With no default browser the result is none; otherwise the identifier is turned into a
    // Browser value through fromRawValue.
    return identifier ? fromRawValue<Browser>(*identifier) : std::nullopt;
}

QList<HistoryCommand> DatabaseHistorySource::visitedHistoryCommands(qint64 limit, Browser browser) {
    return corvane::visitedHistoryCommands(connections_, limit, browser);
}

QList<HistoryCommand> DatabaseHistorySource::searchHistory(const QString& keyword, qint64 limit,
                                                           Browser browser) {
    // The row caches answer when they were given at construction; otherwise the statement runs on
    // the connections.
    if (caches_)
        return caches_->searchHistory(keyword, limit, browser);
    return corvane::searchHistory(connections_, keyword, limit, browser);
}

KeptBookmarkSource::KeptBookmarkSource(BookmarkLists& lists)
    : lists_(lists) {}

std::optional<Browser>
KeptBookmarkSource::bookmarksBrowser(std::optional<Browser> activeBrowser) const {
    return corvane::bookmarksBrowser(activeBrowser);
}

QList<BookmarkCommand> KeptBookmarkSource::cachedBookmarks(Browser browser) {
    return lists_.cachedBookmarks(browser);
}

QList<BookmarkCommand> FuzzyLinkSearchSource::searchBookmarks(const QList<BookmarkCommand>& list,
                                                              const QString& pattern) {
    return search_.searchBookmarks(list, pattern);
}

QList<TabCommand> FuzzyLinkSearchSource::searchTabs(const QList<TabCommand>& list,
                                                    const QString& pattern) {
    // The lock is held for the whole search, so a second tab search waits until the first has
    // finished with tabSearch_.
    std::lock_guard guard(tabLock_);
    return tabSearch_.searchTabs(list, pattern);
}

int FuzzyLinkSearchSource::preparedLists() const {
    // Taken so that the tab searcher's count isn't read while a tab search is running.
    std::lock_guard guard(tabLock_);
    return search_.preparedLists() + tabSearch_.preparedLists();
}

QStringList FuzzyLinkSearchSource::searchMenuItems(const QList<Command>& list,
                                                   const QString& pattern) {
    QStringList identifiers;
    // The search returns the matching rows; only their identifiers are passed on.
    for (const Command& row : search_.searchMenuItems(list, pattern))
        identifiers.append(row.identifier);
    return identifiers;
}

QStringList FuzzyLinkSearchSource::queryWords(const QString& text) const {
    return corvane::queryWords(text);
}

} // namespace corvane

/*
 * Keeps the synced list of search commands and seeds new users with built-ins chosen by whether
 * the locale is Simplified Chinese. It also filters the list per browser, so tab search is hidden
 * where tabs cannot be listed. The locale is read once, in the constructor, and create must be
 * used so that initialize runs after construction.
 */
#include "SearchCommandStore.h"

#include "base/Localization.h"
#include "model/AppURLs.h"
#include "model/SearchCommand+BuiltIns.h"

namespace corvane {
namespace {

// Browsers without a way to list their tabs, and no browser at all.
bool canListTabs(std::optional<Browser> browser) {
    return browser && !isFirefoxFamily(*browser) && *browser != Browser::NetNewsWire;
}

} // namespace

QString SearchCommandStore::storeKey() {
    return QStringLiteral("searchCommands");
}

QString SearchCommandStore::notificationName() {
    return QStringLiteral("searchCommandStoreDidUpdate");
}

SearchCommandStore::SearchCommandStore()
    : SyncStore(storeKey(), notificationName())
    , simplifiedChinese_(isSimplifiedChineseLocale(currentLocaleIdentifier())) {
    connect(this, &SyncStoreBase::storeDidUpdate, this,
            &SearchCommandStore::searchCommandStoreDidUpdate);
}

std::unique_ptr<SearchCommandStore> SearchCommandStore::create() {
    std::unique_ptr<SearchCommandStore> store(new SearchCommandStore);
    store->initialize();
    return store;
}

QList<SearchCommand> SearchCommandStore::defaultSearchCommands(bool simplifiedChinese) {
    QList<SearchCommand> commands{
        BuiltInSearchCommands::googleSearch(),
        BuiltInSearchCommands::googleSiteSearch(),
        BuiltInSearchCommands::searchForTabs(),
        BuiltInSearchCommands::duckDuckGo(),
    };
    // Baidu comes fifth, after DuckDuckGo, in a list of eight; without it the list has seven.
    if (simplifiedChinese)
        commands.append(BuiltInSearchCommands::baiduSearch());
    commands.append(BuiltInSearchCommands::merriamWebsterDictionary());
    commands.append(BuiltInSearchCommands::openLinkInSafari());
    commands.append(BuiltInSearchCommands::openLinkInChrome());
    return commands;
}

QList<SearchCommand> SearchCommandStore::defaultItems() const {
    return defaultSearchCommands(simplifiedChinese_);
}

QList<SearchCommand> SearchCommandStore::commands(std::optional<Browser> browser) const {
    // Browsers that can list tabs get every item, unfiltered.
    if (canListTabs(browser))
        return items();
    QList<SearchCommand> offered;
    // isTabsURL picks out the tab-search commands; the remaining commands keep their order.
    for (const SearchCommand& command : items())
        if (!isTabsURL(command))
            offered.append(command);
    return offered;
}

} // namespace corvane

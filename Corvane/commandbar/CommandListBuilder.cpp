/*
 * `build` normalises the query and gathers one list per source from `sources_`. The keyword lists
 * are gathered first, because the plain search and script lists leave out their identifiers. It
 * then merges the keyword hits, a block of up to 50 recently run rows sorted newest first, and the
 * remaining sources in a fixed order. No identifier appears twice. When nothing is listed, the
 * fallback search engines are listed instead. Tab-search and input modes return early with their
 * own lists, and `tabList` builds the tab list from a throwaway input so that it reads nothing but
 * the tab search.
 */
#include "commandbar/CommandListBuilder.h"

#include "commandbar/MenuItemRows.h"
#include "matcher/FuzzyMatch.h"
#include "model/Command+Usage.h"
#include "model/UUIDText.h"
#include "run/AppleScriptCommand+Row.h"
#include "run/BuiltInCommand+Page.h"
#include "run/SearchCommand+Row.h"
#include "run/UtilityCommand+Row.h"

#include <QSet>
#include <algorithm>

namespace corvane {
namespace {

// The provider is called on every use, so each caller gets a fresh read. A null provider means no
// page.
std::optional<BrowserTab> readCurrentTab(const CommandListInput& input) {
    return input.currentTab ? input.currentTab() : std::nullopt;
}

/// The row of a link entry (history, bookmark, tab): the name, or the url when
/// the name is empty; the url as description; a new identifier every build.
template <typename Record> Command linkRow(const Record& record, CommandType type) {
    // Links get a new random identifier on every build. Two entries with the same URL are
    // therefore never merged by `appendDistinct`.
    Command row;
    row.name = record.name.isEmpty() ? record.url : record.name;
    row.description = record.url;
    row.type = type;
    row.identifier = uuidText(makeRandomUuid());
    row.representedObject = record;
    return row;
}

/// Stable: rows with equal times keep their order.
void sortMostRecentFirst(QList<Command>& rows) {
    // Only rows with a last run may be sorted here, because the comparison dereferences
    // `lastRunTimeInterval`. For example, times 10, 30a, 30b sort to 30a, 30b, 10.
    std::stable_sort(rows.begin(), rows.end(), [](const Command& a, const Command& b) {
        return *a.lastRunTimeInterval > *b.lastRunTimeInterval;
    });
}

QSet<QString> identifiersOf(const QList<Command>& rows) {
    QSet<QString> identifiers;
    identifiers.reserve(rows.size());
    for (const Command& row : rows)
        identifiers.insert(row.identifier);
    return identifiers;
}

/// Appends `rows` to `list`, leaving out every row whose identifier is already
/// listed: a synced store can hold two commands with one identifier, and the
/// table tells rows apart by identifier alone.
void appendDistinct(QList<Command>& list, QSet<QString>& listed, const QList<Command>& rows) {
    // The first row with an identifier wins, so the order of calls decides which source keeps a
    // shared row.
    for (const Command& row : rows) {
        if (listed.contains(row.identifier))
            continue;
        listed.insert(row.identifier);
        list.append(row);
    }
}

} // namespace

CommandListBuilder::CommandListBuilder(CommandListSources sources)
    : sources_(sources) {}

// Only spaces and tabs are trimmed, so "  Foo\t" becomes "foo" while "\nfoo" keeps its line break.
// Text made only of spaces gives an empty query.
QString CommandListBuilder::normalizedQuery(const QString& searchText) {
    const auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = searchText.size();
    while (begin < end && isTrimmed(searchText[begin]))
        ++begin;
    while (end > begin && isTrimmed(searchText[end - 1]))
        --end;
    return searchText.mid(begin, end - begin).toLower();
}

// For example, k = 0 and k = 1 both give 3, k = 2 gives 5, and any k below -3 gives 0.
std::int64_t CommandListBuilder::gapPenalty(std::int64_t k) {
    if (k == 1)
        return 3;
    return std::max<std::int64_t>(k + 3, 0);
}

bool CommandListBuilder::passesFuzzyFilter(const QString& query, const QString& matchText) {
    // Only whether a match exists is used. The score is discarded.
    return quarrow::fuzzyBestMatch(query, matchText, quarrow::defaultMatchScore,
                                   quarrow::defaultMismatchScore, &CommandListBuilder::gapPenalty,
                                   8, 7, quarrow::defaultFirstCharBonusMultiplier.load(), 11)
        .has_value();
}

CommandListResult CommandListBuilder::build(const CommandListInput& input) {
    const QString query = normalizedQuery(input.searchText);
    CommandListResult result;
    QSet<QString> listed;

    // The raw text is passed because `tabList` normalises it itself. The result leaves
    // `isUsingFallbackSearchEngine` unset.
    if (input.isSearchingForTabs)
        return tabList(input.currentTabCommands, input.searchText);
    // Input mode needs both the flag and a command. The flag alone falls through to a normal
    // build.
    if (input.isAcceptingInput && input.acceptingInputCommand) {
        result.rows.append(*input.acceptingInputCommand);
        result.isUsingFallbackSearchEngine = false;
        return result;
    }

    // This list must exist before `searchCommandResults`, which leaves out its identifiers.
    const QList<Command> keywordSearch = keywordSearchCommandResults(input, query);
    QList<Command> update;
    // The update row is added only while an update is offered, and is stamped with the clock's
    // current seconds.
    if (const std::optional<QString> newVersion = sources_.update->availableUpdate())
        update.append(
            installUpdateCommand(*newVersion, sources_.clock->secondsSinceReferenceDate()));
    const QList<Command> builtIns = builtInCommandResults(input, query);
    const QList<Command> keywordScript = keywordScriptCommandResults(input, query);
    const QList<Command> search = searchCommandResults(input, query, keywordSearch);
    const QList<Command> script = scriptCommandResults(input, query, keywordScript);
    const QList<Command> menuItems = menuItemResults(input, query);
    const QList<Command> history = historyResults(input, query);
    const QList<Command> bookmarks = bookmarkResults(input, query);

    // Bookmarks with a last run compete for the recent block; the others fill
    // what is left of the bookmark cap.
    QList<Command> recentBookmarks;
    QList<Command> otherBookmarks;
    // A bookmark goes to the recent list exactly when it has a last-run time.
    for (const Command& row : bookmarks)
        (row.lastRunTimeInterval ? recentBookmarks : otherBookmarks).append(row);
    sortMostRecentFirst(recentBookmarks);
    // Bookmarks with a last run are capped at 50, newest first.
    if (recentBookmarks.size() > lastRunLimit)
        recentBookmarks.resize(lastRunLimit);
    // The bookmarks without a last run fill what is left of the cap. For example, 30 recent
    // bookmarks leave room for 20 others.
    if (otherBookmarks.size() > lastRunLimit - recentBookmarks.size())
        otherBookmarks.resize(lastRunLimit - recentBookmarks.size());

    QList<Command> recent;
    // Only rows with a last run join the block. The keyword lists are left out here because they
    // are listed first anyway.
    for (const QList<Command>* source : std::initializer_list<const QList<Command>*>{
             &update, &builtIns, &search, &script, &menuItems, &history, &recentBookmarks}) {
        for (const Command& row : *source)
            if (row.lastRunTimeInterval)
                recent.append(row);
    }
    // After the sort, the cap keeps the 50 newest across all sources.
    sortMostRecentFirst(recent);
    if (recent.size() > lastRunLimit)
        recent.resize(lastRunLimit);
    // This is taken from the whole block before merging, so a block row already listed as a
    // keyword hit is still kept out of the later sources.
    const QSet<QString> recentIdentifiers = identifiersOf(recent);

    // The listing order is keyword search hits, keyword script hits, the recent block, then the
    // sources below.
    appendDistinct(result.rows, listed, keywordSearch);
    appendDistinct(result.rows, listed, keywordScript);
    appendDistinct(result.rows, listed, recent);
    for (const QList<Command>* source : std::initializer_list<const QList<Command>*>{
             &builtIns, &search, &script, &menuItems, &history, &otherBookmarks}) {
        for (const Command& row : *source) {
            // A row that has a last run but was cut from the block by the cap is not in
            // `recentIdentifiers`, so it still appears in its source's place.
            if (recentIdentifiers.contains(row.identifier) || listed.contains(row.identifier))
                continue;
            listed.insert(row.identifier);
            result.rows.append(row);
        }
    }

    // Fallback engines appear only when every source gave nothing, and the flag is true only if
    // there was at least one fallback engine.
    if (result.rows.isEmpty()) {
        appendDistinct(result.rows, listed, fallbackSearchEngineResults(input));
        result.isUsingFallbackSearchEngine = !result.rows.isEmpty();
    } else {
        result.isUsingFallbackSearchEngine = false;
    }
    // Every full build asks the table to scroll to the top.
    result.scrollToTop = true;
    return result;
}

CommandListResult CommandListBuilder::tabList(const QList<TabCommand>& tabs,
                                              const QString& searchText) {
    // The fresh input holds only the tabs, so `tabResults` reads no page provider, settings or
    // stores.
    CommandListInput input;
    input.currentTabCommands = tabs;
    CommandListResult result;
    QSet<QString> listed;
    appendDistinct(result.rows, listed, tabResults(input, normalizedQuery(searchText)));
    result.scrollToTop = true;
    return result;
}

QList<Command> CommandListBuilder::tabResults(const CommandListInput& input, const QString& query) {
    // An empty query lists every tab in window order. Otherwise the tab search decides which tabs
    // are kept and in what order.
    const QList<TabCommand> tabs =
        query.isEmpty() ? input.currentTabCommands
                        : sources_.search->searchTabs(input.currentTabCommands, query);
    QList<Command> rows;
    rows.reserve(tabs.size());
    for (const TabCommand& tab : tabs)
        rows.append(linkRow(tab, CommandType::Tab));
    return rows;
}

QList<Command> CommandListBuilder::keywordSearchCommandResults(const CommandListInput& input,
                                                               const QString& query) {
    // Keyword hits need a query. With an empty query, these rows come only through the plain
    // search list.
    if (query.isEmpty())
        return {};
    QList<Command> rows;
    for (const SearchCommand& command : sources_.stores->searchCommands(input.activeBrowser)) {
        // This is a substring test on the lower-cased keyword, and the query is already
        // lower-cased. For example, keyword "GH" matches the query "g". An empty keyword never
        // matches.
        if (!command.keyword.toLower().contains(query))
            continue;
        // A command for which no row can be made is skipped.
        if (std::optional<Command> row =
                commandFromSearchCommand(command, readCurrentTab(input), *sources_.lastRun))
            rows.append(std::move(*row));
    }
    return rows;
}

QList<Command> CommandListBuilder::keywordScriptCommandResults(const CommandListInput& input,
                                                               const QString& query) {
    if (query.isEmpty())
        return {};
    QList<Command> rows;
    for (const AppleScriptCommand& command : sources_.stores->scriptCommands()) {
        if (!command.keyword.toLower().contains(query))
            continue;
        if (std::optional<Command> row = commandFromScriptCommand(
                command, readCurrentTab(input), input.frontmostBundleIdentifier, *sources_.lastRun))
            rows.append(std::move(*row));
    }
    return rows;
}

QList<Command> CommandListBuilder::builtInCommandResults(const CommandListInput& input,
                                                         const QString& query) {
    const std::optional<BrowserTab> tab = readCurrentTab(input);
    // Built-ins copy the current page, so there are none without a page or while the setting hides
    // them.
    if (!tab || !sources_.settings->showBuiltInCommands())
        return {};
    const bool chinese = sources_.settings->isChineseLocale();
    QList<Command> rows;
    for (BuiltInCommand kind : {BuiltInCommand::CopyPageURL, BuiltInCommand::CopyPageAsMarkdown}) {
        // In a Chinese locale, the localised name is added so that a query in either language can
        // match.
        const QString matchText =
            chinese ? rawValue(kind) + u' ' + localizedName(kind) : rawValue(kind);
        if (!query.isEmpty() && !passesFuzzyFilter(query, matchText))
            continue;
        rows.append(pageCopyCommand(kind, tab->title, tab->url, *sources_.lastRun));
    }
    return rows;
}

QList<Command> CommandListBuilder::searchCommandResults(const CommandListInput& input,
                                                        const QString& query,
                                                        const QList<Command>& keywordHits) {
    // Leaving keyword hits out also keeps them out of the recent block, so each appears only among
    // the keyword rows.
    const QSet<QString> hits = identifiersOf(keywordHits);
    QList<Command> rows;
    for (const SearchCommand& command : sources_.stores->searchCommands(input.activeBrowser)) {
        if (hits.contains(command.identifier))
            continue;
        if (!query.isEmpty() &&
            !passesFuzzyFilter(query, command.name + u' ' + command.templateText))
            continue;
        if (std::optional<Command> row =
                commandFromSearchCommand(command, readCurrentTab(input), *sources_.lastRun))
            rows.append(std::move(*row));
    }
    return rows;
}

QList<Command> CommandListBuilder::scriptCommandResults(const CommandListInput& input,
                                                        const QString& query,
                                                        const QList<Command>& keywordHits) {
    const QSet<QString> hits = identifiersOf(keywordHits);
    QList<Command> rows;
    for (const AppleScriptCommand& command : sources_.stores->scriptCommands()) {
        if (hits.contains(command.identifier))
            continue;
        if (!query.isEmpty() &&
            !passesFuzzyFilter(query, command.name + u' ' + command.description))
            continue;
        if (std::optional<Command> row = commandFromScriptCommand(
                command, readCurrentTab(input), input.frontmostBundleIdentifier, *sources_.lastRun))
            rows.append(std::move(*row));
    }
    return rows;
}

QList<Command> CommandListBuilder::menuItemResults(const CommandListInput& input,
                                                   const QString& query) {
    if (!sources_.settings->showMenuItems())
        return {};
    // With an empty query, every menu item is listed in menu order.
    if (query.isEmpty())
        return input.frontmostMenuloom;
    const QStringList matched = sources_.search->searchMenuItems(input.frontmostMenuloom, query);
    // Filtering the input list by the matched identifiers keeps menu order, not the search's
    // ranking.
    const QSet<QString> identifiers(matched.cbegin(), matched.cend());
    QList<Command> rows;
    for (const Command& row : input.frontmostMenuloom)
        if (identifiers.contains(row.identifier))
            rows.append(row);
    return rows;
}

QList<Command> CommandListBuilder::historyResults(const CommandListInput& input,
                                                  const QString& query) {
    std::optional<Browser> browser;
    // `Always` uses the active browser, or else the history's default browser. `OnlyInBrowsers`
    // needs an active one. `Never` lists no history.
    switch (sources_.settings->historyVisibility()) {
    case HistoryVisibility::Always:
        browser = input.activeBrowser ? input.activeBrowser : sources_.history->defaultBrowser();
        break;
    case HistoryVisibility::OnlyInBrowsers:
        browser = input.activeBrowser;
        break;
    case HistoryVisibility::Never:
        break;
    }
    if (!browser)
        return {};
    QList<HistoryCommand> entries;
    // With an empty query, visited history comes first and the search fills the rest of the limit.
    // For example, 30 visited entries leave 20 for the search.
    if (query.isEmpty())
        entries = sources_.history->visitedHistoryCommands(historyLimit, *browser);
    // With a query, there are no visited entries, so the search is asked for the full 50.
    entries += sources_.history->searchHistory(query, historyLimit - entries.size(), *browser);
    QList<Command> rows;
    rows.reserve(entries.size());
    for (const HistoryCommand& entry : entries) {
        rows.append(linkRow(entry, CommandType::History));
        // The last-run data, if the store sets any, is what sends the row into the recent block.
        sources_.lastRun->apply(rows.last());
    }
    return rows;
}

QList<Command> CommandListBuilder::bookmarkResults(const CommandListInput& input,
                                                   const QString& query) {
    // No bookmarks browser for the active one means no bookmark rows.
    const std::optional<Browser> browser =
        sources_.bookmarks->bookmarksBrowser(input.activeBrowser);
    if (!browser)
        return {};
    QList<BookmarkCommand> list = sources_.bookmarks->cachedBookmarks(*browser);
    if (!query.isEmpty()) {
        // The setting chooses between fuzzy search and matching every query word as a
        // case-insensitive substring.
        if (sources_.settings->fuzzySearchBookmarks()) {
            list = sources_.search->searchBookmarks(list, query);
        } else {
            const QStringList words = sources_.search->queryWords(query);
            QList<BookmarkCommand> kept;
            // A word holds no space, so it occurs in "name url" exactly when it
            // occurs in the name or in the url; no joined text is made.
            for (const BookmarkCommand& bookmark : list) {
                // With no query words, `all_of` is true, so every bookmark is kept.
                if (std::all_of(words.cbegin(), words.cend(), [&](const QString& word) {
                        return bookmark.name.contains(word, Qt::CaseInsensitive) ||
                               bookmark.url.contains(word, Qt::CaseInsensitive);
                    }))
                    kept.append(bookmark);
            }
            list = std::move(kept);
        }
    }
    QList<Command> rows;
    rows.reserve(list.size());
    for (const BookmarkCommand& bookmark : list) {
        rows.append(linkRow(bookmark, CommandType::Bookmark));
        sources_.lastRun->apply(rows.last());
    }
    return rows;
}

QList<Command> CommandListBuilder::fallbackSearchEngineResults(const CommandListInput& input) {
    QList<Command> rows;
    for (const SearchCommand& command : sources_.stores->searchCommands(input.activeBrowser)) {
        // Only search commands marked as fallback engines are used, in store order.
        if (!command.isFallbackSearchEngine)
            continue;
        if (std::optional<Command> row =
                commandFromSearchCommand(command, readCurrentTab(input), *sources_.lastRun))
            rows.append(std::move(*row));
    }
    // Labels go by the rows listed, so a repeated identifier must not take one.
    QList<Command> distinct;
    QSet<QString> listed;
    appendDistinct(distinct, listed, rows);
    // Labelling happens after duplicates are dropped.
    labelFallbackEngines(distinct);
    return distinct;
}

} // namespace corvane

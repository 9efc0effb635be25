#pragma once

#include "commandbar/CommandListSources.h"
#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/Command.h"
#include "model/TabCommand.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace corvane {

/// The command bar's state that one list build reads.
struct CommandListInput {
    /// The search field's text as it stands; the builder trims and lower-cases it.
    QString searchText;
    /// Tab-search mode: only the front window's tabs are listed.
    bool isSearchingForTabs = false;
    /// Input mode: with `acceptingInputCommand` present it is the only row.
    bool isAcceptingInput = false;
    std::optional<Command> acceptingInputCommand;
    /// The catalogue browser in front (or standing in for it), if any.
    std::optional<Browser> activeBrowser;
    /// The bundle identifier of the application the bar was opened over.
    std::optional<QString> frontmostBundleIdentifier;
    /// Reads the current page under the controller's lock; each source that
    /// needs the page calls it once. Null means no page.
    std::function<std::optional<BrowserTab>()> currentTab;
    /// The front window's tabs, listed in tab-search mode.
    QList<TabCommand> currentTabCommands;
    /// The frontmost application's menu items as rows (`menuItemCommands`), in
    /// menu order.
    QList<Command> frontmostMenuloom;
};

/// What one build gives the controller.
struct CommandListResult {
    /// The rows of the one section, in order; no two share an identifier.
    QList<Command> rows;
    /// The new value of the controller's `isUsingFallbackSearchEngine`; none
    /// when the build leaves it alone (tab-search mode).
    std::optional<bool> isUsingFallbackSearchEngine;
    /// Scroll the table so that row 0 is visible before applying the rows.
    bool scrollToTop = false;
};

/// Builds the command bar's result list from scratch: keyword hits, the
/// recently run block, then every source in a fixed order, or the fallback
/// search engines when nothing matches. Also builds the tab-search and input
/// mode lists. Keeps nothing between builds; main thread only, but for
/// `tabList`.
class CommandListBuilder final {
public:
    /// The most rows in the recently run block, and the most bookmark rows.
    static constexpr qsizetype lastRunLimit = 50;
    /// The most history rows.
    static constexpr qsizetype historyLimit = 50;

    explicit CommandListBuilder(CommandListSources sources);

    /// One whole build (`reloadCommandList`).
    CommandListResult build(const CommandListInput& input);

    /// The tab-search list of `tabs` for the search field's text: what `build`
    /// gives in tab-search mode. A window may hold many thousands of tabs:
    /// the command bar builds this list off the main thread. Any thread; it
    /// reads nothing but the tab search (`LinkSearchSource::searchTabs`).
    CommandListResult tabList(const QList<TabCommand>& tabs, const QString& searchText);

    /// The search field's text with leading and trailing spaces and tabs
    /// removed (line breaks stay), lower-cased.
    static QString normalizedQuery(const QString& searchText);

    /// The command bar's gap penalty for a gap of `k` characters: 3 for one,
    /// else k + 3, never below 0.
    static std::int64_t gapPenalty(std::int64_t k);

    /// The command bar's fuzzy filter: `query` matches `matchText` with the
    /// bar's scores (the score itself is not used).
    static bool passesFuzzyFilter(const QString& query, const QString& matchText);

    // The sources of one build, each given the normalised query.
    QList<Command> tabResults(const CommandListInput& input, const QString& query);
    QList<Command> keywordSearchCommandResults(const CommandListInput& input, const QString& query);
    QList<Command> keywordScriptCommandResults(const CommandListInput& input, const QString& query);
    QList<Command> builtInCommandResults(const CommandListInput& input, const QString& query);
    QList<Command> searchCommandResults(const CommandListInput& input, const QString& query,
                                        const QList<Command>& keywordHits);
    QList<Command> scriptCommandResults(const CommandListInput& input, const QString& query,
                                        const QList<Command>& keywordHits);
    QList<Command> menuItemResults(const CommandListInput& input, const QString& query);
    QList<Command> historyResults(const CommandListInput& input, const QString& query);
    QList<Command> bookmarkResults(const CommandListInput& input, const QString& query);
    QList<Command> fallbackSearchEngineResults(const CommandListInput& input);

private:
    CommandListSources sources_;
};

} // namespace corvane

#pragma once

#include "model/AppleScriptCommand.h"
#include "model/BookmarkCommand.h"
#include "model/Browser.h"
#include "model/Command.h"
#include "model/HistoryCommand.h"
#include "model/HistoryVisibility.h"
#include "model/SearchCommand.h"
#include "model/TabCommand.h"
#include "platform/Clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// The small interfaces the command list builder reads its rows from. Each one
/// has a live implementation over the application's objects
/// (`LiveCommandListSources.h`); tests give their own.
namespace corvane {

class LastRunDates;

/// The two command stores.
class CommandStoresSource {
public:
    virtual ~CommandStoresSource() = default;
    /// The search commands to offer in front of `browser`, in list order
    /// (`SearchCommandStore::commands`).
    virtual QList<SearchCommand> searchCommands(std::optional<Browser> browser) const = 0;
    /// Every script command, in stored order.
    virtual QList<AppleScriptCommand> scriptCommands() const = 0;
};

/// The settings a build reads, each read afresh at every build.
class CommandListSettings {
public:
    virtual ~CommandListSettings() = default;
    /// "showBuildInComands".
    virtual bool showBuiltInCommands() const = 0;
    /// "showMenuItems".
    virtual bool showMenuItems() const = 0;
    /// "historyVisibility".
    virtual HistoryVisibility historyVisibility() const = 0;
    /// "fuzzySearchBookmarks".
    virtual bool fuzzySearchBookmarks() const = 0;
    /// The user's language is Chinese: page commands also match their
    /// localised names.
    virtual bool isChineseLocale() const = 0;
};

/// The browsers' history.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    /// The catalogue browser that is the user's default browser, if any.
    virtual std::optional<Browser> defaultBrowser() const = 0;
    /// The rows run from the command bar, latest visit first, at most `limit`.
    virtual QList<HistoryCommand> visitedHistoryCommands(qint64 limit, Browser browser) = 0;
    /// The titled rows holding every word of `keyword`, latest visit first, at
    /// most `limit`; for the empty keyword the visited rows are left out.
    virtual QList<HistoryCommand> searchHistory(const QString& keyword, qint64 limit,
                                                Browser browser) = 0;
};

/// The browsers' bookmarks.
class BookmarkSource {
public:
    virtual ~BookmarkSource() = default;
    /// The browser whose bookmarks are listed, given the command bar's active
    /// browser; none lists no bookmarks.
    virtual std::optional<Browser> bookmarksBrowser(std::optional<Browser> activeBrowser) const = 0;
    /// The browser's kept bookmark list, in list order.
    virtual QList<BookmarkCommand> cachedBookmarks(Browser browser) = 0;
};

/// The fuzzy search of bookmark, tab and menu-item lists and the split of a
/// query into words.
class LinkSearchSource {
public:
    virtual ~LinkSearchSource() = default;
    /// The bookmarks that match `pattern` by name and url, best match first.
    virtual QList<BookmarkCommand> searchBookmarks(const QList<BookmarkCommand>& list,
                                                   const QString& pattern) = 0;
    /// The tabs that match `pattern` by name and url, best match first. Called
    /// off the main thread (`CommandListBuilder::tabList`).
    virtual QList<TabCommand> searchTabs(const QList<TabCommand>& list, const QString& pattern) = 0;
    /// The identifiers of the menu-item rows whose names match `pattern`.
    virtual QStringList searchMenuItems(const QList<Command>& list, const QString& pattern) = 0;
    /// The distinct words of `text` (`queryWords`).
    virtual QStringList queryWords(const QString& text) const = 0;
};

/// Whether the updater found a newer version.
class UpdateState {
public:
    virtual ~UpdateState() = default;
    /// The sentence announcing the found version while an update is
    /// available; none otherwise.
    virtual std::optional<QString> availableUpdate() const = 0;
};

/// Everything a builder reads besides the command bar's own state. Every
/// pointer must be set and outlive the builder.
struct CommandListSources {
    CommandStoresSource* stores = nullptr;
    CommandListSettings* settings = nullptr;
    HistorySource* history = nullptr;
    BookmarkSource* bookmarks = nullptr;
    LinkSearchSource* search = nullptr;
    UpdateState* update = nullptr;
    /// The time of a build, stamped on the update row.
    const platform::Clock* clock = nullptr;
    /// The last runs stamped on the rows.
    LastRunDates* lastRun = nullptr;
};

} // namespace corvane

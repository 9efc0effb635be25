#pragma once

#include "model/BookmarksVisibility.h"
#include "model/Browser.h"
#include "model/HistoryVisibility.h"
#include "model/SettingsKey.h"

/// Every preference kept in the user defaults, each a shared key made on first
/// use. Names, types and defaults are what the stored preferences rely on.
namespace corvane::Settings {

/// The time of the latest launch.
const SettingsKey<std::optional<QDateTime>>& lastStartupTime();
/// A keyword typed alone acts as keyword plus space.
const SettingsKey<bool>& autoActionWithKeyword();
/// The quick-start window has not been shown yet.
const SettingsKey<bool>& isFirstLaunch();
/// Last run time of each command (seconds since 2001-01-01 UTC) by usage key.
const SettingsKey<QMap<QString, double>>& commandsLastRunDates();
/// Opened URLs lose their tracking query parameters.
const SettingsKey<bool>& removeTrackingParameters();
/// The command bar shows its bottom bar.
const SettingsKey<bool>& showBottomToolbar();
/// Built-in commands are listed (the stored name keeps its historical spelling).
const SettingsKey<bool>& showBuildInComands();
/// The frontmost application's menu items are listed.
const SettingsKey<bool>& showMenuItems();
/// When history rows are listed.
const SettingsKey<HistoryVisibility>& historyVisibility();
/// Per browser bundle identifier, the history row ids opened from the bar.
const SettingsKey<QMap<QString, QList<qint64>>>& visitedHistory();
/// When bookmark rows are listed.
const SettingsKey<BookmarksVisibility>& bookmarksVisibility();
/// Bookmark rows are matched with the fuzzy record search.
const SettingsKey<bool>& fuzzySearchBookmarks();
/// The browser whose bookmarks are listed; none means no fixed browser.
const SettingsKey<std::optional<Browser>>& bookmarksSource();
/// The stored grant of the Safari data folder.
const SettingsKey<std::optional<QByteArray>>& bookmarkForSafariBookmarksFolder();

} // namespace corvane::Settings

/*
 * Defines the accessor for each preference key the header declares. A macro turns each entry into
 * a function that builds one `SettingsKey` of the given type the first time it is called and
 * returns that same object on every later call. The stored name is the function's own name and the
 * default is the given value.
 */
#include "SettingsKeys.h"

namespace corvane::Settings {

// Function-local statics: each key is made once, on first use, thread-safely.
#define CORVANE_SETTINGS_KEY(Type, name, defaultValue)                                             \
    const SettingsKey<Type>& name() {                                                              \
        static const SettingsKey<Type> key(QStringLiteral(#name), defaultValue);                   \
        return key;                                                                                \
    }

using OptionalDate = std::optional<QDateTime>;
using RunDates = QMap<QString, double>;
using VisitedRows = QMap<QString, QList<qint64>>;
using OptionalBrowser = std::optional<Browser>;
using OptionalData = std::optional<QByteArray>;

// The stored name comes from `#name`, so renaming an accessor also renames its stored preference.
// Values kept under the old name are then no longer read.
CORVANE_SETTINGS_KEY(OptionalDate, lastStartupTime, std::nullopt)
CORVANE_SETTINGS_KEY(bool, autoActionWithKeyword, false)
CORVANE_SETTINGS_KEY(bool, isFirstLaunch, true)
CORVANE_SETTINGS_KEY(RunDates, commandsLastRunDates, {})
CORVANE_SETTINGS_KEY(bool, removeTrackingParameters, true)
CORVANE_SETTINGS_KEY(bool, showBottomToolbar, true)
CORVANE_SETTINGS_KEY(bool, showBuildInComands, true)
CORVANE_SETTINGS_KEY(bool, showMenuItems, true)
CORVANE_SETTINGS_KEY(HistoryVisibility, historyVisibility, HistoryVisibility::OnlyInBrowsers)
CORVANE_SETTINGS_KEY(VisitedRows, visitedHistory, {})
CORVANE_SETTINGS_KEY(BookmarksVisibility, bookmarksVisibility, BookmarksVisibility::Always)
CORVANE_SETTINGS_KEY(bool, fuzzySearchBookmarks, true)
CORVANE_SETTINGS_KEY(OptionalBrowser, bookmarksSource, std::nullopt)
CORVANE_SETTINGS_KEY(OptionalData, bookmarkForSafariBookmarksFolder, std::nullopt)

#undef CORVANE_SETTINGS_KEY

} // namespace corvane::Settings

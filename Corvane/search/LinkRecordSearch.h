#pragma once

#include "model/BookmarkCommand.h"
#include "model/Command.h"
#include "model/TabCommand.h"

#include <QList>
#include <QStringView>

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

} // namespace corvane

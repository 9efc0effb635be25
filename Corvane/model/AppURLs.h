#pragma once

#include "model/Command.h"
#include "model/SearchCommand.h"

#include <QString>

/// The program's own fixed URLs, which the application's router handles.
namespace corvane {

/// The index of `text` in the fixed list of the program's own URLs, compared
/// exactly and case-sensitively: 0 "corvane://settings", 1
/// "corvane://toogle-bookmarks", 2 "corvane://toogle-menu-items", 3
/// "corvane://tabs", 4 "cv://settings", 5 "cv://toogle-bookmarks", 6
/// "cv://toogle-menu-items", 7 "cv://tabs"; 8 when it is none of them.
int appURLKind(const QString& text);

/// Whether the command's template is exactly "corvane://tabs" or "cv://tabs".
bool isTabsURL(const SearchCommand& command);

/// Whether the row stands for a search command for which `isTabsURL` holds.
bool isTabsSearchCommand(const Command& command);

} // namespace corvane

#pragma once

#include "menureader/AppCommand.h"
#include "model/Command.h"

#include <QList>

namespace corvane {

class LastRunDates;

/// The command bar row of one menu item: its title as name, its parents'
/// titles joined with " › " as description, its shortcut text as keyword, a new
/// random identifier, the item as source record, stamped with its last run
/// from `lastRun`.
Command menuItemCommand(const menuloom::AppCommand& item, LastRunDates& lastRun);

/// One row per item, in the items' order.
QList<Command> menuItemCommands(const QList<menuloom::AppCommand>& items, LastRunDates& lastRun);

/// The keyword that labels the fallback engine row at 0-based `position`:
/// "⌘1" to "⌘8" for the first eight rows, "" for every later one.
QString fallbackEngineKeyword(qsizetype position);

/// Gives every row its fallback label by its position (`fallbackEngineKeyword`).
void labelFallbackEngines(QList<Command>& rows);

} // namespace corvane

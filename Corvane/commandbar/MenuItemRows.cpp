/*
 * Turns menu items into command bar rows, and labels fallback engine rows with their run hints by
 * position.
 */
#include "commandbar/MenuItemRows.h"

#include "model/Command+Usage.h"
#include "model/UUIDText.h"

namespace corvane {

Command menuItemCommand(const menuloom::AppCommand& item, LastRunDates& lastRun) {
    Command row;
    row.name = item.title;
    row.description = item.parentTitles.join(QStringLiteral(" \u203A "));
    row.type = CommandType::MenuItem;
    // A fresh random identifier at each call, so the same menu item gets a different identifier
    // each time it is turned into a row.
    row.identifier = uuidText(makeRandomUuid());
    row.keyword = item.keyboardShortcut;
    row.representedObject = item;
    lastRun.apply(row);
    return row;
}

QList<Command> menuItemCommands(const QList<menuloom::AppCommand>& items, LastRunDates& lastRun) {
    QList<Command> rows;
    rows.reserve(items.size());
    for (const menuloom::AppCommand& item : items)
        rows.append(menuItemCommand(item, lastRun));
    return rows;
}

QString fallbackEngineKeyword(qsizetype position) {
    if (position < 0 || position >= 8)
        return QString();
    // Position 0 gives "⌘1" and position 7 gives "⌘8".
    return QStringLiteral("\u2318") + QString::number(position + 1);
}

void labelFallbackEngines(QList<Command>& rows) {
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].keyword = fallbackEngineKeyword(i);
}

} // namespace corvane

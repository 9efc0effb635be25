/*
 * Serves a flat list of commands to Qt views, reading each row's fields through the display,
 * description, hint and type roles and swapping the whole list in one model reset.
 */
#include "commandbar/CommandListModel.h"

#include "base/AppFacts.h"

#include <utility>

namespace corvane {

int CommandListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children, so any valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(commands_.size());
}

QVariant CommandListModel::data(const QModelIndex& index, int role) const {
    const Command* command = index.isValid() ? commandAt(index.row()) : nullptr;
    if (!command)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return command->name;
    case DescriptionRole:
        return command->description;
    case HintRole:
        if (!command->keyword.isEmpty())
            return command->keyword;
        // A row without a keyword falls back to the numbered hint for its position, and a row past
        // the end of commandNumberHints gets an empty string.
        if (index.row() < commandNumberHints().size())
            return commandNumberHints().at(index.row());
        return QString();
    case TypeRole:
        return static_cast<int>(command->type);
    default:
        return {};
    }
}

void CommandListModel::setCommands(QList<Command> commands) {
    beginResetModel();
    commands_ = std::move(commands);
    endResetModel();
}

QList<Command> CommandListModel::replaceCommands(QList<Command> commands) {
    beginResetModel();
    // The swap sits between the reset calls, so views reload only once the new rows are in place.
    QList<Command> replaced = std::exchange(commands_, std::move(commands));
    endResetModel();
    return replaced;
}

const Command* CommandListModel::commandAt(int row) const {
    if (row < 0 || row >= commands_.size())
        return nullptr;
    return &commands_.at(row);
}

} // namespace corvane

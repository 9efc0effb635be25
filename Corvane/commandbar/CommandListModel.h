#pragma once

#include "model/Command.h"

#include <QAbstractListModel>
#include <QList>

namespace corvane {

/// The rows of the command bar's result list, replaced as a whole at each
/// rebuild. The table and its cells read the rows through the roles below.
class CommandListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        /// The row's `description` (`Qt::DisplayRole` gives its `name`).
        DescriptionRole = Qt::UserRole + 1,
        /// The keyword shown at the right: the row's keyword, or "⌘ 1" to "⌘ 8"
        /// beside the first eight rows of a list without keywords there.
        HintRole,
        /// The row's `CommandType` as an int.
        TypeRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// Replaces every row (one reset, no animation).
    void setCommands(QList<Command> commands);
    /// `setCommands`, giving the rows replaced instead of freeing them.
    QList<Command> replaceCommands(QList<Command> commands);
    const QList<Command>& commands() const { return commands_; }
    /// The row at `row`; null outside the list.
    const Command* commandAt(int row) const;

private:
    QList<Command> commands_;
};

} // namespace corvane

#pragma once

#include "commandbar/CommandCell.h"

#include <QIcon>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class CommandCellIcons;
class SymbolImages;

/// What the cells read of the command bar's state when a row is drawn.
struct CommandCellContext {
    bool isAcceptingInput = false;
    /// The search field's text.
    QString searchText;
    std::optional<QIcon> frontmostAppIcon;
    /// Whether the bar lists menu items (the check-mark column is shown).
    bool showMenuItems = false;
};

/// Draws the rows of the command bar's result list with `CommandCell`s: one
/// cell per row, kept and reused, configured again only when what the row
/// shows changes; the selected row gets the accent selection and the cell's
/// selected style. The model is a `CommandListModel`.
class CommandCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// The height of every row.
    static constexpr int rowHeight = 46;

    using ContextProvider = std::function<CommandCellContext()>;

    /// `icons` may be null (no favicons, no application icons).
    CommandCellDelegate(const SymbolImages& symbols, CommandCellIcons* icons,
                        ContextProvider context, QObject* parent = nullptr);
    ~CommandCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The cell of `index`'s row made ready to draw: reused, and configured
    /// again when the row's command or the bar's state for it changed; null
    /// when the index is no row of a `CommandListModel`.
    CommandCell* makeCommandCell(const QModelIndex& index, const QPalette& palette) const;
    /// The cell last made for `row`; null when none.
    CommandCell* cellForRow(int row) const;

signals:
    /// A cell changed on its own (a favicon arrived) and should be drawn again.
    void cellNeedsDisplay();

private:
    struct Entry {
        std::shared_ptr<CommandCell> cell;
        QString shown; ///< what the cell was configured with
        qint64 paletteKey = 0;
        std::optional<bool> styledSelected;
    };

    const SymbolImages& symbols_;
    CommandCellIcons* icons_;
    ContextProvider context_;
    mutable std::vector<Entry> cells_;
};

} // namespace corvane

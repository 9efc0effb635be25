/*
 * Paints each row of the command list through a `CommandCell` kept in `cells_` at the row's index.
 * `paint` goes through `makeCommandCell`, which creates a row's cell the first time and restyles
 * it when the palette's cache key changes. It also reconfigures the cell when the text built by
 * `shownState` differs from what the cell last showed. Both restyling and reconfiguring clear the
 * remembered selection style, so `paint` applies `updateCell` again afterwards. `cellForRow` only
 * reads `cells_`, so it gives null for a row that `makeCommandCell` has not reached.
 */
#include "commandbar/CommandCellDelegate.h"

#include "commandbar/CommandBarTableRowView.h"
#include "commandbar/CommandListModel.h"
#include "model/CommandIconColor.h"
#include "model/URLCommand.h"

#include <QPainter>

namespace corvane {
namespace {

/// What the cell draws from the row's source record: the symbol and colour
/// of a search or script command (which the user can edit while the cell
/// lives), the template a search command's favicon comes from, the kind of a
/// built-in or utility row, a menu item's check mark, a page's host.
QString drawnFromRecord(const Command& command) {
    // A control character is used so that joined parts stay apart: {"a","bc"} and {"ab","c"} give
    // different texts, as long as no part holds the separator itself.
    const QChar separator(0x1e);
    // Each record kind has its own branch, and any kind without one gives empty text. Only the
    // fields returned here, plus those in `shownState`, can make a cell reconfigure.
    return std::visit(
        [&](const auto& record) -> QString {
            using Record = std::decay_t<decltype(record)>;
            // `if constexpr` compiles just the branch for the alternative being visited, so fields
            // such as `templateText` are read only from records that have them.
            if constexpr (std::is_same_v<Record, SearchCommand>)
                return QStringList{record.icon, rawValue(record.iconColor), record.templateText}
                    .join(separator);
            else if constexpr (std::is_same_v<Record, AppleScriptCommand>)
                return QStringList{record.icon, rawValue(record.iconColor)}.join(separator);
            else if constexpr (std::is_same_v<Record, BuiltInCommand> ||
                               std::is_same_v<Record, UtilityCommand>)
                return rawValue(record);
            else if constexpr (std::is_same_v<Record, menuloom::AppCommand>)
                return QString::number(record.withCheckmark);
            else if constexpr (URLCommand<Record>)
                return record.host().value_or(QString());
            else
                return QString();
        },
        command.representedObject);
}

/// Everything a cell's configuration depends on, as one text to compare.
QString shownState(const Command& command, const CommandCellContext& context) {
    // This separator differs from the one in `drawnFromRecord`, so the record text nested here
    // never reads as several top-level fields.
    const QChar separator(0x1f);
    // The variant index tells apart records of different kinds whose drawn text is equal, for
    // example two kinds that both give empty text. An absent application icon adds the number 0.
    return QStringList{
        command.identifier,
        command.name,
        command.description,
        command.keyword,
        QString::number(int(command.type)),
        QString::number(command.representedObject.index()),
        drawnFromRecord(command),
        QString::number(context.showMenuItems),
        QString::number(context.frontmostAppIcon ? context.frontmostAppIcon->cacheKey() : 0)}
        .join(separator);
}

} // namespace

// `symbols_` is held by reference, so the `SymbolImages` must outlive the delegate. `icons_` is
// passed on to every cell as given, null included.
CommandCellDelegate::CommandCellDelegate(const SymbolImages& symbols, CommandCellIcons* icons,
                                         ContextProvider context, QObject* parent)
    : QStyledItemDelegate(parent)
    , symbols_(symbols)
    , icons_(icons)
    , context_(std::move(context)) {}

CommandCellDelegate::~CommandCellDelegate() = default;

CommandCell* CommandCellDelegate::makeCommandCell(const QModelIndex& index,
                                                  const QPalette& palette) const {
    // For a model that is not a `CommandListModel`, `qobject_cast` gives null, and no cell is
    // made.
    const auto* model = qobject_cast<const CommandListModel*>(index.model());
    const Command* row = model ? model->commandAt(index.row()) : nullptr;
    if (!row)
        return nullptr;
    // Entries are kept by row index and not by identifier. A command that moves to another row
    // takes over that index's cell and is reconfigured through the shown text.
    const size_t rows = size_t(model->rowCount());
    // For example, if the model drops from 10 rows to 4, entries 4 to 9 are destroyed along with
    // their cells.
    if (cells_.size() > rows)
        cells_.resize(rows); // cells of rows that are gone
    // Growing appends empty entries. Their cells are made only when their rows are drawn.
    if (cells_.size() < rows)
        cells_.resize(rows);
    // The row index is within bounds because `commandAt` returned a row and `cells_` now has
    // exactly `rowCount()` entries.
    Entry& entry = cells_.at(size_t(index.row()));
    if (!entry.cell) {
        entry.cell = std::make_shared<CommandCell>(symbols_, icons_);
        // Emitting a signal needs a non-const object, but this method is const. The callback turns
        // the cell's own redraw request into `cellNeedsDisplay`.
        auto* self = const_cast<CommandCellDelegate*>(this);
        entry.cell->needsDisplay = [self] { emit self->cellNeedsDisplay(); };
    }
    // A new entry starts with key 0, so its first palette differs from that key and restyles the
    // cell.
    if (entry.paletteKey != palette.cacheKey()) {
        entry.paletteKey = palette.cacheKey();
        entry.cell->viewDidMoveToSuperview(palette);
        // After restyling, the selection style must be applied again, and clearing the remembered
        // state makes `paint` do so.
        entry.styledSelected.reset();
    }
    // Without a provider, the cell is configured as not accepting input, with empty search text,
    // no application icon and menu items hidden.
    const CommandCellContext context = context_ ? context_() : CommandCellContext{};
    // The prepared command is compared, not the raw row, so changes that `preparedCommand` makes
    // from the search text or input mode also count as changes.
    const Command prepared = CommandCell::preparedCommand(
        *row, index.row(), context.isAcceptingInput, context.searchText);
    const QString shown = shownState(prepared, context);
    // Equal text keeps the cell as it is. For example, typing a letter that leaves the prepared
    // command and context unchanged does not reconfigure the cell.
    if (shown != entry.shown) {
        entry.shown = shown;
        // `prepareForReuse` clears whatever the previous command left in the cell before the new
        // configuration.
        entry.cell->prepareForReuse();
        entry.cell->configure(prepared, context.frontmostAppIcon, context.showMenuItems);
        // A freshly configured cell has lost its selected style, so `paint` must apply
        // `updateCell` again.
        entry.styledSelected.reset();
    }
    return entry.cell.get();
}

// Gives the cell last made for the row without creating or configuring one.
CommandCell* CommandCellDelegate::cellForRow(int row) const {
    // Negative rows and rows past the vector give null. An entry appended by resizing but never
    // drawn also gives null.
    if (row < 0 || size_t(row) >= cells_.size())
        return nullptr;
    return cells_.at(size_t(row)).cell.get();
}

void CommandCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // If this is null, nothing is drawn for the row, not even the selection background.
    CommandCell* cell = makeCommandCell(index, option.palette);
    if (!cell)
        return;
    // This entry exists because `makeCommandCell` just sized `cells_` to the row count and
    // returned a cell for this row.
    Entry& entry = cells_.at(size_t(index.row()));
    const bool selected = option.state & QStyle::State_Selected;
    // The selection is painted first so that the cell draws over it.
    if (selected)
        CommandBarTableRowView::drawSelection(*painter, option.rect,
                                              option.palette.color(QPalette::Highlight));
    // A remembered state of none differs from both true and false. For example, after configuring,
    // `styledSelected` is none, `selected` is false, and `updateCell(cell, false)` runs once.
    if (entry.styledSelected != selected) {
        CommandBarTableRowView::updateCell(*cell, selected);
        entry.styledSelected = selected;
    }
    cell->paint(*painter, option.rect);
}

QSize CommandCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& /*index*/) const {
    // Every row is 46 pixels high and takes the option's width, whatever the index.
    return {option.rect.width(), rowHeight};
}

} // namespace corvane

/*
 * Turns a grid selection into a pick. It stores the rows on the grid, reports the first selected
 * name to the grid's picker delegate, adding the panel colour only if the user changed it, and
 * then ends the sheet.
 */
#include "SplitViewController.h"

#include "Sheets.h"
#include "SymbolCollectionViewController.h"

namespace glyphwell {

SplitViewController::SplitViewController(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
    setChildrenCollapsible(false);
    setHandleWidth(1);
}

void SplitViewController::collectionViewDidSelectItems(const QList<int>& rows) {
    SymbolCollectionViewController* grid = symbolCollectionViewController;
    if (grid)
        grid->setCurrentSelected(rows);
    // An empty selection, a grid that is gone, or a row past the shown names reports nothing.
    if (rows.isEmpty() || !grid || rows.front() >= grid->symbolsName().size())
        return;
    const QString name = grid->symbolsName().at(rows.front());
    if (grid->pickerDelegate) {
        grid->pickerDelegate->didSelect(
            name, grid->isColorChanged() ? std::optional(grid->panelColor()) : std::nullopt);
    }
    endSheet(this, SheetPicked);
}

} // namespace glyphwell

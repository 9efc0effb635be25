/*
 * A wrapping icon-mode list that reports selections made by the user but not those made in code. A
 * counter raised by withoutReports gates the selectionChanged relay set up in setModel. Clicks
 * only ever select and never deselect, and a double click on the selected cell is signalled
 * separately. The grid size is recomputed on each resize so the columns spread across the width.
 */
#include "SymbolGridView.h"

#include "SymbolView.h"
#include "base/OverlayScrollBar.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace glyphwell {

namespace {
// Half the spacing lies inside each grid cell; the rest is the viewport margin.
constexpr int kMargin = SymbolGridView::spacing / 2;
} // namespace

SymbolGridView::SymbolGridView(QWidget* parent)
    : QListView(parent) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(12);
    corvane::OverlayScrollBar::install(this);
    setViewportMargins(kMargin, kMargin + 1, kMargin, kMargin);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Gives the grid a size before the first resize event arrives.
    updateGrid();
}

void SymbolGridView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    // Must follow the base call, since QListView::setModel replaces the selection model this
    // connects to.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (quiet_ == 0)
            emit userSelectedRows(selectedRows());
    });
}

void SymbolGridView::withoutReports(const std::function<void()>& change) {
    // A counter rather than a flag, so nested calls stay quiet until the outermost one returns.
    ++quiet_;
    change();
    --quiet_;
}

void SymbolGridView::selectInCode(int row) {
    withoutReports([&] {
        // With no model, or a row outside it, the selection is cleared instead.
        const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clearSelection();
    });
}

QList<int> SymbolGridView::selectedRows() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Sorted, so callers can take front() as the lowest row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QItemSelectionModel::SelectionFlags SymbolGridView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // A click beside the cells or a Ctrl-click never empties the selection.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    // Clicking a cell that is already selected leaves it selected.
    if (selectionModel() && selectionModel()->isSelected(index))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

void SymbolGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Double clicks on unselected cells or on empty space get the default handling.
    if (index.isValid() && selectionModel()->isSelected(index)) {
        emit selectedRowDoubleClicked(index.row());
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void SymbolGridView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateGrid();
}

void SymbolGridView::updateGrid() {
    // As many columns as fit with the minimum spacing; the leftover width is
    // shared out, so the cells of a row spread over it.
    const int pitch = SymbolView::itemWidth + spacing;
    // A viewport narrower than one pitch counts as one pitch, so there is always one column. At
    // 3.5 pitches wide, columns is 3, and each cell gets a third of the width, which is more than
    // one pitch.
    const int width = std::max(pitch, viewport()->width());
    const int columns = std::max(1, width / pitch);
    const QSize grid(width / columns, SymbolView::itemHeight + spacing);
    // Set only when the size changes, so a resize that keeps the same grid does not set it again.
    if (gridSize() != grid)
        setGridSize(grid);
}

} // namespace glyphwell

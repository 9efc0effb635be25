#include "commandbar/CommandBarTableView.h"

#include "commandbar/MouseSelectionDelegate.h"

#include <QMouseEvent>

namespace corvane {

CommandBarTableView::CommandBarTableView(QWidget* parent)
    : QListView(parent) {
    setMouseTracking(true); // moves without a button pressed select rows
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CommandBarTableView::selectRowUnderMouse(const QPoint& position) {
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !selectionModel())
        return;
    if (selectedRow() == index.row())
        return;
    // Selecting alone: the current index (and with it scrolling) stays with
    // the keyboard's moves.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

int CommandBarTableView::selectedRow() const {
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CommandBarTableView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    selectRowUnderMouse(event->position().toPoint());
}

void CommandBarTableView::mousePressEvent(QMouseEvent* event) {
    // A press below the last row is ignored, with its release: the list never
    // stands without a selection.
    pressedOnRow_ = indexAt(event->position().toPoint()).isValid();
    if (!pressedOnRow_) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void CommandBarTableView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedOnRow_) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
    pressedOnRow_ = false;
    if (event->button() != Qt::LeftButton || !mouseSelectionDelegate_)
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    if (mouseSelectionDelegate_->runRow(row)) {
        mouseSelectionDelegate_->closeWindow();
        mouseSelectionDelegate_->resetCommandBar();
    }
}

} // namespace corvane

/*
 * Draws the result list's selection highlight and switches a row's cell between its selected and
 * normal styles.
 */
#include "commandbar/CommandBarTableRowView.h"

#include "commandbar/CommandCell.h"

#include <QPainter>

namespace corvane {

QPainterPath CommandBarTableRowView::selectionPath(const QRectF& bounds) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // Only the left and right sides are inset: a row 680 wide starting at x 0 gets a highlight
    // from 10 to 670, at full height.
    path.addRoundedRect(bounds.adjusted(selectionInset, 0, -selectionInset, 0), selectionRadius,
                        selectionRadius);
    return path;
}

void CommandBarTableRowView::drawSelection(QPainter& painter, const QRectF& bounds,
                                           const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(selectionPath(bounds), accent);
    painter.restore();
}

void CommandBarTableRowView::updateCell(CommandCell& cell, bool selected) {
    if (selected)
        cell.applySelectedStyle();
    else
        cell.applyNormalStyle();
}

} // namespace corvane

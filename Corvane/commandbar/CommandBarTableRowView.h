#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace corvane {

class CommandCell;

/// How a row of the result list shows its selection: a rounded rectangle in
/// the accent colour, inset from the row's sides, with the row's cell
/// restyled to read on it.
class CommandBarTableRowView final {
public:
    static inline const QString identifier = QStringLiteral("commandBarRowViewIdentifier");
    /// Inset of the selection from the row's left and right sides.
    static constexpr qreal selectionInset = 10;
    static constexpr qreal selectionRadius = 5;

    CommandBarTableRowView() = delete;

    /// The selection's outline for a row with `bounds`.
    static QPainterPath selectionPath(const QRectF& bounds);
    /// Fills the selection of a row with `bounds` in `accent`.
    static void drawSelection(QPainter& painter, const QRectF& bounds, const QColor& accent);

    /// Restyles `cell` for a selected row (`applySelectedStyle`) or an
    /// unselected one (`applyNormalStyle`).
    static void updateCell(CommandCell& cell, bool selected);
};

} // namespace corvane

/*
 * Paints each cell of the symbol grid as a delegate: a rounded frame centred in the cell, with the
 * symbol image, tinted in the grid controller's colour, centred inside the frame. paint treats a
 * cell as selected when the view marks it selected or when the controller's showsMarkFor reports
 * its name, and that one flag sets both the border width and the border colour. The image source
 * and the controller are held by reference, so both must outlive the delegate.
 */
#include "SymbolView.h"

#include "SymbolCollectionViewController.h"
#include "base/SymbolImages.h"

#include <QPainter>
#include <QWidget>

namespace glyphwell {

SymbolView::SymbolView(const corvane::SymbolImages& images,
                       const SymbolCollectionViewController& grid, QObject* parent)
    : QStyledItemDelegate(parent)
    , images_(images)
    , grid_(grid) {}

QRectF SymbolView::boxRect(const QRect& cell) {
    // The frame has a fixed size whatever the cell's size. For example, cell (0, 0, 60, 50) has
    // centre (30, 25), which gives the frame (8, 7, 44, 36).
    const QPointF centre = QRectF(cell).center();
    return QRectF(centre.x() - itemWidth / 2.0, centre.y() - itemHeight / 2.0, itemWidth,
                  itemHeight);
}

QColor SymbolView::borderColor(const QPalette& palette, bool selected) {
    if (selected)
        return palette.color(QPalette::Highlight);
    // The separator colour: the text colour, faint, so it reads on light and dark.
    QColor separator = palette.color(QPalette::WindowText);
    separator.setAlphaF(0.18f);
    return separator;
}

void SymbolView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    const QString name = index.data(Qt::UserRole).toString();
    const bool selected = (option.state & QStyle::State_Selected) || grid_.showsMarkFor(name);
    // The widget's palette is used when there is one, so the colours follow the view's current
    // palette.
    const QPalette& palette = option.widget ? option.widget->palette() : option.palette;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal border = borderWidth(selected);
    const QRectF box = boxRect(option.rect);
    painter->setPen(QPen(borderColor(palette, selected), border));
    painter->setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the rectangle and the radius shrink by half the pen
    // width to keep the outer edge on the frame. With a 2 px border, the path is inset 1 px with
    // radius 7.
    painter->drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                             cornerRadius - border / 2, cornerRadius - border / 2);

    // The image is requested at the device's pixel ratio so it stays sharp on high-density
    // screens. Without a device the ratio is 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage image = images_.image(name, grid_.color(), {symbolPointSize}, ratio);
    if (!image.isNull()) {
        // The size is in logical units, so the centring matches the frame's coordinates at any
        // ratio.
        const QSizeF size = image.deviceIndependentSize();
        const QPointF topLeft(box.center().x() - size.width() / 2,
                              box.center().y() - size.height() / 2);
        painter->drawImage(topLeft, image);
    }
    painter->restore();
}

QSize SymbolView::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(itemWidth, itemHeight);
}

} // namespace glyphwell

#pragma once

#include <QStyledItemDelegate>

namespace corvane {
class SymbolImages;
}

namespace glyphwell {

class SymbolCollectionViewController;

/// Draws one cell of the symbol grid: a 44 × 36 frame with corners of radius
/// 8 around the symbol image, tinted with the grid's colour. The frame is
/// 1 px in the separator colour, or 2 px in the accent colour when the cell is
/// selected (or, while nothing is selected, when it shows the current symbol).
class SymbolView final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int itemWidth = 44;
    static constexpr int itemHeight = 36;
    static constexpr qreal cornerRadius = 8;
    /// Point size of the symbol images in the grid.
    static constexpr qreal symbolPointSize = 16;

    SymbolView(const corvane::SymbolImages& images, const SymbolCollectionViewController& grid,
               QObject* parent = nullptr);

    /// The frame's rectangle inside a cell's rectangle.
    static QRectF boxRect(const QRect& cell);
    /// Border width and colour of a cell's frame.
    static qreal borderWidth(bool selected) { return selected ? 2 : 1; }
    static QColor borderColor(const QPalette& palette, bool selected);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const corvane::SymbolImages& images_;
    const SymbolCollectionViewController& grid_;
};

} // namespace glyphwell

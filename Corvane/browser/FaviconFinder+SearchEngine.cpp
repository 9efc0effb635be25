#include "browser/FaviconFinder.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {
namespace {

/// The search-engine badge: a blue disc with a white letter G made of an open
/// arc and a bar, drawn from shapes alone (no font, no copied artwork), at
/// twice the icon size for sharp edges on dense screens.
QImage drawSearchEngineImage() {
    constexpr int scale = 2;
    constexpr qreal side = FaviconFinder::iconSize;
    QImage image(FaviconFinder::iconSize * scale, FaviconFinder::iconSize * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3A, 0x6F, 0xD8));
    painter.drawEllipse(QRectF(1, 1, side - 2, side - 2));

    QPen pen(Qt::white, 3.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF letter(8.5, 8.5, side - 17, side - 17);
    // Angles in sixteenths of a degree; the opening faces right, above the bar.
    painter.drawArc(letter, 40 * 16, 320 * 16);
    const qreal middle = side / 2;
    painter.drawLine(QPointF(middle, middle), QPointF(letter.right() + 1.6, middle));
    painter.end();
    return image;
}

} // namespace

const QImage& FaviconFinder::googleFaviconImage() {
    static const QImage image = drawSearchEngineImage();
    return image;
}

} // namespace corvane

#include "commandbar/CommandImageView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace corvane {

void CommandImageView::paint(QPainter& painter, const QRectF& rect,
                             const SymbolImages& symbols) const {
    // The scale to the device's pixels, also when the painter draws for a
    // widget rendered into a larger image.
    const qreal ratio = std::max<qreal>(1.0, std::abs(painter.deviceTransform().m11()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mask_) {
        // The mask is made for the view's own coordinates (0, 0, side, side).
        painter.setClipPath(mask_->path().translated(rect.topLeft()), Qt::IntersectClip);
    }
    if (const auto* symbol = std::get_if<Symbol>(&content_)) {
        const QImage image = symbols.image(symbol->name, symbol->color.value_or(tint_),
                                           symbol->configuration, ratio);
        if (!image.isNull()) {
            const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
            const QPointF origin(rect.center().x() - size.width() / 2,
                                 rect.center().y() - size.height() / 2);
            painter.drawImage(QRectF(origin, size), image);
        }
    } else if (const auto* image = std::get_if<QImage>(&content_)) {
        if (!image->isNull())
            painter.drawImage(rect, *image);
    } else if (const auto* icon = std::get_if<QIcon>(&content_)) {
        icon->paint(&painter, rect.toAlignedRect());
    }
    painter.restore();
}

} // namespace corvane

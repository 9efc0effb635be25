/*
 * Builds rounded rectangles with continuous corners as QPainterPaths, and a favicon mask from
 * them. squirclePath draws the outline and rotated turns a path about a point. SquircleShapeLayer
 * combines both once, in its constructor.
 */
#include "commandbar/SquircleShapeLayer.h"

#include <QTransform>
#include <algorithm>
#include <numbers>

namespace corvane {

QPainterPath squirclePath(const QRectF& rect, qreal cornerRadius) {
    // The radius is clamped to half the shorter side. For example, a 30 by 20 rectangle asked for
    // radius 15 gets r = 10.
    const qreal r = std::min(std::min(rect.width(), rect.height()) * 0.5, cornerRadius);
    const qreal minX = rect.left();
    const qreal minY = rect.top();
    const qreal maxX = rect.right();
    const qreal maxY = rect.bottom();
    QPainterPath path;
    path.moveTo(minX + r, minY);
    path.lineTo(maxX - r, minY);
    path.cubicTo(QPointF(maxX, minY), QPointF(maxX, minY), QPointF(maxX, minY + r));
    path.lineTo(maxX, maxY - r);
    path.cubicTo(QPointF(maxX, maxY), QPointF(maxX, maxY), QPointF(maxX - r, maxY));
    path.lineTo(minX + r, maxY);
    path.cubicTo(QPointF(minX, maxY), QPointF(minX, maxY), QPointF(minX, maxY - r));
    path.lineTo(minX, minY + r);
    path.cubicTo(QPointF(minX, minY), QPointF(minX, minY), QPointF(minX + r, minY));
    return path;
}

QPainterPath rotated(const QPainterPath& path, qreal angle, const QPointF& centre) {
    if (angle == 0)
        return path;
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotateRadians(angle);
    transform.translate(-centre.x(), -centre.y());
    return transform.map(path);
}

SquircleShapeLayer::SquircleShapeLayer(const QRectF& rect)
    : position_(rect.center()) {
    // With the radius at half the width, the square (0, 0, 30, 30) gets r = 15 and keeps no
    // straight sides. A half turn about the centre maps the rectangle onto itself, so the turn and
    // toReversed change only where the path starts and which way it runs, not the filled area.
    path_ = rotated(squirclePath(rect, rect.width() * 0.5), std::numbers::pi, rect.center())
                .toReversed();
}

} // namespace corvane

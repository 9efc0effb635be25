#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace corvane {

/// A rounded rectangle with continuous corners: each corner is one cubic curve
/// from the end of one straight side to the start of the next, with both
/// control points on the corner itself (a softer, squircle-like curve than a
/// circular arc). The corner size is `cornerRadius`, at most half the shorter
/// side; a radius of 0 gives the plain rectangle outline. The path starts at
/// (minX + r, minY), runs clockwise on screen and is not closed explicitly.
QPainterPath squirclePath(const QRectF& rect, qreal cornerRadius);

/// A copy of `path` rotated by `angle` radians about `centre`; an angle of 0
/// gives the copy unchanged.
QPainterPath rotated(const QPainterPath& path, qreal angle, const QPointF& centre);

/// The mask that clips a favicon into a squircle: the squircle of a rectangle
/// with corner radius half its width, turned half a turn about its centre and
/// reversed. Made for one use; only its filled outline counts (no stroke).
class SquircleShapeLayer final {
public:
    /// The mask of `rect`; the command cell uses (0, 0, 30, 30).
    explicit SquircleShapeLayer(const QRectF& rect);

    /// The outline, in the coordinates of the rectangle it was made for.
    const QPainterPath& path() const { return path_; }
    /// The bounding box of the outline.
    QRectF bounds() const { return path_.boundingRect(); }
    /// The centre of the rectangle it was made for.
    QPointF position() const { return position_; }

private:
    QPainterPath path_;
    QPointF position_;
};

} // namespace corvane

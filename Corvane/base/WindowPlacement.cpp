/*
 * Keeps window frames on the desktop's screens. frameOnScreens picks the target screen by largest
 * overlap, or by nearest centre when the frame overlaps none, then clamps each axis into it with
 * clampedStart. The other functions supply screen areas from QGuiApplication: all available areas
 * for restoring a window, or a single area for centring one.
 */
#include "base/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace corvane {
namespace {

qint64 overlapArea(const QRect& a, const QRect& b) {
    const QRect shared = a.intersected(b);
    // 64-bit arithmetic keeps the product of large screen sides from overflowing int.
    return shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
}

/// Squared distance between the centres of two rectangles.
qint64 centreDistance(const QRect& a, const QRect& b) {
    const QPoint d = a.center() - b.center();
    // Squared distance orders screens the same way as the true distance, without a square root.
    return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
}

int clampedStart(int start, int length, int areaStart, int areaLength) {
    // Past the far edge first, so that a frame larger than the area keeps its
    // near edge (the title bar, the left edge) inside.
    start = std::min(start, areaStart + areaLength - length);
    // Example: start 1900, length 300, area 0 to 1920 gives min(1900, 1620) = 1620, then max(1620,
    // 0) = 1620. Length 2000 gives min(…, −80), then max = 0.
    return std::max(start, areaStart);
}

} // namespace

QRect frameOnScreens(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frame;
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect& screen : screens) {
        const qint64 overlap = overlapArea(frame, screen);
        // The comparison is strict, so on a tie the earlier screen wins and a zero overlap is
        // never chosen.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &screen;
        }
    }
    if (!best) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QRect& screen : screens) {
            const qint64 distance = centreDistance(frame, screen);
            if (distance < nearest) {
                nearest = distance;
                best = &screen;
            }
        }
    }
    const int x = clampedStart(frame.x(), frame.width(), best->x(), best->width());
    const int y = clampedStart(frame.y(), frame.height(), best->y(), best->height());
    return QRect(QPoint(x, y), frame.size());
}

QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QPoint centredOrigin(const QSize& size, const QRect& area) {
    // The origin is negative relative to the area when size exceeds it, and frameOnScreens then
    // pulls the top-left corner back inside.
    const QPoint origin(area.x() + (area.width() - size.width()) / 2,
                        area.y() + (area.height() - size.height()) / 2);
    return frameOnScreens(QRect(origin, size), {area}).topLeft();
}

QRect pointerScreenArea() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the result is an empty QRect.
    return screen ? screen->availableGeometry() : QRect();
}

QPoint restoredOrigin(const QPoint& origin, const QSize& size) {
    return frameOnScreens(QRect(origin, size), availableScreenAreas()).topLeft();
}

} // namespace corvane

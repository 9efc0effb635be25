#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane {

/// `frame` moved the least it takes to lie on one of `screens` (their
/// available areas, in desktop coordinates): on the screen it overlaps most,
/// or the one nearest to it when it overlaps none. A frame larger than its
/// screen keeps its top-left corner on the screen. With no screens it is
/// returned unchanged.
QRect frameOnScreens(const QRect& frame, const QList<QRect>& screens);

/// The available areas of the desktop's screens now.
QList<QRect> availableScreenAreas();

/// The top-left corner that centres a frame of `size` in `area`; a frame
/// larger than the area keeps its top-left corner in it.
QPoint centredOrigin(const QSize& size, const QRect& area);

/// The available area of the screen that holds the pointer, else of the
/// primary screen; empty when the desktop has no screen.
QRect pointerScreenArea();

/// Where a window of `size` remembered at `origin` (its frame's top-left
/// corner) goes so that it lies on a screen the desktop has now.
QPoint restoredOrigin(const QPoint& origin, const QSize& size);

} // namespace corvane

/*
 * Replaces a scroll area's vertical bar with a slim bar laid over the right edge of its viewport.
 * The area's own bar is turned off but still tracks the area's range and position. This bar copies
 * that range and its steps whenever they change, and the two bars pass values to each other both
 * ways. Event filters on the area and its viewport re-place the bar whenever either resizes, moves
 * or asks for layout.
 */
#include "base/OverlayScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace corvane {

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area)
    : QScrollBar(Qt::Vertical, area)
    , area_(area) {
    setObjectName(QStringLiteral("overlayScrollBar"));
    setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 0; "
        "border: none; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed {"
        " background: rgba(128, 128, 128, 170); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
        " background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* own = area->verticalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this] { followRange(); });
    // The two-way link does not loop, because setValue emits valueChanged only when the value
    // actually changes.
    connect(own, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    area->installEventFilter(this);
    // The viewport is watched as well, since its geometry can change while the area keeps its
    // size.
    area->viewport()->installEventFilter(this);
    followRange();
    place();
}

OverlayScrollBar* OverlayScrollBar::install(QAbstractScrollArea* area) {
    return new OverlayScrollBar(area);
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::LayoutRequest)
        place();
    return QScrollBar::eventFilter(watched, event);
}

void OverlayScrollBar::place() {
    // Over the right edge of the view's whole inside (margins round the
    // content included), as high as the content.
    const QRect content = area_->viewport()->geometry();
    const int right = area_->contentsRect().right();
    // Example: a contents rect whose right edge is at x = 399 puts the bar at x = 392, eight
    // pixels wide, covering columns 392 to 399.
    setGeometry(right + 1 - thickness, content.top(), thickness, content.height());
    raise();
}

void OverlayScrollBar::followRange() {
    const QScrollBar* own = area_->verticalScrollBar();
    setRange(own->minimum(), own->maximum());
    setPageStep(own->pageStep());
    setSingleStep(own->singleStep());
    setValue(own->value());
    // With nothing to scroll, minimum equals maximum and the bar hides.
    setVisible(own->maximum() > own->minimum());
    place();
}

} // namespace corvane

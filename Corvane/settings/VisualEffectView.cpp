/*
 * Paints a widget's whole area with the palette's text-background colour, made partly transparent
 * when translucent and more opaque when emphasised; dragging the widget moves its window.
 */
#include "settings/VisualEffectView.h"

#include "base/BackgroundWindowMover.h"

#include <QPainter>

namespace corvane {

VisualEffectView::VisualEffectView(bool translucent, QWidget* parent)
    : QWidget(parent)
    , translucent_(translucent) {
    setObjectName(QStringLiteral("visualEffectView"));
    // A backdrop: dragging it moves its window.
    BackgroundWindowMover::markAsBackground(this);
}

void VisualEffectView::setEmphasized(bool emphasized) {
    emphasized_ = emphasized;
    update();
}

QColor VisualEffectView::backgroundColor() const {
    QColor color = palette().color(QPalette::Base);
    // Alpha runs from 0 to 255: 238 lets less of the window behind show through than 215, and an
    // opaque view keeps the palette's own alpha.
    if (translucent_)
        color.setAlpha(emphasized_ ? 238 : 215);
    return color;
}

void VisualEffectView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the colour and its alpha straight into the window's pixels instead of
    // blending it over them, so the see-through level is exactly the chosen alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), backgroundColor());
}

} // namespace corvane

/*
 * Draws a fixed 16 x 16 wheel of twelve spokes and turns it with a timer. The timer starts on each
 * show event and stops on each hide event. Every 80 ms tick advances step_ by one, wrapping at
 * twelve, and schedules a repaint.
 */
#include "settings/BusyIndicator.h"

#include <QPainter>

namespace corvane {

namespace {
constexpr int kSpokes = 12;
}

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(sizeHint());
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // One pixel short of the half-size, so that the round caps stay inside the widget.
    const qreal outer = std::min(width(), height()) / 2.0 - 1;
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at `step_` is darkest; the ones behind it fade out.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // Age 0 draws fully opaque and age 11 at 0.25. For example, with step_ 3 and i 5, age is
        // 10 and alpha is 1 − 0.75·10/11 ≈ 0.32.
        color.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        // 30 degrees per spoke; save/restore keeps each rotation from adding to the next.
        painter.rotate(i * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer));
        painter.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent*) {
    timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent*) {
    timer_.stop();
}

} // namespace corvane

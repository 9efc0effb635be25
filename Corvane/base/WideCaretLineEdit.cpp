/*
 * A line edit that hides the style's caret and paints its own rounded, blinking bar. The
 * constructor installs a proxy style with a zero-width text cursor, so the base paint draws no
 * caret. paintEvent then fills the bar over that paint and records where it went in drawnCaret_.
 * Cursor moves, edits and focus-in go through restartBlink, which erases the old caret, shows the
 * new one and restarts the timer. Each timer tick flips caretOn_ and repaints only the caret's
 * area, so drawnCaret_ always names what the last paint put on screen.
 */
#include "base/WideCaretLineEdit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleHints>
#include <QTimerEvent>
#include <cmath>

namespace corvane {
namespace {

/// The application's style with a zero-width text cursor, so that the line
/// edit's own caret disappears and the field draws its own.
class NoCaretStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Only the cursor width is zeroed; every other metric comes from the wrapped application
        // style.
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

WideCaretLineEdit::WideCaretLineEdit(CaretStyle style, QWidget* parent)
    : QLineEdit(parent)
    , style_(style) {
    auto* noCaret = new NoCaretStyle;
    // setStyle does not take ownership, so parenting the style to the field ties its lifetime to
    // the field's.
    noCaret->setParent(this);
    setStyle(noCaret);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
    connect(this, &QLineEdit::textChanged, this, [this] { restartBlink(); });
    // A selection hides the caret, and its end brings it back.
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        // Both the old and the new caret areas are repainted, and paintEvent decides from
        // hasSelectedText whether a caret appears.
        redrawCaretArea(drawnCaret_);
        redrawCaretArea(caretRect());
    });
}

QRectF WideCaretLineEdit::caretRect() const {
    // cursorRect() is a band round the insertion point that starts 5 pixels
    // to its left; the caret is one text line high, centred on it.
    const QRect band = cursorRect();
    const int lineHeight = fontMetrics().height();
    // Example: band centre y 12 and line height 17 give top 12 − 8.5 + 0.5 = 4.0, a caret spanning
    // 4 to 21.
    const qreal top = band.center().y() - lineHeight / 2.0 + 0.5;
    return QRectF(band.left() + 5, top, style_.width, lineHeight);
}

QColor WideCaretLineEdit::caretColor(const QPalette& palette, qreal opacity) {
    QColor color = palette.color(QPalette::Text);
    // The alpha is replaced, not multiplied, so any transparency already in the text colour is
    // lost.
    color.setAlphaF(float(opacity));
    return color;
}

QRect WideCaretLineEdit::widenedRedrawRect(const QRect& rect, qreal adjustment) {
    // Only the right edge moves, rounded up: width 2.5 gives adjustment 1.5, which widens the
    // rectangle by 2 pixels.
    return rect.adjusted(0, 0, int(std::ceil(adjustment)), 0);
}

bool WideCaretLineEdit::isCaretShown() const {
    return caretOn_ && hasFocus() && !isReadOnly() && !hasSelectedText();
}

void WideCaretLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // Cleared before the early return, so a caret that was not painted is never erased later.
    drawnCaret_ = QRectF();
    if (!isCaretShown())
        return;
    const QRectF caret = caretRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(caret, style_.radius, style_.radius);
    painter.fillPath(path, caretColor());
    drawnCaret_ = caret;
}

void WideCaretLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void WideCaretLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    blink_.stop();
    // After the base handler, hasFocus is false, so this repaint draws the field without the
    // caret.
    redrawCaretArea(drawnCaret_);
}

void WideCaretLineEdit::timerEvent(QTimerEvent* event) {
    // The base class runs timers of its own, which are passed on to it untouched.
    if (event->timerId() != blink_.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    caretOn_ = !caretOn_;
    // When turning on, the new position is repainted; when turning off, the spot last painted is
    // repainted.
    redrawCaretArea(caretOn_ ? caretRect() : drawnCaret_);
}

void WideCaretLineEdit::restartBlink() {
    redrawCaretArea(drawnCaret_);
    caretOn_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // A flash time of zero or less means no blinking, and the caret stays on. Each tick is half a
    // cycle, so 1000 ms toggles every 500 ms.
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    redrawCaretArea(caretRect());
}

void WideCaretLineEdit::redrawCaretArea(const QRectF& area) {
    if (area.isEmpty())
        return;
    // toAlignedRect rounds the fractional caret outward to whole pixels before it is widened.
    update(widenedRedrawRect(area.toAlignedRect(), displayAdjustment()));
}

} // namespace corvane

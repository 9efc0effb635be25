#include "FieldEditor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimerEvent>

namespace glyphwell {

namespace {

// Hides the style's own text cursor; the field draws its own.
class NoCursorStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

FieldEditor::FieldEditor(QWidget* parent)
    : QLineEdit(parent) {
    auto* style = new NoCursorStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(this);
    setStyle(style);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
    connect(this, &QLineEdit::textChanged, this, [this] { restartBlink(); });
}

QColor FieldEditor::caretColor() const {
    QColor color = palette().color(QPalette::Text);
    color.setAlphaF(0.7f);
    return color;
}

QRectF FieldEditor::caretRect() const {
    // cursorRect() is a box around the cursor that starts 5 px to its left.
    const QRect around = cursorRect();
    const int lineHeight = fontMetrics().height();
    const qreal top = around.center().y() - lineHeight / 2.0 + 0.5;
    return QRectF(around.left() + 5, top, caretWidth, lineHeight);
}

void FieldEditor::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    drawnCaret_ = QRectF();
    if (!caretVisible() || hasSelectedText())
        return;
    const QRectF caret = caretRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(caret, radius, radius);
    painter.fillPath(clip, caretColor());
    drawnCaret_ = caret;
}

void FieldEditor::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void FieldEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    blink_.stop();
    updateCaretArea(drawnCaret_);
}

void FieldEditor::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    caretOn_ = !caretOn_;
    updateCaretArea(caretOn_ ? caretRect() : drawnCaret_);
}

void FieldEditor::restartBlink() {
    updateCaretArea(drawnCaret_);
    caretOn_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    updateCaretArea(caretRect());
}

void FieldEditor::updateCaretArea(const QRectF& area) {
    if (area.isEmpty())
        return;
    // Widened so the rounded right edge is erased completely.
    update(area.adjusted(-displayAdjustment, 0, displayAdjustment, 0).toAlignedRect());
}

} // namespace glyphwell

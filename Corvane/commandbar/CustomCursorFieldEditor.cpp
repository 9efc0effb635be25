#include "commandbar/CustomCursorFieldEditor.h"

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
/// edit's own caret disappears and the editor draws its own.
class NoCaretStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

CustomCursorFieldEditor::CustomCursorFieldEditor(QWidget* parent)
    : QLineEdit(parent) {
    auto* style = new NoCaretStyle;
    style->setParent(this);
    setStyle(style);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
    connect(this, &QLineEdit::textChanged, this, [this] { restartBlink(); });
}

qreal CustomCursorFieldEditor::displayAdjustment() const {
    if (!displayAdjustment_)
        displayAdjustment_ = caretWidth - 1;
    return *displayAdjustment_;
}

QRectF CustomCursorFieldEditor::insertionPointRect() const {
    // The line edit reports its cursor's area as a band from 5 pixels left of
    // the insertion point; with a zero-width cursor it is 9 pixels wide and
    // one pixel taller than the line.
    const QRect area = cursorRect();
    return QRectF(area.left() + 5, area.top(), caretWidth, area.height() - 1);
}

QColor CustomCursorFieldEditor::insertionPointColor(const QPalette& palette) {
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.6f);
    return color;
}

QRect CustomCursorFieldEditor::widenedRedrawRect(const QRect& rect, qreal adjustment) {
    return rect.adjusted(0, 0, int(std::ceil(adjustment)), 0);
}

void CustomCursorFieldEditor::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!isInsertionPointOn() || isReadOnly())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF caret = insertionPointRect();
    QPainterPath path;
    path.addRoundedRect(caret, caretRadius, caretRadius);
    painter.setClipPath(path);
    painter.fillPath(path, insertionPointColor(palette()));
    lastCaret_ = caret.toAlignedRect();
}

void CustomCursorFieldEditor::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void CustomCursorFieldEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    blink_.stop();
    setNeedsDisplayInRect(insertionPointRect().toAlignedRect());
}

void CustomCursorFieldEditor::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    caretOn_ = !caretOn_;
    setNeedsDisplayInRect(insertionPointRect().toAlignedRect());
}

void CustomCursorFieldEditor::restartBlink() {
    caretOn_ = true;
    if (!lastCaret_.isNull())
        setNeedsDisplayInRect(lastCaret_);
    setNeedsDisplayInRect(insertionPointRect().toAlignedRect());
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void CustomCursorFieldEditor::setNeedsDisplayInRect(const QRect& rect) {
    update(widenedRedrawRect(rect, displayAdjustment()));
}

} // namespace corvane

#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QLineEdit>

namespace corvane {

/// How a `WideCaretLineEdit` draws its caret.
struct CaretStyle {
    /// Width of the caret in pixels.
    qreal width = 2.0;
    /// Corner radius of the caret's ends.
    qreal radius = 1.0;
    /// Opacity of the text colour the caret is drawn in.
    qreal opacity = 0.6;
};

/// A single-line text field that draws its own caret in place of the
/// style's: `CaretStyle::width` wide with rounded ends, in the text colour at
/// `CaretStyle::opacity`, blinking at the desktop's cursor flash rate. The
/// caret is hidden while text is selected (the selection shows where the
/// typing goes) and in a read-only field. Each redraw of the caret is
/// `displayAdjustment()` pixels wider than the caret, so no trace of its
/// rounded edge stays behind when it moves or blinks off.
class WideCaretLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit WideCaretLineEdit(CaretStyle style, QWidget* parent = nullptr);

    const CaretStyle& caretStyle() const { return style_; }
    /// How much wider than the caret each redraw of it is: width − 1.
    qreal displayAdjustment() const { return style_.width - 1; }
    /// The caret's rectangle at the cursor, one text line high.
    QRectF caretRect() const;
    /// The caret's colour: the palette's text colour at the style's opacity.
    QColor caretColor() const { return caretColor(palette(), style_.opacity); }
    static QColor caretColor(const QPalette& palette, qreal opacity);
    /// `rect` widened by `adjustment` pixels (its width grows by that much).
    static QRect widenedRedrawRect(const QRect& rect, qreal adjustment);
    /// Whether the caret is drawn now: focused, in the visible blink phase,
    /// editable and with no text selected.
    bool isCaretShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    /// Shows the caret and starts its blink again (after a move or an edit).
    void restartBlink();
    /// Asks for `area` to be redrawn, widened by `displayAdjustment()`.
    void redrawCaretArea(const QRectF& area);

    CaretStyle style_;
    QBasicTimer blink_;
    bool caretOn_ = true;
    QRectF drawnCaret_;
};

} // namespace corvane

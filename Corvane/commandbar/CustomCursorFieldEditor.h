#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QLineEdit>
#include <optional>

namespace corvane {

/// The search field's editor with a wider caret: 2 pixels wide with rounded
/// ends, drawn in the label colour at 60 % opacity whatever colour the style
/// would use. It blinks at the desktop's cursor flash rate and is redrawn one
/// pixel wider than it is, so no trace of it stays behind when it moves.
class CustomCursorFieldEditor : public QLineEdit {
    Q_OBJECT
public:
    /// Width of the caret in pixels.
    static constexpr qreal caretWidth = 2.0;
    /// Corner radius of the caret's ends.
    static constexpr qreal caretRadius = 1.0;

    explicit CustomCursorFieldEditor(QWidget* parent = nullptr);

    /// How much wider than asked each redraw of the caret is: `caretWidth` − 1,
    /// computed on first use.
    qreal displayAdjustment() const;
    /// The caret's rectangle in widget coordinates.
    QRectF insertionPointRect() const;
    /// The caret's colour: the palette's text colour at alpha 0.6.
    static QColor insertionPointColor(const QPalette& palette);
    /// `rect` widened by `adjustment` pixels (its width grows by that much).
    static QRect widenedRedrawRect(const QRect& rect, qreal adjustment);
    /// Whether the caret is in the "on" phase of its blink (and the field has focus).
    bool isInsertionPointOn() const { return caretOn_ && hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    /// Shows the caret and starts its blink again (after a move or an edit).
    void restartBlink();
    /// Asks for the caret's area to be redrawn, one pixel wider.
    void setNeedsDisplayInRect(const QRect& rect);

    QBasicTimer blink_;
    bool caretOn_ = true;
    QRect lastCaret_;
    mutable std::optional<qreal> displayAdjustment_;
};

} // namespace corvane

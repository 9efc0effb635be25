#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QLineEdit>

namespace glyphwell {

/// A single-line text field with a wide, rounded caret: 2 px wide, corners of
/// radius 1, in the label colour at 70 % opacity whatever colour the style
/// would use. The picker's search field is one.
class FieldEditor : public QLineEdit {
    Q_OBJECT
public:
    static constexpr qreal caretWidth = 2.0;
    static constexpr qreal radius = caretWidth * 0.5;
    /// Extra width repainted around the caret so none of it stays behind.
    static constexpr qreal displayAdjustment = caretWidth - 1;

    explicit FieldEditor(QWidget* parent = nullptr);

    /// The caret's colour: the label colour with alpha 0.7.
    QColor caretColor() const;
    /// The caret's rectangle at the current cursor position.
    QRectF caretRect() const;
    /// Whether the caret is drawn now (focused and in the visible blink phase).
    bool caretVisible() const { return hasFocus() && caretOn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void restartBlink();
    void updateCaretArea(const QRectF& area);

    QBasicTimer blink_;
    bool caretOn_ = true;
    QRectF drawnCaret_;
};

} // namespace glyphwell

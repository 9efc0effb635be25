#pragma once

#include "base/WideCaretLineEdit.h"

namespace corvane {

/// The search field's editor: the program's wide caret (2 pixels, rounded
/// ends) in the label colour at 60 % opacity whatever colour the style would
/// use, hidden over a selection; see `WideCaretLineEdit`.
class CustomCursorFieldEditor : public WideCaretLineEdit {
    Q_OBJECT
public:
    /// Width of the caret in pixels.
    static constexpr qreal caretWidth = 2.0;
    /// Corner radius of the caret's ends.
    static constexpr qreal caretRadius = 1.0;
    /// Opacity of the label colour the caret is drawn in.
    static constexpr qreal caretOpacity = 0.6;

    explicit CustomCursorFieldEditor(QWidget* parent = nullptr);
};

} // namespace corvane

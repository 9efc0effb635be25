#pragma once

#include "base/WideCaretLineEdit.h"

namespace glyphwell {

/// A single-line text field with the program's wide caret (see
/// `corvane::WideCaretLineEdit`): 2 px wide, corners of radius 1, in the label
/// colour at 70 % opacity whatever colour the style would use, hidden over a
/// selection. The picker's search field is one.
class FieldEditor : public corvane::WideCaretLineEdit {
    Q_OBJECT
public:
    static constexpr qreal caretWidth = 2.0;
    static constexpr qreal radius = caretWidth * 0.5;
    /// Opacity of the label colour the caret is drawn in.
    static constexpr qreal caretOpacity = 0.7;

    explicit FieldEditor(QWidget* parent = nullptr);
};

} // namespace glyphwell

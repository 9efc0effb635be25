/*
 * Hands the class's caret width, radius and opacity to the wide-caret base.
 */
#include "FieldEditor.h"

namespace glyphwell {

FieldEditor::FieldEditor(QWidget* parent)
    : corvane::WideCaretLineEdit(corvane::CaretStyle{caretWidth, radius, caretOpacity}, parent) {}

} // namespace glyphwell

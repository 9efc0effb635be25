/*
 * Passes the class's caret width, radius and opacity to WideCaretLineEdit as its caret style.
 */
#include "commandbar/CustomCursorFieldEditor.h"

namespace corvane {

CustomCursorFieldEditor::CustomCursorFieldEditor(QWidget* parent)
    : WideCaretLineEdit(CaretStyle{caretWidth, caretRadius, caretOpacity}, parent) {}

} // namespace corvane

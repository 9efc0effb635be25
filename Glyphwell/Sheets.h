#pragma once

class QDialog;
class QWidget;

namespace glyphwell {

/// Return codes with which the picker ends the sheet that holds it.
enum SheetReturnCode {
    SheetPicked = 1,        ///< a pick, or Escape in the empty search field
    SheetCancelled = -1001, ///< the picker window's own cancel command
};

/// The window of `widget` when it is a sheet: a window-modal dialog over a
/// parent window; null otherwise.
QDialog* attachedSheet(QWidget* widget);

/// Ends the sheet holding `widget` with `code`; false when it is in no sheet.
bool endSheet(QWidget* widget, int code);

} // namespace glyphwell

/*
 * Treats a widget's window as a sheet only when it is a window-modal QDialog that has a parent,
 * and ends such a sheet through done().
 */
#include "Sheets.h"

#include <QDialog>

namespace glyphwell {

QDialog* attachedSheet(QWidget* widget) {
    if (!widget)
        return nullptr;
    auto* dialog = qobject_cast<QDialog*>(widget->window());
    if (!dialog || !dialog->parentWidget() || dialog->windowModality() != Qt::WindowModal)
        return nullptr;
    return dialog;
}

bool endSheet(QWidget* widget, int code) {
    QDialog* sheet = attachedSheet(widget);
    if (!sheet)
        return false;
    sheet->done(code);
    return true;
}

} // namespace glyphwell

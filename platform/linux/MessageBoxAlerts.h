#pragma once

#include "../Alerts.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>

class QMessageBox;

namespace corvane::platform::linux_impl {

/// Warning alerts made of `QMessageBox`: the title as the bold text, the detail
/// as its informative text, both plain text; one button, the default, so
/// Return presses it. An alert without a window is a window titled after it,
/// not modal, shown without taking the keyboard, and merged with later ones of the same title while
/// it is open.
class MessageBoxAlerts final : public Alerts {
public:
    void runWarning(const WarningAlert& alert, QWidget* window) override;

    /// The message box `runWarning` shows, made but not shown (for inspection).
    static QMessageBox* makeMessageBox(const WarningAlert& alert, QWidget* window);

    /// The least width of a box whose window is titled `title`, so that the
    /// title bar shows it whole (in `font`, bold, beside the bar's buttons).
    static int titleWidth(const QString& title, const QFont& font);

private:
    /// Makes `box` at least `titleWidth` wide.
    static void keepTitleWhole(QMessageBox* box, const QString& title);

    /// An open alert without a window, and how often it came.
    struct Open {
        QPointer<QMessageBox> box;
        int times = 0;
    };
    QHash<QString, Open> open_; ///< by title
};

} // namespace corvane::platform::linux_impl

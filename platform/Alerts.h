#pragma once

#include <QString>

class QWidget;

namespace corvane::platform {

/// One warning alert: a short title, a detail text and one button that Return
/// presses. Both texts are shown as plain text, never as rich text.
struct WarningAlert {
    /// The bold title, shown as given.
    QString title;
    /// The detail text under it, shown as given.
    QString detail;
    /// The title of the one button, already translated ("OK").
    QString buttonTitle;
};

/// The platform's warning alerts.
class Alerts {
public:
    virtual ~Alerts() = default;

    /// Shows `alert`. With a window, as a sheet on it: the call returns at once.
    /// Without one, application-modal: the call returns when the user has
    /// dismissed it. Nothing is reported about how it was dismissed. Main thread
    /// only.
    virtual void runWarning(const WarningAlert& alert, QWidget* window) = 0;
};

} // namespace corvane::platform

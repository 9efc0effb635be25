#pragma once

#include <QString>
#include <functional>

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
    /// The line under the detail of an alert that came again while it was
    /// open, saying how often it came (`times` from 2 on); none: no line.
    std::function<QString(int times)> repeatNote = {};
};

/// The platform's warning alerts.
class Alerts {
public:
    virtual ~Alerts() = default;

    /// Shows `alert` and returns at once. With a window, as a sheet on it.
    /// Without one, as a window of its own that blocks no other window and
    /// comes up without the keyboard (an alert raised by a link must never
    /// lock the palette nor catch the keys typed into it): it asks for the
    /// user's attention and takes the keyboard when clicked. While it is open,
    /// an alert with the same title is merged into it: it takes the newer
    /// detail and `repeatNote` counts how often it came. Nothing is reported
    /// about how it was dismissed. Main thread only.
    virtual void runWarning(const WarningAlert& alert, QWidget* window) = 0;
};

} // namespace corvane::platform

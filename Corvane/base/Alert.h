#pragma once

#include <QString>

class QWidget;

namespace corvane {
namespace platform {
class Alerts;
}

/// The one way a failed file or data operation started by the user is
/// reported: a warning alert with a title, a detail text and one "OK" button
/// that Return presses.
class Alert final {
public:
    Alert() = delete;

    /// Makes the alert now and presents it on a later turn of the main queue
    /// (never inside the caller's own step). An act of the user's gives its
    /// `window`: the alert is modal to it and takes the keyboard, so Return
    /// closes it. Without a window (what a link raised, not the user) it is a
    /// window of its own that blocks no other window and comes up without the
    /// keyboard, into which later alerts of the same title merge while it is
    /// open ("This happened %@ times."). Both texts are shown as given.
    static void show(platform::Alerts& alerts, const QString& title, const QString& detail,
                     QWidget* window = nullptr);
};

} // namespace corvane

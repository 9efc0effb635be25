#pragma once

#include "model/UrlComponents.h"

#include <QString>

class QWidget;

namespace corvane {

/// What the rest of the program asks of the application shell: the settings
/// window, the software updater's state and check, and the router of the
/// program's own URLs. The application context owns the one implementation and
/// hands it to the code that needs it; tests hand over a fake.
class AppShell {
public:
    virtual ~AppShell() = default;

    /// Brings the settings window front as a regular application (made on first
    /// use). Main thread only.
    virtual void showSettingsWindow() = 0;

    /// The settings window, which hosts the save panel of a command export as a
    /// sheet; null when it cannot be made.
    virtual QWidget* settingsWindow() = 0;

    /// Asks the software updater to check for updates at the user's request;
    /// what it then shows is its own.
    virtual void checkForUpdates() = 0;

    /// True while the updater reports an available update.
    virtual bool isUpdateAvailable() const = 0;

    /// "Version %@ (%@) is now available to update." for the found update;
    /// empty until one is found.
    virtual QString newVersion() const = 0;

    /// Acts on `text` when it is one of the program's own URLs and gives true;
    /// false for any other text, and the caller goes on. `components` is the URL
    /// made of `text`. The fixed URLs ("settings", "toogle-bookmarks",
    /// "toogle-menu-items", "tabs" under "corvane://" and "cv://") always give
    /// true; "open" and "install" requests give true only when their query items
    /// can be used.
    virtual bool handleAppURL(const QString& text, const UrlComponents& components) = 0;
};

} // namespace corvane

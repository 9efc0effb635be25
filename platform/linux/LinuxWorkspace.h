#pragma once

#include "../Workspace.h"
#include "DesktopEntry.h"
#include "MimeAppsDefaults.h"

#include <utility>

namespace corvane::platform::linux_impl {

struct X11WindowFacts;

/// The workspace of a Linux desktop: windows through EWMH on Qt's X
/// connection, applications through desktop entries, defaults by the XDG
/// MIME-applications rules (`MimeAppsDefaults`), and bundle identifiers
/// through `DesktopIdAliases`.
///
/// An application is started from its desktop entry's Exec line as a program
/// and argument list (never a shell), the URL being one argument of its own;
/// one that cannot start or quits at once with a failure is reported to the
/// launch-failure handler (`LaunchWatch`).
class LinuxWorkspace final : public Workspace {
public:
    /// `dataDirectories` and `configDirectories` in lookup order (the user's
    /// own first); `desktopNames` from $XDG_CURRENT_DESKTOP.
    LinuxWorkspace(QStringList dataDirectories, QStringList configDirectories,
                   QStringList desktopNames);

    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString>
    applicationForBundleIdentifier(const QString& bundleIdentifier) const override;
    std::optional<QString> defaultApplicationForURL(const QString& url) const override;
    std::optional<QString> bundleIdentifierOfApplication(const QString& desktopId) const override;
    QString applicationIconName(const QString& desktopId) const override;
    bool applicationOpensURL(const QString& desktopId, const QString& url) const override;
    bool openURL(const QString& url, const QString& desktopId) override;
    bool openURL(const QString& url) override;
    bool launchApplication(const QString& desktopId) override;

    /// The application a window belongs to: its desktop entry is found from the
    /// window's application id, desktop-file hint or WM_CLASS, its bundle
    /// identifier from the alias table (by desktop id, then by WM_CLASS).
    RunningApplication applicationOf(const X11WindowFacts& window) const;

private:
    /// Where the watch of a started application reports its failure.
    std::function<void(const LaunchFailure&)> launchFailed() const;

    /// An installed application: its desktop-file id and its entry.
    using InstalledApplication = std::pair<QString, DesktopEntry>;

    /// The first of `desktopIds` that is installed, read once.
    std::optional<InstalledApplication> firstInstalled(const QStringList& desktopIds) const;
    std::optional<InstalledApplication>
    installedForBundleIdentifier(const QString& bundleIdentifier) const;
    std::optional<InstalledApplication> defaultHandler(const QString& url) const;

    DesktopEntryFinder entries_;
    MimeAppsDefaults defaults_;
};

/// The scheme of an absolute URL text, lower-cased ("https" for
/// "HTTPS://x"); none when the text does not start with a valid scheme.
std::optional<QString> urlScheme(const QString& url);

} // namespace corvane::platform::linux_impl

#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corvane::platform {

/// An application with windows on the desktop.
struct RunningApplication {
    qint64 processIdentifier = 0;
    /// The catalogue's bundle identifier for the application ("com.google.Chrome");
    /// none when it cannot be told.
    std::optional<QString> bundleIdentifier;
    /// The name the desktop shows for it.
    QString localizedName;
    /// Its desktop-file id ("google-chrome.desktop"); empty when unknown.
    QString desktopId;
    /// The icon named by its desktop entry (a theme name or a file); empty when unknown.
    QString iconName;

    bool operator==(const RunningApplication&) const = default;
};

/// The desktop's applications: which one is in front and which are running,
/// which application opens a kind of URL, and opening URLs with them.
///
/// Applications are named by their desktop-file id ("firefox-esr.desktop"); an
/// id holding "/" is refused wherever one is taken. Queries are synchronous.
class Workspace {
public:
    virtual ~Workspace() = default;

    /// The application owning the active window; none when no window is active
    /// or its owner cannot be told.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;

    /// The applications that have windows, one entry per process, in the
    /// desktop's window-list order.
    virtual QList<RunningApplication> runningApplications() const = 0;

    /// The desktop-file id of an installed application with this bundle
    /// identifier; none when there is none.
    virtual std::optional<QString>
    applicationForBundleIdentifier(const QString& bundleIdentifier) const = 0;

    /// The desktop-file id of the application that opens `url` by default (by
    /// its scheme: "x-scheme-handler/<scheme>"; for https and http, the default
    /// browser); none when there is none or it is not installed.
    virtual std::optional<QString> defaultApplicationForURL(const QString& url) const = 0;

    /// The bundle identifier of the application with this desktop-file id:
    /// the catalogue identifier it is known by, else the id without ".desktop".
    /// None when no such application is installed.
    virtual std::optional<QString>
    bundleIdentifierOfApplication(const QString& desktopId) const = 0;

    /// The icon name of the application with this desktop-file id, as its
    /// desktop entry gives it (a theme icon name or an absolute file path);
    /// empty when it is not installed or names no icon.
    virtual QString applicationIconName(const QString& desktopId) const = 0;

    /// Whether the application with this desktop-file id is one meant to open
    /// `url` (an absolute URL): installed, shown to the user, taking a URL or
    /// file on its command line, and declaring the URL's scheme among the
    /// links it handles.
    virtual bool applicationOpensURL(const QString& desktopId, const QString& url) const = 0;

    /// Starts the application with this desktop-file id on `url` (an absolute
    /// URL, handed over as one argument). False when it could not be started.
    virtual bool openURL(const QString& url, const QString& desktopId) = 0;

    /// Opens `url` with the desktop's default handler. False when nothing
    /// could be started.
    virtual bool openURL(const QString& url) = 0;

    /// Starts the application with this desktop-file id on nothing: the
    /// program and arguments of its Exec line, without a shell. False when it
    /// is not installed or could not be started.
    virtual bool launchApplication(const QString& desktopId) = 0;
};

} // namespace corvane::platform

#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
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

/// An application that was started to open something and failed at once.
struct LaunchFailure {
    enum class Kind {
        NotStarted, ///< the program could not be started at all
        QuitAtOnce, ///< it started, then quit with a failure before it could open anything
    };
    Kind kind = Kind::NotStarted;
    /// The name the desktop shows for the application, else its program.
    QString application;
    /// Why, in the system's or the program's own words (the last thing it
    /// wrote on its error stream); empty when nothing tells.
    QString reason;

    bool operator==(const LaunchFailure&) const = default;
};

using LaunchFailureHandler = std::function<void(const LaunchFailure&)>;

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

    /// Who hears, on the main thread, of an application this workspace
    /// started that could not start or quit at once with a failure (a browser
    /// that refuses to run for this user): the open had looked successful to
    /// its caller. Set by whoever tells the user; none drops the failures.
    void setLaunchFailureHandler(LaunchFailureHandler handler) {
        *launchFailed_ = std::move(handler);
    }

protected:
    /// Where a failure found later goes: the handler set then, if the
    /// workspace still exists.
    std::weak_ptr<const LaunchFailureHandler> launchFailureHandler() const { return launchFailed_; }
    /// Hands `failure` to the handler behind `handler`, if there still is one.
    static void reportLaunchFailure(const std::weak_ptr<const LaunchFailureHandler>& handler,
                                    const LaunchFailure& failure) {
        if (const std::shared_ptr<const LaunchFailureHandler> current = handler.lock();
            current && *current)
            (*current)(failure);
    }

private:
    std::shared_ptr<LaunchFailureHandler> launchFailed_ = std::make_shared<LaunchFailureHandler>();
};

} // namespace corvane::platform

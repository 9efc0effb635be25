#pragma once

#include "../Workspace.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace corvane::platform::testing {

/// A desktop the test scripts: the frontmost and running applications, the
/// installed applications with their bundle identifiers, and the default
/// handler of each URL scheme. Every URL opened is recorded instead.
class FakeWorkspace final : public Workspace {
public:
    /// One recorded open: `desktopId` is empty for the default handler.
    struct OpenedURL {
        QString url;
        QString desktopId;
        bool operator==(const OpenedURL&) const = default;
    };

    /// Makes `desktopId` an installed application known as `bundleIdentifier`
    /// that opens links of `urlSchemes` (a browser's by default; none for an
    /// application that takes no URL or is kept out of menus).
    void install(const QString& desktopId, const QString& bundleIdentifier,
                 const QStringList& urlSchemes = {QStringLiteral("https"),
                                                  QStringLiteral("http")}) {
        installed_.insert(desktopId, bundleIdentifier);
        urlSchemes_.insert(desktopId, urlSchemes);
    }
    /// Makes `desktopId` open URLs of `scheme` ("https", "mailto") by default.
    void setDefaultHandler(const QString& scheme, const QString& desktopId) {
        handlers_.insert(scheme, desktopId);
    }

    std::optional<RunningApplication> frontmost;
    QList<RunningApplication> running;
    /// What `openURL` answers.
    bool opensSucceed = true;

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    QList<RunningApplication> runningApplications() const override { return running; }

    std::optional<QString>
    applicationForBundleIdentifier(const QString& bundleIdentifier) const override {
        for (auto it = installed_.cbegin(); it != installed_.cend(); ++it) {
            if (it.value() == bundleIdentifier)
                return it.key();
        }
        return std::nullopt;
    }

    std::optional<QString> defaultApplicationForURL(const QString& url) const override {
        const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
        const auto found = handlers_.constFind(scheme);
        if (found == handlers_.constEnd() || !installed_.contains(*found))
            return std::nullopt;
        return *found;
    }

    std::optional<QString> bundleIdentifierOfApplication(const QString& desktopId) const override {
        const auto found = installed_.constFind(desktopId);
        if (found == installed_.constEnd())
            return std::nullopt;
        return *found;
    }

    /// Gives the installed application `desktopId` the icon `iconName`.
    void setIconName(const QString& desktopId, const QString& iconName) {
        iconNames_.insert(desktopId, iconName);
    }
    QString applicationIconName(const QString& desktopId) const override {
        return installed_.contains(desktopId) ? iconNames_.value(desktopId) : QString();
    }

    bool applicationOpensURL(const QString& desktopId, const QString& url) const override {
        const QString scheme = url.section(QLatin1Char(':'), 0, 0);
        return installed_.contains(desktopId) &&
               urlSchemes_.value(desktopId).contains(scheme, Qt::CaseInsensitive);
    }

    bool openURL(const QString& url, const QString& desktopId) override {
        opened_.append({url, desktopId});
        return opensSucceed;
    }
    bool openURL(const QString& url) override {
        opened_.append({url, QString()});
        return opensSucceed;
    }

    /// Starts an installed application (recorded in `launched`); an unknown
    /// id, or any id while `opensSucceed` is false, starts nothing.
    bool launchApplication(const QString& desktopId) override {
        if (!installed_.contains(desktopId) || !opensSucceed)
            return false;
        launched.append(desktopId);
        return true;
    }
    /// The applications started on nothing, in order.
    QStringList launched;

    /// Tells the launch-failure handler of `failure`, as a real workspace does
    /// when an application it started fails at once.
    void failLaunch(const LaunchFailure& failure) const {
        reportLaunchFailure(launchFailureHandler(), failure);
    }

    /// Every open, in order.
    QList<OpenedURL> opened() const { return opened_; }
    void clearOpened() { opened_.clear(); }

private:
    QHash<QString, QString> installed_;      // desktop id -> bundle identifier
    QHash<QString, QStringList> urlSchemes_; // desktop id -> schemes it opens
    QHash<QString, QString> handlers_;       // scheme -> desktop id
    QHash<QString, QString> iconNames_;      // desktop id -> icon name
    QList<OpenedURL> opened_;
};

} // namespace corvane::platform::testing

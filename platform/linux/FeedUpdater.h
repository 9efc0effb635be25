#pragma once

#include "platform/Updater.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::platform {
class UserDefaults;
}

namespace corvane::platform::linux_impl {

/// The software updater on Linux: it reads a small JSON feed,
/// {"displayVersion": "1.2.0", "version": "120"}, from the URL in the user
/// default "updateFeedURL" (none by default, and then nothing is ever checked)
/// and reports an update when the feed's version number is greater than this
/// build's. It never downloads or runs anything: installing is the package
/// manager's job.
class FeedUpdater final : public QObject, public Updater {
public:
    static QString feedURLKey() { return QStringLiteral("updateFeedURL"); }
    static QString automaticChecksKey() { return QStringLiteral("automaticallyChecksForUpdates"); }

    /// `buildNumber` is this build's version number ("100").
    FeedUpdater(UserDefaults& defaults, QString buildNumber);
    ~FeedUpdater() override;

    void start(UpdaterDelegate delegate) override;
    void checkForUpdates() override;
    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;

    /// The update the feed `json` announces against `buildNumber`; none for an
    /// older or equal version or a feed that cannot be read.
    static std::optional<UpdateItem> newerUpdate(const QByteArray& json,
                                                 const QString& buildNumber);

private:
    QString feedURL() const;
    void finished(QNetworkReply* reply);

    UserDefaults& defaults_;
    QString buildNumber_;
    UpdaterDelegate delegate_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> running_;
};

} // namespace corvane::platform::linux_impl

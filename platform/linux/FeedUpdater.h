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
/// build's. Only a check that reads the feed counts: a failed one (no answer,
/// an error status, a timeout, an oversized or unreadable feed) tells the
/// delegate nothing. It never downloads or runs anything: installing is the
/// package manager's job.
class FeedUpdater final : public QObject, public Updater {
public:
    /// The largest feed read, and how long a check may take.
    static constexpr qint64 kMaxFeedBytes = 64 * 1024;
    static constexpr int kTimeoutMillis = 15000;

    static QString feedURLKey() { return QStringLiteral("updateFeedURL"); }
    static QString automaticChecksKey() { return QStringLiteral("automaticallyChecksForUpdates"); }

    /// `buildNumber` is this build's version number ("100"); `timeoutMillis`
    /// bounds each check.
    FeedUpdater(UserDefaults& defaults, QString buildNumber, int timeoutMillis = kTimeoutMillis);
    ~FeedUpdater() override;

    void start(UpdaterDelegate delegate) override;
    void checkForUpdates(UpdateCheckFinished finished = {}) override;
    bool canCheckForUpdates() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;

    /// The update the feed `json` announces against `buildNumber`; none for an
    /// older or equal version or a feed that cannot be read.
    static std::optional<UpdateItem> newerUpdate(const QByteArray& json,
                                                 const QString& buildNumber);

    /// What a check whose answer is the feed `json` found: an update, up to
    /// date, or failed when the feed cannot be read (not JSON, no display
    /// version, a version that is no number).
    static UpdateCheckOutcome outcomeOfFeed(const QByteArray& json, const QString& buildNumber);

private:
    QString feedURL() const;
    void checkEnded(QNetworkReply* reply, bool tooLarge);

    UserDefaults& defaults_;
    QString buildNumber_;
    int timeoutMillis_;
    UpdaterDelegate delegate_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> running_;
    /// The outcome handlers of the user's checks waiting for the running one.
    QList<UpdateCheckFinished> waiting_;
};

} // namespace corvane::platform::linux_impl

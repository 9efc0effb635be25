/*
 * Checks an update feed over HTTP or HTTPS. checkForUpdates starts a GET of the URL stored in user
 * defaults and caps how much of it may download. checkEnded turns the finished reply into an
 * outcome. That outcome goes to the delegate (found or not found only) and to any handler passed
 * to the check. outcomeOfFeed validates the JSON, and newerUpdate compares the feed's numeric
 * "version" string with this build's number. While `running_` is set, canCheckForUpdates is false,
 * so a second check never starts on top of the first.
 */
#include "platform/linux/FeedUpdater.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>
#include <utility>

namespace corvane::platform::linux_impl {

namespace {

// A failed check. The updates pane shows `error`, so the texts written here are
// translated in the application's catalogue (context "Corvane").
UpdateCheckOutcome failed(const QString& error) {
    return {UpdateCheckOutcome::Kind::Failed, {}, error};
}

} // namespace

FeedUpdater::FeedUpdater(UserDefaults& defaults, QString buildNumber, int timeoutMillis)
    : defaults_(defaults)
    , buildNumber_(std::move(buildNumber))
    , timeoutMillis_(timeoutMillis) {}

FeedUpdater::~FeedUpdater() {
    // Nothing of this object may run while the transfer is stopped.
    if (running_) {
        // Disconnecting first keeps the `finished` signal that `abort` raises from reaching
        // checkEnded on an object being destroyed.
        running_->disconnect(this);
        running_->abort();
    }
}

void FeedUpdater::start(UpdaterDelegate delegate) {
    delegate_ = std::move(delegate);
    if (automaticallyChecksForUpdates())
        checkForUpdates();
}

QString FeedUpdater::feedURL() const {
    const QVariant value = defaults_.value(feedURLKey());
    // A stored value that is not a string, such as a number, gives an empty URL, which
    // canCheckForUpdates then refuses.
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

bool FeedUpdater::canCheckForUpdates() const {
    const QUrl url(feedURL());
    // A URL with no scheme, including an empty one, fails the scheme test.
    return !running_ && url.isValid() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    // A value of another kind (the text "no") is no setting: the default holds.
    const QVariant value = defaults_.value(automaticChecksKey());
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.setValue(automaticChecksKey(), value);
}

void FeedUpdater::checkForUpdates(UpdateCheckFinished finished) {
    if (!canCheckForUpdates())
        return;
    // A refused call returns before this point, so its handler is never queued and never called.
    if (finished)
        waiting_.append(std::move(finished));
    // The manager is made on first use and belongs to this object, which deletes it.
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(feedURL())};
    // An expired transfer timeout ends the reply with OperationCanceledError, which checkEnded
    // reports as a time-out.
    request.setTransferTimeout(timeoutMillis_);
    // Redirects are followed, except one from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    running_ = network_->get(request);
    // Aborting for size also ends with OperationCanceledError. The shared flag lets checkEnded
    // tell that case apart from a time-out.
    auto tooLarge = std::make_shared<bool>(false);
    connect(running_, &QNetworkReply::downloadProgress, running_,
            [reply = running_, tooLarge](qint64 got) {
                // The flag makes sure the reply is aborted only once, even if further progress
                // arrives during the abort.
                if (got > kMaxFeedBytes && !*tooLarge) {
                    *tooLarge = true;
                    reply->abort();
                }
            });
    connect(running_, &QNetworkReply::finished, this,
            [this, reply = running_, tooLarge] { checkEnded(reply, *tooLarge); });
}

void FeedUpdater::checkEnded(QNetworkReply* reply, bool tooLarge) {
    // The check is over before anyone hears of it: a handler that asks
    // `canCheckForUpdates` (to enable its button again) or starts the next
    // check must not find this one still running.
    running_.clear();
    // The reply is still read below. deleteLater frees it only after control returns to the event
    // loop.
    reply->deleteLater();
    UpdateCheckOutcome outcome;
    if (tooLarge)
        outcome =
            failed(QCoreApplication::translate("Corvane", "The update feed is larger than 64 KB."));
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        outcome = failed(QCoreApplication::translate("Corvane", "The update check timed out."));
    else if (reply->error() != QNetworkReply::NoError)
        outcome = failed(reply->errorString());
    else
        outcome = outcomeOfFeed(reply->read(kMaxFeedBytes + 1), buildNumber_);

    // Only a completed check tells the delegate; a failed one leaves what was
    // known (an update found earlier is still there to install).
    if (outcome.kind == UpdateCheckOutcome::Kind::UpdateAvailable) {
        if (delegate_.didFindValidUpdate)
            delegate_.didFindValidUpdate(outcome.update);
    } else if (outcome.kind == UpdateCheckOutcome::Kind::UpToDate) {
        if (delegate_.didNotFindUpdate)
            delegate_.didNotFindUpdate();
    }
    // The list is emptied before the handlers run, so a handler that starts the next check queues
    // into a fresh list rather than this loop.
    const QList<UpdateCheckFinished> waiting = std::exchange(waiting_, {});
    for (const UpdateCheckFinished& handler : waiting)
        handler(outcome);
}

UpdateCheckOutcome FeedUpdater::outcomeOfFeed(const QByteArray& json, const QString& buildNumber) {
    if (json.size() > kMaxFeedBytes)
        return failed(
            QCoreApplication::translate("Corvane", "The update feed is larger than 64 KB."));
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonObject feed = document.object();
    bool numberOk = false;
    // "version" must be a JSON string of digits. A JSON number such as 12 gives an empty string
    // and fails the parse.
    feed.value(QStringLiteral("version")).toString().toLongLong(&numberOk);
    if (!document.isObject() || !numberOk ||
        feed.value(QStringLiteral("displayVersion")).toString().isEmpty())
        return failed(QCoreApplication::translate("Corvane", "The update feed could not be read."));
    if (const std::optional<UpdateItem> update = newerUpdate(json, buildNumber))
        return {UpdateCheckOutcome::Kind::UpdateAvailable, *update, {}};
    return {UpdateCheckOutcome::Kind::UpToDate, {}, {}};
}

std::optional<UpdateItem> FeedUpdater::newerUpdate(const QByteArray& json,
                                                   const QString& buildNumber) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject feed = document.object();
    const QString version = feed.value(QStringLiteral("version")).toString();
    const QString displayVersion = feed.value(QStringLiteral("displayVersion")).toString();
    bool feedOk = false;
    bool ownOk = false;
    const qlonglong feedNumber = version.toLongLong(&feedOk);
    const qlonglong ownNumber = buildNumber.toLongLong(&ownOk);
    // With the feed {"version":"12","displayVersion":"1.2"}, build "11" gives an update and build
    // "12" gives none. An unparsable own build number also gives none, which outcomeOfFeed reports
    // as up to date.
    if (!feedOk || !ownOk || displayVersion.isEmpty() || feedNumber <= ownNumber)
        return std::nullopt;
    return UpdateItem{displayVersion, version};
}

} // namespace corvane::platform::linux_impl

#include "platform/linux/FeedUpdater.h"

#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace corvane::platform::linux_impl {

namespace {
constexpr qint64 kMaxFeedBytes = 64 * 1024;
constexpr int kTimeoutMillis = 15000;
} // namespace

FeedUpdater::FeedUpdater(UserDefaults& defaults, QString buildNumber)
    : defaults_(defaults)
    , buildNumber_(std::move(buildNumber)) {}

FeedUpdater::~FeedUpdater() {
    if (running_)
        running_->abort();
}

void FeedUpdater::start(UpdaterDelegate delegate) {
    delegate_ = std::move(delegate);
    if (automaticallyChecksForUpdates())
        checkForUpdates();
}

QString FeedUpdater::feedURL() const {
    const QVariant value = defaults_.value(feedURLKey());
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

bool FeedUpdater::canCheckForUpdates() const {
    const QUrl url(feedURL());
    return !running_ && url.isValid() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    const QVariant value = defaults_.value(automaticChecksKey());
    return value.isValid() ? value.toBool() : true;
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.setValue(automaticChecksKey(), value);
}

void FeedUpdater::checkForUpdates() {
    if (!canCheckForUpdates())
        return;
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(feedURL())};
    request.setTransferTimeout(kTimeoutMillis);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    running_ = network_->get(request);
    connect(running_, &QNetworkReply::downloadProgress, running_, [reply = running_](qint64 got) {
        if (got > kMaxFeedBytes)
            reply->abort();
    });
    connect(running_, &QNetworkReply::finished, this,
            [this, reply = running_] { finished(reply); });
}

void FeedUpdater::finished(QNetworkReply* reply) {
    reply->deleteLater();
    const QByteArray body =
        reply->error() == QNetworkReply::NoError ? reply->read(kMaxFeedBytes) : QByteArray();
    const std::optional<UpdateItem> update = newerUpdate(body, buildNumber_);
    if (update) {
        if (delegate_.didFindValidUpdate)
            delegate_.didFindValidUpdate(*update);
    } else if (delegate_.didNotFindUpdate) {
        delegate_.didNotFindUpdate();
    }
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
    if (!feedOk || !ownOk || displayVersion.isEmpty() || feedNumber <= ownNumber)
        return std::nullopt;
    return UpdateItem{displayVersion, version};
}

} // namespace corvane::platform::linux_impl

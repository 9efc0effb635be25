#include "shell/Download.h"

#include "model/SyncStore+Coding.h"
#include "platform/Queues.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace corvane {
namespace {

bool isWebScheme(const std::optional<QString>& scheme) {
    return scheme && (scheme->compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
                      scheme->compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

/// Errors Qt raises for an HTTP answer with an error status. The answer still
/// arrived, and its body decides, as for any other status.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= QNetworkReply::ContentAccessDenied &&
            code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::InternalServerError &&
            code <= QNetworkReply::UnknownServerError);
}

} // namespace

/// What one transfer knows besides its reply: its completion, and why it was
/// stopped early (size or time), which the reply's own error cannot tell.
struct Download::Transfer {
    QNetworkReply* reply = nullptr;
    Completion completion;
    std::optional<QString> stoppedBecause;

    void stop(const QString& reason) {
        if (stoppedBecause)
            return;
        stoppedBecause = reason;
        reply->abort();
    }
};

Download::Download(QNetworkAccessManager& network, std::chrono::milliseconds timeout,
                   QThreadPool* workers, QObject* parent)
    : QObject(parent)
    , network_(network)
    , timeout_(timeout)
    , workers_(workers ? workers : QThreadPool::globalInstance()) {}

Download::~Download() {
    // Aborting emits `finished` at once; nothing of this object may run then.
    for (QNetworkReply* reply : findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString Download::timedOutDescription() {
    return QStringLiteral("The request timed out.");
}

std::optional<QString> Download::decodeBody(const QByteArray& body) {
    return syncstore::decodeText(body);
}

bool Download::isJSON(const QString& text) {
    const std::optional<QByteArray> data = syncstore::utf8Data(text);
    if (!data)
        return false;
    const std::optional<nlohmann::ordered_json> json = syncstore::parseJson(*data);
    return json && (json->is_object() || json->is_array());
}

void Download::downloadJSON(const UrlComponents& url, Completion completion) {
    platform::assertMainThread("Download::downloadJSON");
    const QUrl address = QUrl::fromEncoded(url.absoluteString().toUtf8(), QUrl::StrictMode);
    if (!isWebScheme(url.scheme()) || !address.isValid() || address.host().isEmpty()) {
        deliver(completion, std::nullopt, description(DownloadError::InvalidJSON));
        return;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    reply->setParent(this);
    auto transfer = std::make_shared<Transfer>();
    transfer->reply = reply;
    transfer->completion = std::move(completion);

    // Oversized answers are stopped as soon as their size shows: first by
    // their declared length, else by the bytes that arrive.
    connect(reply, &QNetworkReply::metaDataChanged, this, [transfer] {
        const QVariant length = transfer->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaximumBytes)
            transfer->stop(description(DownloadError::FileTooLarge));
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [transfer](qint64 received, qint64) {
        if (received > kMaximumBytes)
            transfer->stop(description(DownloadError::FileTooLarge));
    });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this,
            [transfer] { transfer->stop(timedOutDescription()); });
    deadline->start(timeout_);
    connect(reply, &QNetworkReply::finished, this, [this, transfer] { finish(transfer.get()); });
}

void Download::finish(Transfer* transfer) {
    QNetworkReply* reply = transfer->reply;
    reply->deleteLater();
    if (transfer->stoppedBecause) {
        deliver(transfer->completion, std::nullopt, transfer->stoppedBecause);
        return;
    }
    const bool answered =
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        (reply->error() == QNetworkReply::NoError || isHttpStatusError(reply->error()));
    if (!answered) {
        deliver(transfer->completion, std::nullopt, reply->errorString());
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.size() > kMaximumBytes) {
        deliver(transfer->completion, std::nullopt, description(DownloadError::FileTooLarge));
        return;
    }

    QPointer<Download> self(this);
    workers_->start([self, body, completion = transfer->completion] {
        std::optional<QString> text = decodeBody(body);
        std::optional<QString> error;
        if (!text)
            error = description(DownloadError::UnknownError);
        else if (!isJSON(*text))
            error = description(DownloadError::InvalidJSON);
        if (error)
            text.reset();
        platform::runOnMain([self, completion, text, error] {
            if (self)
                completion(text, error);
        });
    });
}

void Download::deliver(const Completion& completion, const std::optional<QString>& text,
                       const std::optional<QString>& error) {
    QPointer<Download> self(this);
    platform::runOnMain([self, completion, text, error] {
        if (self)
            completion(text, error);
    });
}

} // namespace corvane

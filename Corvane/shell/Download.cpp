#include "shell/Download.h"

#include "base/Localization.h"
#include "model/SyncStore+Coding.h"
#include "platform/PublicAddress.h"
#include "platform/Queues.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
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

/// Resolves `host` and hands its addresses (none when it does not resolve)
/// to `then`, unless `context` is gone by then. Address literals answer at once.
void resolve(const QString& host, QObject* context,
             std::function<void(const QList<QHostAddress>&)> then) {
    QHostInfo::lookupHost(host, context, [then = std::move(then)](const QHostInfo& info) {
        then(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

} // namespace

/// What one transfer knows besides its reply: its completion, and why it was
/// stopped early (size or time), which the reply's own error cannot tell.
struct Download::Transfer {
    QNetworkReply* reply = nullptr;
    Completion completion;
    Reader read;
    /// The link as asked for; redirects are judged against its host.
    QUrl origin;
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
    return Corvane::tr("The request timed out.");
}

std::optional<QString> Download::decodeBody(const QByteArray& body, const QByteArray& charset) {
    // A byte-order mark is the surest sign; then what the server declares.
    if (QStringConverter::encodingForData(body) || charset.isEmpty())
        return syncstore::decodeText(body);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return syncstore::decodeText(body);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QByteArray Download::declaredCharset(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

bool Download::mayFollowRedirect(const QList<QHostAddress>& originAddresses,
                                 const QList<QHostAddress>& targetAddresses) {
    if (std::all_of(targetAddresses.cbegin(), targetAddresses.cend(), platform::isPublicAddress))
        return true;
    return !originAddresses.isEmpty() &&
           std::none_of(originAddresses.cbegin(), originAddresses.cend(),
                        platform::isPublicAddress);
}

bool Download::isJSON(const QString& text) {
    const std::optional<QByteArray> data = syncstore::utf8Data(text);
    if (!data)
        return false;
    const std::optional<nlohmann::ordered_json> json = syncstore::parseJson(*data);
    return json && (json->is_object() || json->is_array());
}

void Download::downloadJSON(const UrlComponents& url, Completion completion, Reader read) {
    platform::assertMainThread("Download::downloadJSON");
    const QUrl address = QUrl::fromEncoded(url.absoluteString().toUtf8(), QUrl::StrictMode);
    const QString host = url.host().value_or(QString());
    if (!isWebScheme(url.scheme()) || host.isEmpty()) {
        deliver(completion, std::nullopt, description(DownloadError::InvalidJSON), host);
        return;
    }
    // A host in other characters is taken only in its ASCII form: written
    // percent-encoded it could name one host here and another to the reader.
    if (host.contains(QLatin1Char('%')) || !address.isValid() || address.host().isEmpty()) {
        deliver(completion, std::nullopt, description(DownloadError::HostRefused), host);
        return;
    }

    QNetworkRequest request(address);
    // Every redirect is looked at before it is followed (`checkRedirect`).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Unpacked sizes are capped here, as they arrive (`readyRead` below), at
    // far less than Qt's own check would allow; that check would end a large
    // packed answer with a bare decompression error instead of its size.
    request.setDecompressedSafetyCheckThreshold(-1);
    QNetworkReply* reply = network_.get(request);
    reply->setParent(this);
    auto transfer = std::make_shared<Transfer>();
    transfer->reply = reply;
    transfer->completion = std::move(completion);
    transfer->read = std::move(read);
    transfer->origin = address;

    connect(reply, &QNetworkReply::redirected, this,
            [this, transfer](const QUrl& target) { checkRedirect(transfer, target); });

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
    // A compressed answer counts by what it unpacks to: the bytes waiting to
    // be read are the unpacked ones, and a small packed body may hold far more.
    connect(reply, &QNetworkReply::readyRead, this, [transfer] {
        if (transfer->reply->bytesAvailable() > kMaximumBytes)
            transfer->stop(description(DownloadError::FileTooLarge));
    });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this,
            [transfer] { transfer->stop(timedOutDescription()); });
    deadline->start(timeout_);
    connect(reply, &QNetworkReply::finished, this, [this, transfer] { finish(transfer.get()); });
}

void Download::checkRedirect(const std::shared_ptr<Transfer>& transfer, const QUrl& target) {
    QNetworkReply* reply = transfer->reply;
    const bool downgrade =
        target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
        reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!isWebScheme(target.scheme()) || target.host().isEmpty() || downgrade) {
        transfer->stop(description(DownloadError::InsecureRedirect));
        return;
    }
    // Both names are resolved here; the connection resolves the target again.
    resolve(target.host(), reply, [transfer](const QList<QHostAddress>& targetAddresses) {
        QNetworkReply* reply = transfer->reply;
        resolve(transfer->origin.host(), reply,
                [transfer, targetAddresses](const QList<QHostAddress>& originAddresses) {
                    if (transfer->stoppedBecause)
                        return; // timed out or too large meanwhile
                    if (mayFollowRedirect(originAddresses, targetAddresses))
                        emit transfer->reply->redirectAllowed();
                    else
                        transfer->stop(description(DownloadError::RedirectRefused));
                });
    });
}

void Download::finish(Transfer* transfer) {
    QNetworkReply* reply = transfer->reply;
    reply->deleteLater();
    const QString sourceHost = reply->url().host();
    if (transfer->stoppedBecause) {
        deliver(transfer->completion, std::nullopt, transfer->stoppedBecause, sourceHost);
        return;
    }
    const bool answered =
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        (reply->error() == QNetworkReply::NoError || isHttpStatusError(reply->error()));
    if (!answered) {
        deliver(transfer->completion, std::nullopt, reply->errorString(), sourceHost);
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.size() > kMaximumBytes) {
        deliver(transfer->completion, std::nullopt, description(DownloadError::FileTooLarge),
                sourceHost);
        return;
    }
    const QByteArray charset =
        declaredCharset(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());

    QPointer<Download> self(this);
    workers_->start([self, body, charset, sourceHost, completion = transfer->completion,
                     read = transfer->read] {
        std::optional<QString> text = decodeBody(body, charset);
        std::optional<QString> error;
        if (!text)
            error = description(DownloadError::UnknownError);
        else if (!isJSON(*text))
            error = description(DownloadError::InvalidJSON);
        if (error)
            text.reset();
        else if (read)
            read(*text);
        platform::runOnMain([self, completion, text, error, sourceHost] {
            if (self)
                completion(text, error, sourceHost);
        });
    });
}

void Download::deliver(const Completion& completion, const std::optional<QString>& text,
                       const std::optional<QString>& error, const QString& sourceHost) {
    QPointer<Download> self(this);
    platform::runOnMain([self, completion, text, error, sourceHost] {
        if (self)
            completion(text, error, sourceHost);
    });
}

} // namespace corvane

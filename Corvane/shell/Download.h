#pragma once

#include "model/UrlComponents.h"
#include "shell/DownloadError.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHostAddress;
class QNetworkAccessManager;
class QThreadPool;
class QUrl;

namespace corvane {

/// Fetches a shared command file from the web: one GET per call, the answer
/// read as text and accepted when it holds a JSON object or array.
///
/// The transfer runs inside the network access manager; decoding the body,
/// testing it as JSON and what the caller reads from it (`Reader`) run on a
/// worker thread, so a large answer never holds up the main thread. Each
/// completion runs exactly once, on the main thread,
/// unless the `Download` is destroyed first (then pending transfers are
/// aborted and their completions dropped). Main thread only.
class Download final : public QObject {
    Q_OBJECT
public:
    /// What one download gives: exactly one of the file's text and the
    /// description of what went wrong, and the host the answer came from (the
    /// last one after redirects; the link's own host when nothing arrived).
    using Completion =
        std::function<void(const std::optional<QString>& text, const std::optional<QString>& error,
                           const QString& sourceHost)>;

    /// Reads an accepted answer's text on the worker that tested it, before
    /// the completion gets the same text on the main thread; what it keeps
    /// for the completion is the caller's (the completion runs after it has
    /// returned).
    using Reader = std::function<void(const QString& text)>;

    /// The largest answer taken; a longer one fails with `FileTooLarge`.
    static constexpr qint64 kMaximumBytes = 1024 * 1024;
    /// How long one download may take from start to the last byte.
    static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(60);

    /// `network` makes the requests and must outlive the download; `workers`
    /// decode the answers (the global pool when null).
    explicit Download(QNetworkAccessManager& network,
                      std::chrono::milliseconds timeout = kDefaultTimeout,
                      QThreadPool* workers = nullptr, QObject* parent = nullptr);
    ~Download() override;

    /// Starts fetching `url` and returns at once. The completion gets:
    /// - the text, when the answer (whatever its HTTP status: a 404 page that
    ///   holds JSON is taken) is text and `isJSON` holds for it;
    /// - `InvalidJSON` for other text, or when `url` is not http or https or
    ///   has no host;
    /// - `HostRefused` when the host is written percent-encoded or is no
    ///   valid host name;
    /// - `UnknownError` for an answer that is no text (see `decodeBody`);
    /// - `FileTooLarge` for an answer over `kMaximumBytes`, compressed for
    ///   transfer or not;
    /// - `RedirectRefused` for a redirect from a public host to an address of
    ///   the user's own network (`mayFollowRedirect`), `InsecureRedirect` for
    ///   one from https to http or to another kind of link;
    /// - the network's description when no answer came (refused connection,
    ///   unknown host, TLS failure) and "The request timed out." past the timeout.
    ///
    /// `read`, when given, runs on the worker with the text the completion
    /// will get, and only then.
    void downloadJSON(const UrlComponents& url, Completion completion, Reader read = {});

    /// The text of a downloaded body: UTF-16/UTF-32 when the body starts with
    /// that encoding's byte-order mark; else in `charset`, the encoding the
    /// answer declares ("iso-8859-1"), when there is one the platform knows;
    /// else UTF-8 (a leading UTF-8 byte-order mark dropped). None when the
    /// bytes are not valid in that encoding: a malformed or overlong UTF-8
    /// sequence, an encoded surrogate.
    static std::optional<QString> decodeBody(const QByteArray& body,
                                             const QByteArray& charset = {});

    /// The charset parameter of a Content-Type value ("text/json;
    /// charset=ISO-8859-1" gives "ISO-8859-1"); empty when there is none.
    static QByteArray declaredCharset(const QByteArray& contentType);

    /// Whether a redirect may reach a host resolved to `targetAddresses`
    /// from a link whose host resolved to `originAddresses`: always, unless
    /// the target holds a loopback, link-local or private address while the
    /// link's host was not wholly on such addresses itself (a link to a public
    /// host must not be turned towards the user's own network). An empty list
    /// is a name that did not resolve here.
    static bool mayFollowRedirect(const QList<QHostAddress>& originAddresses,
                                  const QList<QHostAddress>& targetAddresses);

    /// Whether `text` is a JSON text whose top-level value is an object or an
    /// array; false for a bare scalar and for anything that does not parse.
    static bool isJSON(const QString& text);

    /// The description given when a download passes its timeout.
    static QString timedOutDescription();

private:
    struct Transfer;

    void finish(Transfer* transfer);
    void checkRedirect(const std::shared_ptr<Transfer>& transfer, const QUrl& target);
    void deliver(const Completion& completion, const std::optional<QString>& text,
                 const std::optional<QString>& error, const QString& sourceHost);

    QNetworkAccessManager& network_;
    std::chrono::milliseconds timeout_;
    QThreadPool* workers_;
};

} // namespace corvane

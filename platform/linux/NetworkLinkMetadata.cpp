/*
 * Fetches a site's icon. `fetchIcon` reduces an address to its site root, `IconFetch` GETs that
 * page under a size cap, takes its icon links from the link tags, keeps those `mayFollowIconLink`
 * allows, adds "/favicon.ico", and tries each candidate in order until a body reads as an image.
 * Every request goes through `get`, which resolves any host other than the site's own through
 * `checkReach` first. `startGet` counts and checks redirects, enforces the byte caps and an
 * overall timer, and keeps its progress in a shared `State` so its handler runs at most once.
 * `IconFetch` stays alive only through the `self` each pending handler captures, until `finish`
 * hands the result to the completion once.
 */
#include "NetworkLinkMetadata.h"

#include "../PublicAddress.h"
#include "../Queues.h"

#include <QBuffer>
#include <QHostAddress>
#include <QHostInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <libpsl.h>
#include <memory>

namespace corvane::platform::linux_impl {
namespace {

/// A finished response with a 2xx status.
struct Response {
    // May be cut at the cap for a Truncate GET, which still counts as a response.
    QByteArray body;
    // The URL the reply reports once finished; icon links and the favicon are resolved against it.
    QUrl finalURL;
    QString contentType;
};

using ResponseHandler = std::function<void(std::optional<Response>)>;

/// How one GET treats a body larger than its cap.
enum class Oversize {
    Truncate, ///< keep the first bytes up to the cap and stop reading
    Refuse,   ///< the request fails
};

QNetworkRequest makeRequest(const QUrl& url, const NetworkLinkMetadata::Limits& limits) {
    QNetworkRequest request(url);
    // Each redirect then waits for `redirectAllowed`, which `startGet` emits only after its own
    // count and reach checks.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects + 1);
    request.setTransferTimeout(limits.requestTimeoutMs);
    // No cookies go out and none are kept; no stored credentials are offered.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The response is not stored in any cache.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Corvane"));
    return request;
}

// Only the host is compared, case-insensitively; another scheme or port on the same host still
// counts as the site's own.
bool isSameHost(const QUrl& url, const QString& siteHost) {
    return url.host().compare(siteHost, Qt::CaseInsensitive) == 0;
}

/// Whether a request may go to `url`: always to the site's own host; to any
/// other host only when it resolves, and to public addresses only. `then` is
/// called with the answer, at once for the own host, else once the name is
/// resolved (not at all when `context` is gone by then).
void checkReach(const QUrl& url, const QString& siteHost, QObject* context,
                std::function<void(bool)> then) {
    // No name lookup for the site's own host; `then` runs inside this call.
    if (isSameHost(url, siteHost)) {
        then(true);
        return;
    }
    // With `context` as the receiver, the callback is dropped if `context` is destroyed before the
    // lookup ends.
    QHostInfo::lookupHost(url.host(), context, [then = std::move(then)](const QHostInfo& info) {
        const QList<QHostAddress> addresses = info.addresses();
        // A failed lookup, an empty result, or any one non-public address among several public
        // ones gives false.
        then(info.error() == QHostInfo::NoError && !addresses.isEmpty() &&
             std::all_of(addresses.cbegin(), addresses.cend(), &isPublicAddress));
    });
}

/// The GET of `get`, once the host may be reached.
void startGet(QNetworkAccessManager* manager, const QUrl& url, const QString& siteHost,
              qint64 maxBytes, Oversize oversize, const NetworkLinkMetadata::Limits& limits,
              ResponseHandler handler) {
    // Shared by every lambda below, so it lives as long as any connection or the timer holds a
    // copy; `done` stops a second `finished` from reporting again.
    struct State {
        QByteArray body;
        bool truncated = false;
        bool refused = false;
        bool done = false;
        int redirects = 0;
        ResponseHandler handler;
    };
    auto state = std::make_shared<State>();
    state->handler = std::move(handler);

    QNetworkReply* reply = manager->get(makeRequest(url, limits));

    // `refused` is set before the abort, because the abort leads to `finished`, which must then
    // report failure rather than a truncated success.
    auto refuse = [reply, state] {
        state->refused = true;
        reply->abort();
    };

    // Redirects are counted here, so a chain that is too long ends like any
    // other refused request (Qt's own limit is one higher and never reached).
    // A redirect to another host is checked like a request to it.
    QObject::connect(
        reply, &QNetworkReply::redirected, reply,
        [reply, state, refuse, siteHost, maxRedirects = limits.maxRedirects](const QUrl& target) {
            // Counted before the comparison: with `maxRedirects` 5 the sixth redirect makes 6 > 5
            // and is refused.
            if (++state->redirects > maxRedirects || !NetworkLinkMetadata::isWebURL(target)) {
                refuse();
                return;
            }
            // `reply` is the lookup's context, so a reply deleted meanwhile gets no decision.
            checkReach(target, siteHost, reply, [reply, refuse](bool reachable) {
                if (reachable)
                    emit reply->redirectAllowed();
                else
                    refuse();
            });
        });

    QObject::connect(
        reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, oversize, refuse] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // Only an early refusal; a missing or understated length is still caught by
            // `readAvailable` as bytes arrive.
            if (oversize == Oversize::Refuse && length.isValid() && length.toLongLong() > maxBytes)
                refuse();
        });

    auto readAvailable = [reply, state, maxBytes, oversize, refuse] {
        // Nothing more is read once the reply is aborted, closed or judged.
        if (state->done || state->truncated || state->refused || !reply->isOpen())
            return;
        // Reads at most one byte past the cap to detect overflow without buffering more: with
        // `maxBytes` 1024 and 1000 bytes held, at most 25 are read, and 1025 means over.
        state->body += reply->read(maxBytes + 1 - state->body.size());
        if (state->body.size() <= maxBytes)
            return;
        // Truncate keeps exactly `maxBytes` bytes and stops the transfer; `finished` accepts it
        // despite the abort error.
        if (oversize == Oversize::Truncate) {
            state->body.truncate(maxBytes);
            state->truncated = true;
            reply->abort();
        } else {
            refuse();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, readAvailable);

    // The transfer timeout only catches a stalled transfer; this one also ends a
    // server that trickles its answer.
    QTimer::singleShot(limits.requestTimeoutMs, reply, refuse);

    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, readAvailable] {
        if (state->done)
            return;
        // Takes bytes still buffered since the last `readyRead` before the body is judged.
        readAvailable();
        state->done = true;
        // Deferred, so the reply stays valid for the status, URL and header reads below.
        reply->deleteLater();

        std::optional<Response> response;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A refused request fails even with a 2xx status, and a 2xx answer with an empty body
        // fails too.
        const bool ok = !state->refused &&
                        (state->truncated || reply->error() == QNetworkReply::NoError) &&
                        status >= 200 && status < 300 && !state->body.isEmpty();
        if (ok) {
            response = Response{state->body, reply->url(),
                                reply->header(QNetworkRequest::ContentTypeHeader).toString()};
        }
        // Moved out and cleared before the call, so it can run only once and its captures are
        // released.
        ResponseHandler call = std::move(state->handler);
        state->handler = nullptr;
        if (call)
            call(std::move(response));
    });
}

/// One GET of `url` under the caps, made only when `checkReach` allows it;
/// `handler` is called once, on the main thread, from the reply's signals or
/// the name lookup (never inside this call).
void get(QNetworkAccessManager* manager, const QUrl& url, const QString& siteHost, qint64 maxBytes,
         Oversize oversize, const NetworkLinkMetadata::Limits& limits, ResponseHandler handler) {
    // The own host needs no lookup, so the GET starts at once; the handler still comes later from
    // the reply's signals.
    if (isSameHost(url, siteHost)) {
        startGet(manager, url, siteHost, maxBytes, oversize, limits, std::move(handler));
        return;
    }
    // `manager` is the lookup's context: if it is destroyed first, neither the GET nor the handler
    // runs.
    checkReach(url, siteHost, manager,
               [manager, url, siteHost, maxBytes, oversize, limits,
                handler = std::move(handler)](bool reachable) mutable {
                   if (reachable)
                       startGet(manager, url, siteHost, maxBytes, oversize, limits,
                                std::move(handler));
                   else
                       handler(std::nullopt);
               });
}

/// The public suffix list: the newer of the library's built-in copy and the
/// system's; none when neither can be had.
const psl_ctx_t* publicSuffixes() {
    // Worked out once on first use and kept for the program's life; it may be null, which every
    // caller checks.
    static const psl_ctx_t* const suffixes = psl_latest(nullptr);
    return suffixes;
}

// Judged by whether an installed Qt image format recognizes the bytes, not by the Content-Type
// header.
bool looksLikeImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    return reader.canRead();
}

/// Decodes the few character references an href commonly holds.
QString decodeAttribute(QString text) {
    // Numeric references are replaced first; zero, surrogates (0xD800–0xDFFF) and values above
    // 0x10FFFF stay as written, so "&#x41;" becomes "A" while "&#xD800;" is kept.
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    QString result;
    qsizetype last = 0;
    auto it = numeric.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const QString number = match.captured(1);
        bool ok = false;
        const uint code = number.startsWith(QLatin1Char('x')) ? number.mid(1).toUInt(&ok, 16)
                                                              : number.toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t scalar = code;
            result += QString::fromUcs4(&scalar, 1);
        } else {
            result += match.captured(0);
        }
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    // Named references follow the numeric ones, with "&amp;" last, so "&amp;lt;" decodes once, to
    // "&lt;", not on to "<".
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    result.replace(QLatin1String("&apos;"), QLatin1String("'"));
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result.trimmed();
}

/// One lookup: the root page, then its icon links, then "/favicon.ico".
struct IconFetch : std::enable_shared_from_this<IconFetch> {
    QNetworkAccessManager* manager = nullptr;
    NetworkLinkMetadata::Limits limits;
    LinkMetadata::IconFetched completion;
    // The icon URLs to request, in order; the favicon is always last.
    QList<QUrl> candidates;
    QString siteHost; ///< the host of the address looked up

    void start(const QUrl& root) {
        // Holding `self` in the handler is what keeps this fetch alive once `fetchIcon` has
        // returned.
        auto self = shared_from_this();
        siteHost = root.host();
        get(manager, root, siteHost, limits.maxPageBytes, Oversize::Truncate, limits,
            [self, root](std::optional<Response> page) {
                // A failed page still leads to the favicon, built from the root instead.
                QUrl base = root;
                if (page) {
                    base = page->finalURL;
                    QList<QUrl> links = NetworkLinkMetadata::iconLinks(page->body, base);
                    // Checked against the root, not the final page URL, so a page redirected
                    // elsewhere cannot widen which hosts its links may reach.
                    links.removeIf([&root](const QUrl& link) {
                        return !NetworkLinkMetadata::mayFollowIconLink(link, root);
                    });
                    // Only the first `maxIconLinks` links, e.g. 2, are tried.
                    self->candidates = links.mid(0, self->limits.maxIconLinks);
                }
                // The favicon goes to the scheme, host and port the page finally came from; a host
                // other than the root's still passes `checkReach` in `get`.
                QUrl favicon = base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                             QUrl::RemoveFragment | QUrl::RemoveUserInfo);
                favicon.setPath(QStringLiteral("/favicon.ico"));
                // Not requested twice when a page link already names it.
                if (!self->candidates.contains(favicon))
                    self->candidates.append(favicon);
                self->tryCandidate(0);
            });
    }

    void tryCandidate(qsizetype index) {
        if (index >= candidates.size()) {
            // Every candidate failed: the completion gets no icon.
            finish(std::nullopt);
            return;
        }
        auto self = shared_from_this();
        get(manager, candidates.at(index), siteHost, limits.maxIconBytes, Oversize::Refuse, limits,
            [self, index](std::optional<Response> icon) {
                // A failed GET and a body that is no image both move on to the next candidate.
                if (icon && looksLikeImage(icon->body)) {
                    self->finish(
                        LinkIcon{icon->body, icon->finalURL.toString(), icon->contentType});
                    return;
                }
                self->tryCandidate(index + 1);
            });
    }

    void finish(std::optional<LinkIcon> icon) {
        // Moved out and cleared, so any later call finds no completion and does nothing.
        LinkMetadata::IconFetched call = std::move(completion);
        completion = nullptr;
        if (call)
            call(std::move(icon));
    }
};

} // namespace

NetworkLinkMetadata::NetworkLinkMetadata(QObject* parent)
    : NetworkLinkMetadata(Limits{}, parent) {}

NetworkLinkMetadata::NetworkLinkMetadata(Limits limits, QObject* parent)
    : QObject(parent)
    , limits_(limits)
    , manager_(nullptr) {}

NetworkLinkMetadata::~NetworkLinkMetadata() = default;

bool NetworkLinkMetadata::isWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A URL without a host, such as "http:/path", is refused.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString NetworkLinkMetadata::registrableDomain(const QString& host) {
    const psl_ctx_t* suffixes = publicSuffixes();
    // A host that parses as an IP address has no registrable domain, and neither does any host
    // when no suffix list could be loaded.
    if (!suffixes || host.isEmpty() || !QHostAddress(host).isNull())
        return {};
    const QByteArray name = host.toLower().toUtf8();
    const char* domain = psl_registrable_domain(suffixes, name.constData());
    return domain ? QString::fromUtf8(domain) : QString();
}

bool NetworkLinkMetadata::mayFollowIconLink(const QUrl& link, const QUrl& siteRoot) {
    // A link with a query is refused even on the site's own host.
    if (!isWebURL(link) || link.hasQuery())
        return false;
    const QString host = link.host().toLower();
    const QString siteHost = siteRoot.host().toLower();
    if (host == siteHost)
        return true;
    const QString domain = registrableDomain(siteHost);
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

std::optional<QUrl> NetworkLinkMetadata::siteRoot(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isWebURL(parsed))
        return std::nullopt;
    QUrl root;
    root.setScheme(parsed.scheme().toLower());
    root.setHost(parsed.host());
    if (parsed.port() != -1)
        root.setPort(parsed.port());
    // Nothing but scheme, host, port and "/" is carried over, so no path, query, fragment or user
    // information is ever sent.
    root.setPath(QStringLiteral("/"));
    if (!root.isValid())
        return std::nullopt;
    return root;
}

QList<QUrl> NetworkLinkMetadata::iconLinks(const QByteArray& html, const QUrl& pageURL) {
    static const QRegularExpression linkTag(QStringLiteral("<link\\b([^>]*)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // An attribute name, then an optional value that is double-quoted (group 2), single-quoted
    // (group 3) or unquoted (group 4).
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s\"'>/=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+)))?"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));

    const QString text = QString::fromUtf8(html);
    QList<QUrl> preferred;
    QList<QUrl> touchIcons;
    auto tags = linkTag.globalMatch(text);
    while (tags.hasNext()) {
        const QString attributes = tags.next().captured(1);
        QString rel;
        std::optional<QString> href;
        auto parts = attribute.globalMatch(attributes);
        while (parts.hasNext()) {
            const auto part = parts.next();
            const QString name = part.captured(1).toLower();
            // A null capture means the group did not match, which tells a missing value from an
            // empty quoted one.
            QString value = part.captured(2);
            if (value.isNull())
                value = part.captured(3);
            if (value.isNull())
                value = part.captured(4);
            // The first `rel` and `href` win; a bare `rel` becomes empty but not null, so a later
            // `rel` on the same tag is still ignored.
            if (name == QLatin1String("rel") && rel.isNull())
                rel = value.isNull() ? QString(QLatin1String("")) : value.toLower();
            else if (name == QLatin1String("href") && !href)
                href = decodeAttribute(value);
        }
        if (!href || href->isEmpty())
            continue;
        const QStringList tokens = rel.split(whitespace, Qt::SkipEmptyParts);
        // "shortcut icon" has the token "icon" and counts as a preferred link.
        const bool isIcon = tokens.contains(QLatin1String("icon"));
        const bool isTouchIcon = tokens.contains(QLatin1String("apple-touch-icon")) ||
                                 tokens.contains(QLatin1String("apple-touch-icon-precomposed"));
        if (!isIcon && !isTouchIcon)
            continue;
        const QUrl resolved = pageURL.resolved(QUrl(*href, QUrl::TolerantMode));
        if (!isWebURL(resolved))
            continue;
        // Icon links come before touch icons whatever their order on the page, and each URL
        // appears once.
        QList<QUrl>& list = isIcon ? preferred : touchIcons;
        if (!list.contains(resolved))
            list.append(resolved);
    }
    for (const QUrl& url : touchIcons) {
        if (!preferred.contains(url))
            preferred.append(url);
    }
    return preferred;
}

void NetworkLinkMetadata::fetchIcon(const QString& url, IconFetched completion) {
    // Everything here runs on the main thread, where every handler is also called.
    assertMainThread("NetworkLinkMetadata::fetchIcon");
    const std::optional<QUrl> root = siteRoot(url);
    if (!root) {
        // Deferred so the completion never runs inside `fetchIcon`; with `this` as context it is
        // dropped if this object is destroyed first.
        QTimer::singleShot(0, this,
                           [completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // Created on the first valid address and owned by this object.
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    auto fetch = std::make_shared<IconFetch>();
    fetch->manager = manager_;
    fetch->limits = limits_;
    fetch->completion = std::move(completion);
    fetch->start(*root);
}

} // namespace corvane::platform::linux_impl

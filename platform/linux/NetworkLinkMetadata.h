#pragma once

#include "../LinkMetadata.h"

#include <QList>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace corvane::platform::linux_impl {

/// The caps of the requests `NetworkLinkMetadata` makes.
struct LinkMetadataLimits {
    /// Bytes of the root page read for its icon links (the rest is not read).
    qint64 maxPageBytes = 512 * 1024;
    /// Largest icon accepted; a bigger one is refused.
    qint64 maxIconBytes = 1024 * 1024;
    /// Time one request may take in all, redirects included.
    int requestTimeoutMs = 10000;
    /// Redirects one request may follow.
    int maxRedirects = 5;
    /// Linked icons tried before "/favicon.ico".
    int maxIconLinks = 2;
};

/// Site icons fetched with `QNetworkAccessManager`.
///
/// For an address it asks only its site: first the site root
/// (scheme://host[:port]/) for the page's icon links ("icon", "shortcut icon",
/// then "apple-touch-icon"), then the linked icons in that order, and last
/// "/favicon.ico" of the site. The address's own path, query, fragment and user
/// information are never sent. A page cannot send the lookup elsewhere: an
/// icon link is followed only to the address's own host or a host of its
/// registrable domain (`mayFollowIconLink`), never with a query. Every request
/// to a host other than the address's own, and every redirect to one, goes
/// only where the host's resolved addresses are all public
/// (`isPublicAddress`): no loopback, link-local, private or unspecified
/// address is reached through a page or a redirect. Every request is http or
/// https, follows redirects only to http or https (up to `maxRedirects`),
/// sends and keeps no cookies and no credentials, and is cut off at its size
/// and time caps. A response counts only with a 2xx status; an icon only when
/// its bytes look like an image.
class NetworkLinkMetadata final : public QObject, public LinkMetadata {
    Q_OBJECT
public:
    using Limits = LinkMetadataLimits;

    explicit NetworkLinkMetadata(QObject* parent = nullptr);
    explicit NetworkLinkMetadata(Limits limits, QObject* parent = nullptr);
    ~NetworkLinkMetadata() override;

    void fetchIcon(const QString& url, IconFetched completion) override;

    /// The site root of `url`: its scheme (lower case) and host, with the port
    /// when one is written, and the path "/". None unless `url` is an absolute
    /// http or https address with a host.
    static std::optional<QUrl> siteRoot(const QString& url);

    /// The icon links of an HTML page, best first, resolved against `pageURL`;
    /// only http and https links are kept.
    static QList<QUrl> iconLinks(const QByteArray& html, const QUrl& pageURL);

    /// Whether `url` may be requested: http or https with a host.
    static bool isWebURL(const QUrl& url);

    /// Whether an icon link of the page of `siteRoot` may be requested: a web
    /// address without a query whose host is the site's own host, or the
    /// site's registrable domain or a host below it. A site whose host is an
    /// address, or has no registrable domain, allows its own host only.
    static bool mayFollowIconLink(const QUrl& link, const QUrl& siteRoot);

    /// The registrable domain of `host` ("example.co.uk" for
    /// "www.example.co.uk"), from the public suffix list; empty for an address,
    /// a public suffix itself, or a name the list does not know.
    static QString registrableDomain(const QString& host);

private:
    Limits limits_;
    QNetworkAccessManager* manager_;
};

} // namespace corvane::platform::linux_impl

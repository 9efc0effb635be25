// The Linux site-icon lookup against a small HTTP server on 127.0.0.1 started
// by the test: which addresses it asks for (the site root and its icons only),
// and how it treats redirects, cookies, size and time caps.

#include "platform/PublicAddress.h"
#include "platform/linux/NetworkLinkMetadata.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QImageWriter>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using corvane::platform::LinkIcon;
using corvane::platform::linux_impl::LinkMetadataLimits;
using corvane::platform::linux_impl::NetworkLinkMetadata;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QByteArray pngBytes(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

/// A one-request-per-connection HTTP/1.1 server on a loopback address
/// (127.0.0.1 unless given) answering from a table of paths (path plus query,
/// as requested). Unknown paths get 404.
class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool neverAnswer = false;
    };
    struct Request {
        QByteArray target;
        QByteArray headers; // the raw header block
    };

    explicit LoopbackServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        QVERIFY(server_.listen(address, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    QString base() const {
        return QStringLiteral("http://%1:%2")
            .arg(server_.serverAddress().toString())
            .arg(server_.serverPort());
    }

    void route(const QByteArray& target, Answer answer) {
        routes_.insert(target, std::move(answer));
    }

    QList<QByteArray> targets() const {
        QList<QByteArray> list;
        for (const Request& request : requests)
            list.append(request.target);
        return list;
    }

    QList<Request> requests;

private:
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const QByteArray target = requestLine.value(1);
            requests.append(Request{target, head});
            const Answer answer = routes_.value(target, Answer{404, "not found", {}, false});
            if (answer.neverAnswer)
                return;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
            for (const auto& [name, value] : answer.headers)
                response += name + ": " + value + "\r\n";
            response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n" + answer.body;
            socket->write(response);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QHash<QByteArray, Answer> routes_;
};

/// Runs one lookup and waits, bounded, for its answer.
std::optional<LinkIcon> fetch(NetworkLinkMetadata& metadata, const QString& url,
                              bool* answered = nullptr) {
    bool done = false;
    std::optional<LinkIcon> result;
    metadata.fetchIcon(url, [&](std::optional<LinkIcon> icon) {
        done = true;
        result = std::move(icon);
    });
    if (answered)
        *answered = done; // answered inside the call?
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer for %s", qPrintable(url));
    return result;
}

QByteArray page(const QByteArray& head) {
    return "<!doctype html><html><head><title>t</title>" + head + "</head><body>hi</body></html>";
}

} // namespace

Q_DECLARE_METATYPE(LoopbackServer::Answer)

class LinkMetadataTest : public QObject {
    Q_OBJECT
private slots:
    void siteRoot_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("root");
        const std::optional<QString> none;
        QTest::newRow("path, query and fragment dropped")
            << QStringLiteral("https://Docs.Example.com:8443/a/b?token=secret#part")
            << std::optional<QString>(QStringLiteral("https://docs.example.com:8443/"));
        QTest::newRow("user information dropped")
            << QStringLiteral("http://user:password@example.com/private")
            << std::optional<QString>(QStringLiteral("http://example.com/"));
        QTest::newRow("scheme lower-cased")
            << QStringLiteral("HTTP://example.com")
            << std::optional<QString>(QStringLiteral("http://example.com/"));
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << none;
        QTest::newRow("ftp") << QStringLiteral("ftp://example.com/x") << none;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << none;
        QTest::newRow("mail") << QStringLiteral("mailto:someone@example.com") << none;
        QTest::newRow("no host") << QStringLiteral("https:///path") << none;
        QTest::newRow("relative") << QStringLiteral("example.com/path") << none;
    }

    void siteRoot() {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, root);
        const auto made = NetworkLinkMetadata::siteRoot(url);
        QCOMPARE(made ? std::optional<QString>(made->toString()) : std::nullopt, root);
    }

    void iconLinksArePreferredInOrder() {
        const QByteArray html =
            page("<link rel=\"apple-touch-icon\" href=\"/touch.png\">"
                 "<LINK REL='Shortcut Icon' HREF='/favicon-32.png?v=1&amp;w=32'>"
                 "<link rel=stylesheet href=/style.css>"
                 "<link rel=\"icon\" href=\"data:image/png;base64,AAAA\">"
                 "<link rel=\"icon\" href=\"javascript:alert(1)\">"
                 "<link href=\"//cdn.example.net/i.ico\" rel=\"icon\" sizes=\"16x16\">"
                 "<link rel=\"mask-icon\" href=\"/mask.svg\">");
        const QList<QUrl> links =
            NetworkLinkMetadata::iconLinks(html, QUrl(QStringLiteral("https://example.com/home/")));
        QCOMPARE(links,
                 (QList<QUrl>{QUrl(QStringLiteral("https://example.com/favicon-32.png?v=1&w=32")),
                              QUrl(QStringLiteral("https://cdn.example.net/i.ico")),
                              QUrl(QStringLiteral("https://example.com/touch.png"))}));
    }

    void asksTheSiteRootAndItsIconLinkOnly() {
        LoopbackServer server;
        const QByteArray icon = pngBytes(32);
        server.route("/", {200,
                           page("<link rel=\"icon\" href=\"/static/icon.png\">"),
                           {{"Content-Type", "text/html"}, {"Set-Cookie", "session=abc; Path=/"}}});
        server.route("/static/icon.png", {200, icon, {{"Content-Type", "image/png"}}});
        NetworkLinkMetadata metadata;

        bool answeredInside = true;
        const auto result =
            fetch(metadata, server.base() + QStringLiteral("/private/page?token=secret#top"),
                  &answeredInside);
        QVERIFY(!answeredInside);
        QVERIFY(result);
        QCOMPARE(result->data, icon);
        QCOMPARE(result->contentType, QStringLiteral("image/png"));
        QCOMPARE(server.targets(), (QList<QByteArray>{"/", "/static/icon.png"}));
        // The cookie the root page set is neither kept nor sent.
        QVERIFY(!server.requests.last().headers.toLower().contains("cookie"));
    }

    void fallsBackToTheSiteFavicon_data() {
        QTest::addColumn<int>("rootStatus");
        QTest::addColumn<QByteArray>("rootBody");
        QTest::addColumn<QList<QByteArray>>("targets");
        QTest::newRow("page without icon link")
            << 200 << page("") << QList<QByteArray>{"/", "/favicon.ico"};
        QTest::newRow("root not found")
            << 404 << page("<link rel=icon href=/a.png>") << QList<QByteArray>{"/", "/favicon.ico"};
        QTest::newRow("linked icon missing")
            << 200 << page("<link rel=icon href=/missing.png>")
            << QList<QByteArray>{"/", "/missing.png", "/favicon.ico"};
        QTest::newRow("linked icon not an image")
            << 200 << page("<link rel=icon href=/page.html>")
            << QList<QByteArray>{"/", "/page.html", "/favicon.ico"};
    }

    void fallsBackToTheSiteFavicon() {
        QFETCH(int, rootStatus);
        QFETCH(QByteArray, rootBody);
        QFETCH(QList<QByteArray>, targets);
        LoopbackServer server;
        const QByteArray icon = pngBytes(16);
        server.route("/", {rootStatus, rootBody, {}});
        server.route("/page.html", {200, page(""), {}});
        server.route("/favicon.ico", {200, icon, {}});
        NetworkLinkMetadata metadata;
        const auto result = fetch(metadata, server.base() + QStringLiteral("/some/page"));
        QVERIFY(result);
        QCOMPARE(result->data, icon);
        QCOMPARE(server.targets(), targets);
    }

    void redirectsOnlyToWebAddresses() {
        LoopbackServer server;
        const QByteArray icon = pngBytes(16);
        server.route("/", {302, "", {{"Location", "/home"}}});
        server.route("/home", {200, page("<link rel=icon href=icon.png>"), {}});
        server.route("/icon.png", {301, "", {{"Location", "file:///etc/hostname"}}});
        server.route("/favicon.ico", {302, "", {{"Location", "/real.ico"}}});
        server.route("/real.ico", {200, icon, {}});
        NetworkLinkMetadata metadata;
        const auto result = fetch(metadata, server.base() + QStringLiteral("/x"));
        QVERIFY(result);
        QCOMPARE(result->data, icon);
        QCOMPARE(result->sourceURL, server.base() + QStringLiteral("/real.ico"));
        QCOMPARE(server.targets(),
                 (QList<QByteArray>{"/", "/home", "/icon.png", "/favicon.ico", "/real.ico"}));
    }

    void aPageCannotSendTheLookupElsewhere_data() {
        QTest::addColumn<QByteArray>("links"); // %1 is the other server's base
        QTest::addColumn<QList<QByteArray>>("targets");
        QTest::newRow("another loopback host")
            << QByteArray("<link rel=icon href='%1/admin/reboot'>")
            << QList<QByteArray>{"/", "/favicon.ico"};
        QTest::newRow("a query, even on the own host")
            << QByteArray("<link rel=icon href='/admin/reboot?confirm=1'>")
            << QList<QByteArray>{"/", "/favicon.ico"};
        QTest::newRow("a redirect to another loopback host")
            << QByteArray("<link rel=icon href='/go.png'>")
            << QList<QByteArray>{"/", "/go.png", "/favicon.ico"};
    }
    void aPageCannotSendTheLookupElsewhere() {
        QFETCH(QByteArray, links);
        QFETCH(QList<QByteArray>, targets);
        LoopbackServer site;
        LoopbackServer other(QHostAddress(QStringLiteral("127.0.0.2")));
        const QByteArray icon = pngBytes(16);
        other.route("/admin/reboot", {200, icon, {}});
        other.route("/icon.png", {200, icon, {}});
        site.route("/", {200, page(QString::fromUtf8(links).arg(other.base()).toUtf8()), {}});
        site.route("/admin/reboot?confirm=1", {200, icon, {}});
        site.route("/go.png", {302, "", {{"Location", other.base().toUtf8() + "/icon.png"}}});
        site.route("/favicon.ico", {200, icon, {}});
        NetworkLinkMetadata metadata;
        const auto result = fetch(metadata, site.base() + QStringLiteral("/"));
        QVERIFY(result);
        QCOMPARE(result->sourceURL, site.base() + QStringLiteral("/favicon.ico"));
        QCOMPARE(site.targets(), targets);
        QCOMPARE(other.targets(), QList<QByteArray>());
    }

    void iconLinksStayOnTheSite_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("followed");
        QTest::newRow("same host") << "https://example.com/"
                                   << "https://example.com/i.png" << true;
        QTest::newRow("same host, other scheme") << "https://example.com/"
                                                 << "http://example.com/i.png" << true;
        QTest::newRow("host of the registrable domain")
            << "https://www.example.com/"
            << "https://static.example.com/i.png" << true;
        QTest::newRow("the registrable domain itself") << "https://www.example.com/"
                                                       << "https://example.com/i.png" << true;
        QTest::newRow("under a two-label suffix") << "https://www.example.co.uk/"
                                                  << "https://cdn.example.co.uk/i.png" << true;
        QTest::newRow("another site under that suffix") << "https://www.example.co.uk/"
                                                        << "https://evil.co.uk/i.png" << false;
        QTest::newRow("a name that only ends alike") << "https://example.com/"
                                                     << "https://notexample.com/i.png" << false;
        QTest::newRow("another site") << "https://example.com/"
                                      << "https://cdn.example.net/i.ico" << false;
        QTest::newRow("with a query") << "https://example.com/"
                                      << "https://example.com/i.png?v=1" << false;
        QTest::newRow("site is an address") << "http://127.0.0.1/"
                                            << "http://127.0.0.2/i.png" << false;
        QTest::newRow("own address") << "http://127.0.0.1/"
                                     << "http://127.0.0.1/i.png" << true;
        QTest::newRow("a name on an address site") << "http://127.0.0.1/"
                                                   << "http://localhost/i.png" << false;
    }
    void iconLinksStayOnTheSite() {
        QFETCH(QString, site);
        QFETCH(QString, link);
        QFETCH(bool, followed);
        QCOMPARE(NetworkLinkMetadata::mayFollowIconLink(QUrl(link), QUrl(site)), followed);
    }

    void publicAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        const char* const notPublic[] = {"127.0.0.1",
                                         "127.0.0.2",
                                         "::1",
                                         "0.0.0.0",
                                         "::",
                                         "10.1.2.3",
                                         "172.16.0.1",
                                         "172.31.255.255",
                                         "192.168.1.1",
                                         "169.254.169.254",
                                         "100.64.0.1",
                                         "fe80::1",
                                         "fc00::1",
                                         "fd12:3456::1",
                                         "::ffff:127.0.0.1",
                                         "::ffff:192.168.0.1",
                                         "224.0.0.1",
                                         "255.255.255.255",
                                         "ff02::1"};
        for (const char* address : notPublic)
            QTest::newRow(address) << QString::fromLatin1(address) << false;
        for (const char* address : {"93.184.216.34", "172.32.0.1", "2606:4700::6810:85e5",
                                    "::ffff:8.8.8.8", "100.128.0.1"})
            QTest::newRow(address) << QString::fromLatin1(address) << true;
    }
    void publicAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        QCOMPARE(corvane::platform::isPublicAddress(QHostAddress(address)), isPublic);
    }

    void capsEndALookupWithoutAnIcon_data() {
        QTest::addColumn<LoopbackServer::Answer>("favicon");
        QTest::newRow("too large") << LoopbackServer::Answer{200, QByteArray(5000, 'x'), {}, false};
        QTest::newRow("not an image") << LoopbackServer::Answer{200, "<html></html>", {}, false};
        QTest::newRow("empty") << LoopbackServer::Answer{200, "", {}, false};
        QTest::newRow("server error") << LoopbackServer::Answer{500, pngBytes(8), {}, false};
        QTest::newRow("never answers") << LoopbackServer::Answer{200, "", {}, true};
        QTest::newRow("redirect loop")
            << LoopbackServer::Answer{302, "", {{"Location", "/favicon.ico"}}, false};
    }

    void capsEndALookupWithoutAnIcon() {
        QFETCH(LoopbackServer::Answer, favicon);
        LoopbackServer server;
        server.route("/", {200, page(""), {}});
        server.route("/favicon.ico", favicon);
        LinkMetadataLimits limits;
        limits.maxIconBytes = 4000;
        limits.requestTimeoutMs = 400;
        limits.maxRedirects = 3;
        NetworkLinkMetadata metadata(limits);
        QVERIFY(!fetch(metadata, server.base() + QStringLiteral("/")));
    }

    void nonWebAddressesAskNothing() {
        NetworkLinkMetadata metadata;
        bool answeredInside = true;
        QVERIFY(!fetch(metadata, QStringLiteral("file:///etc/passwd"), &answeredInside));
        QVERIFY(!answeredInside);
    }
};

QTEST_GUILESS_MAIN(LinkMetadataTest)
#include "tst_link_metadata.moc"

#include "model/UrlComponents.h"

#include <QTest>

using corvane::UrlComponents;
using corvane::UrlQueryItem;

namespace {

// A null QString stands for an absent component, QString("") for an empty one.
const QString absent;

std::optional<QString> optional(const QString& text) {
    if (text.isNull())
        return std::nullopt;
    return text;
}

QList<UrlQueryItem> items(std::initializer_list<std::pair<QString, QString>> pairs) {
    QList<UrlQueryItem> list;
    for (const auto& [name, value] : pairs)
        list.append({name, optional(value)});
    return list;
}

} // namespace

Q_DECLARE_METATYPE(QList<UrlQueryItem>)

class UrlComponentsTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripIsByteExact_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::newRow("own tabs URL") << "cv://tabs";
        QTest::newRow("own open URL, target unencoded last")
            << "corvane://open?app=com.apple.Safari&url=https://x.y/?a=b#c";
        QTest::newRow("case and escapes kept")
            << "HTTPS://Example.COM:8080/A%2fb/./../c?Q=%7e&x#Frag%20";
        QTest::newRow("user info") << "http://u:p@h:80/p?q=1#f";
        QTest::newRow("empty user info") << "http://@h";
        QTest::newRow("IPv6 host") << "http://[::1]:8/x";
        QTest::newRow("IPvFuture host") << "http://[v1.x]/";
        QTest::newRow("empty host") << "file:///tmp/a%20b";
        QTest::newRow("no authority") << "mailto:a@b.c";
        QTest::newRow("empty query") << "http://h?";
        QTest::newRow("empty fragment") << "http://h#";
        QTest::newRow("empty port") << "http://h:/";
        QTest::newRow("relative with authority") << "//h/p";
        QTest::newRow("relative path") << "a/b?c";
        QTest::newRow("empty") << "";
        QTest::newRow("scheme only") << "x:";
        QTest::newRow("dot segments kept") << "http://h/a/../b/./c";
        // clang-format on
    }
    void roundTripIsByteExact() {
        QFETCH(QString, text);
        const auto components = UrlComponents::parse(text);
        QVERIFY(components);
        QCOMPARE(components->absoluteString(), text);
    }

    void rejectsWhatIsNoURI_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::newRow("space") << "http://h/a b";
        QTest::newRow("stray percent") << "http://h/p?q=a%2";
        QTest::newRow("bad escape") << "%zz";
        QTest::newRow("non-ASCII") << "http://ü.de/";
        QTest::newRow("second #") << "http://h?a#b#c";
        QTest::newRow("bracket in path") << "http://h/[x]";
        QTest::newRow("colon in first relative segment") << "1a:b";
        QTest::newRow("port not digits") << "http://h:8x/";
        QTest::newRow("NUL") << QString("http://h/") + QChar(0);
        // clang-format on
    }
    void rejectsWhatIsNoURI() {
        QFETCH(QString, text);
        QVERIFY(!UrlComponents::parse(text));
    }

    void components_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<int>("port"); // -1: none
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("fragment");

        QTest::newRow("full") << "HTTPS://u:p%40@Ex.COM:0443/A%20b?q=%41&r#F%20g" << "HTTPS"
                              << "u" << "p%40" << "Ex.COM" << "0443" << 443 << "/A%20b"
                              << "q=%41&r" << "F%20g";
        QTest::newRow("no port, query or fragment")
            << "https://x.y" << "https" << absent << absent << "x.y" << absent << -1 << ""
            << absent << absent;
        QTest::newRow("empty query and fragment")
            << "https://x.y/?#" << "https" << absent << absent << "x.y" << absent << -1 << "/"
            << "" << "";
        QTest::newRow("empty port") << "http://h:/" << "http" << absent << absent << "h" << ""
                                    << -1 << "/" << absent << absent;
        QTest::newRow("port out of range") << "http://h:70000/" << "http" << absent << absent
                                           << "h" << "70000" << -1 << "/" << absent << absent;
        QTest::newRow("IPv6") << "http://[::1]:8/x" << "http" << absent << absent << "::1" << "8"
                              << 8 << "/x" << absent << absent;
        QTest::newRow("empty host") << "file:///tmp" << "file" << absent << absent << ""
                                    << absent << -1 << "/tmp" << absent << absent;
        QTest::newRow("no authority") << "mailto:a@b.c?subject=x" << "mailto" << absent << absent
                                      << absent << absent << -1 << "a@b.c" << "subject=x"
                                      << absent;
        QTest::newRow("own open URL")
            << "corvane://open?app=a.b&url=https://x.y/?a=b#c" << "corvane" << absent << absent
            << "open" << absent << -1 << "" << "app=a.b&url=https://x.y/?a=b" << "c";
        QTest::newRow("relative") << "//h/p?q" << absent << absent << absent << "h" << absent
                                  << -1 << "/p" << "q" << absent;
        // clang-format on
    }
    void components() {
        QFETCH(QString, text);
        QFETCH(QString, scheme);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QFETCH(QString, portText);
        QFETCH(int, port);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, fragment);

        const auto url = UrlComponents::parse(text);
        QVERIFY(url);
        QCOMPARE(url->scheme(), optional(scheme));
        QCOMPARE(url->hasScheme(), !scheme.isNull());
        QCOMPARE(url->user(), optional(user));
        QCOMPARE(url->password(), optional(password));
        QCOMPARE(url->host(), optional(host));
        QCOMPARE(url->hasAuthority(), !host.isNull());
        QCOMPARE(url->portText(), optional(portText));
        QCOMPARE(url->port(), port < 0 ? std::nullopt : std::optional<int>(port));
        QCOMPARE(url->path(), path);
        QCOMPARE(url->query(), optional(query));
        QCOMPARE(url->fragment(), optional(fragment));
    }

    void decodedPath() {
        QCOMPARE(UrlComponents::parse("https://x.y/a%20b/%C3%A9+c")->decodedPath(),
                 QString::fromUtf8("/a b/é+c"));
        // Bytes that are no UTF-8 leave the written path.
        QCOMPARE(UrlComponents::parse("https://x.y/%FF")->decodedPath(), "/%FF");
    }

    void queryItems_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasItems");
        QTest::addColumn<QList<UrlQueryItem>>("encoded");
        QTest::addColumn<QList<UrlQueryItem>>("decoded");

        QTest::newRow("no query") << "https://x.y/" << false << QList<UrlQueryItem>()
                                  << QList<UrlQueryItem>();
        QTest::newRow("empty query") << "https://x.y/?" << true << QList<UrlQueryItem>()
                                     << QList<UrlQueryItem>();
        QTest::newRow("values, no value, empty value, empty piece")
            << "https://x.y/?a=1&b&c=&&d=x=y" << true
            << items({{"a", "1"}, {"b", absent}, {"c", ""}, {"", absent}, {"d", "x=y"}})
            << items({{"a", "1"}, {"b", absent}, {"c", ""}, {"", absent}, {"d", "x=y"}});
        QTest::newRow("escapes decoded, plus kept")
            << "https://x.y/?n%61me=%C3%A9+%26&bad=%FF" << true
            << items({{"n%61me", "%C3%A9+%26"}, {"bad", "%FF"}})
            << items({{"name", QString::fromUtf8("é+&")}, {"bad", "%FF"}});
        QTest::newRow("unencoded target last")
            << "cv://open?app=com.x&url=https://x.y/?a=b&c=d#frag" << true
            << items({{"app", "com.x"}, {"url", "https://x.y/?a=b"}, {"c", "d"}})
            << items({{"app", "com.x"}, {"url", "https://x.y/?a=b"}, {"c", "d"}});
        // clang-format on
    }
    void queryItems() {
        QFETCH(QString, text);
        QFETCH(bool, hasItems);
        QFETCH(QList<UrlQueryItem>, encoded);
        QFETCH(QList<UrlQueryItem>, decoded);
        const auto url = UrlComponents::parse(text);
        QVERIFY(url);
        QCOMPARE(url->percentEncodedQueryItems().has_value(), hasItems);
        QCOMPARE(url->queryItems().has_value(), hasItems);
        if (hasItems) {
            QCOMPARE(*url->percentEncodedQueryItems(), encoded);
            QCOMPARE(*url->queryItems(), decoded);
        }
    }

    void queryItemValue() {
        const auto url =
            UrlComponents::parse("cv://open?app=com.x&flag&url=https%3A%2F%2Fa.b%2F&app=other");
        QVERIFY(url);
        QCOMPARE(url->queryItemValue("app"), std::optional<QString>("com.x")); // first wins
        QCOMPARE(url->queryItemValue("url"), std::optional<QString>("https://a.b/"));
        QCOMPARE(url->queryItemValue("flag"), std::nullopt); // no value
        QCOMPARE(url->queryItemValue("APP"), std::nullopt);  // case-sensitive
        QCOMPARE(UrlComponents::parse("cv://open")->queryItemValue("app"), std::nullopt);
    }

    void settingQueryItemsRebuildsTheQuery() {
        auto url = UrlComponents::parse("HTTPS://X.y/p?a=%41&b=2&c#Frag");
        QVERIFY(url);
        QVERIFY(url->setPercentEncodedQueryItems(items({{"c", absent}, {"a", "%41"}})));
        QCOMPARE(url->absoluteString(), "HTTPS://X.y/p?c&a=%41#Frag");

        // An empty list and none both take the "?" away and keep the fragment.
        auto emptied = *url;
        QVERIFY(emptied.setPercentEncodedQueryItems(QList<UrlQueryItem>()));
        QCOMPARE(emptied.absoluteString(), "HTTPS://X.y/p#Frag");
        QCOMPARE(emptied.query(), std::nullopt);
        QVERIFY(url->setPercentEncodedQueryItems(std::nullopt));
        QCOMPARE(url->absoluteString(), "HTTPS://X.y/p#Frag");

        // Setting items on a URL without a query adds one.
        QVERIFY(url->setPercentEncodedQueryItems(items({{"q", "a/b?c"}})));
        QCOMPARE(url->absoluteString(), "HTTPS://X.y/p?q=a/b?c#Frag");
    }

    void settingItemsThatWouldNotReadBackIsRefused_data() {
        // clang-format off
        QTest::addColumn<QList<UrlQueryItem>>("newItems");
        QTest::newRow("= in name") << items({{"a=b", "1"}});
        QTest::newRow("& in value") << items({{"a", "1&2"}});
        QTest::newRow("# in value") << items({{"a", "1#2"}});
        QTest::newRow("space") << items({{"a", "1 2"}});
        QTest::newRow("stray %") << items({{"a", "%4"}});
        QTest::newRow("non-ASCII") << items({{"a", QString::fromUtf8("é")}});
        // clang-format on
    }
    void settingItemsThatWouldNotReadBackIsRefused() {
        QFETCH(QList<UrlQueryItem>, newItems);
        auto url = UrlComponents::parse("https://x.y/?keep=1");
        QVERIFY(url);
        QVERIFY(!url->setPercentEncodedQueryItems(newItems));
        QCOMPARE(url->absoluteString(), "https://x.y/?keep=1");
    }

    void percentDecoded_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded"); // null: none
        QTest::newRow("plain") << "abc" << "abc";
        QTest::newRow("escapes, either case") << "%2f%2F%20" << "// ";
        QTest::newRow("stray percent stays") << "100%+%4" << "100%+%4";
        QTest::newRow("multi-byte") << "%E6%97%A5" << QString::fromUtf8("日");
        QTest::newRow("byte-order mark kept") << "%EF%BB%BFa" << QString(QChar(0xFEFF)) + u'a';
        QTest::newRow("invalid UTF-8") << "%C3" << absent;
        // clang-format on
    }
    void percentDecoded() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(UrlComponents::percentDecoded(text), optional(decoded));
    }
};

QTEST_GUILESS_MAIN(UrlComponentsTest)
#include "tst_url_components.moc"

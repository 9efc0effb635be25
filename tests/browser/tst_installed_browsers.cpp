/*
 * Tests how BrowserCatalogue turns the applications registered as web handlers into an ordered
 * list of installed browsers and their display names. Each test sets the fake handler list on a
 * TestEnvironment and calls installedBrowsers. That call keeps only applications whose identifier
 * names a known browser and sorts them by display name in InstalledBrowsers' plain order. It also
 * records the name from each browser's first location. Discovery is lazy and runs once per
 * catalogue: displayName never triggers it and answers with the raw identifier until discovery has
 * run.
 */
#include "browser/BrowserCatalogue.h"
#include "browser/BrowserFiles.h"
#include "browser/InstalledBrowsers.h"
#include "model/Browser.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>
#include <memory>

using namespace corvane;
using corvane::platform::WebHandlerApplication;
using corvane::platform::testing::TestEnvironment;

// Registration so expected browser lists can be a QTest data column.
Q_DECLARE_METATYPE(QList<corvane::Browser>)

namespace {

// Builds a handler entry; without a location argument, the entry's location is built from its
// name.
WebHandlerApplication app(const QString& name, std::optional<QString> identifier,
                          const QString& location = {}) {
    return {location.isEmpty() ? QStringLiteral("/apps/") + name : location, std::move(identifier),
            name};
}

// Overload taking a Browser: its raw identifier becomes the application identifier that discovery
// reads.
WebHandlerApplication app(const QString& name, Browser browser, const QString& location = {}) {
    return app(name, rawValue(browser), location);
}

// Raw identifier of a browser, which displayName falls back to.
QString id(Browser browser) {
    return rawValue(browser);
}

} // namespace

class InstalledBrowsersTest : public QObject {
    Q_OBJECT

    /// A fresh catalogue per test, as at launch.
    std::unique_ptr<BrowserCatalogue> catalogue;

private slots:
    void init() { catalogue = std::make_unique<BrowserCatalogue>(); }
    void cleanup() { catalogue.reset(); }

    void discoveryKeepsKnownBrowsers_data() {
        QTest::addColumn<QList<WebHandlerApplication>>("applications");
        QTest::addColumn<QList<Browser>>("expected");

        QTest::newRow("nothing registered") << QList<WebHandlerApplication>{} << QList<Browser>{};
        QTest::newRow("firefox alone is skipped")
            << QList{app("Firefox", Browser::FireFox)} << QList<Browser>{};
        QTest::newRow("floorp and zen are not")
            << QList{app("Firefox", Browser::FireFox), app("Floorp", Browser::Floorp),
                     app("Zen", Browser::ZenBrowser)}
            << QList{Browser::Floorp, Browser::ZenBrowser};
        // As the row names say, entries with no identifier, with unknown identifiers or with a
        // lower-cased known identifier are all dropped; only the one known browser remains.
        QTest::newRow("link routers and unknown applications")
            << QList{app("iTerm", QStringLiteral("com.googlecode.iterm2")),
                     app("Choosy", QStringLiteral("com.choosyosx.Choosy")),
                     app("OpenIn", QStringLiteral("app.loshadki.OpenIn")),
                     app("Browserosaurus", QStringLiteral("com.browserosaurus")),
                     app("Velja", QStringLiteral("com.sindresorhus.Velja")),
                     app("Epiphany", QStringLiteral("org.gnome.Epiphany")),
                     app("kde4-konqueror", QStringLiteral("kde4-konqueror")),
                     app("Unreadable", std::nullopt),
                     app("Chrome in lower case", QStringLiteral("com.google.chrome")),
                     app("Vivaldi", Browser::Vivaldi)}
            << QList{Browser::Vivaldi};
        // Code-point order puts every upper-case ASCII letter before any lower-case one, so
        // "Vivaldi" precedes "arc nightly".
        QTest::newRow("sorted by name, upper case before lower case")
            << QList{app("brave", Browser::Brave), app("Vivaldi", Browser::Vivaldi),
                     app("Arc", Browser::Arc), app("arc nightly", Browser::BraveNightly)}
            << QList{Browser::Arc, Browser::Vivaldi, Browser::BraveNightly, Browser::Brave};
        // "É" composed (U+00C9) sorts after "F"; a decomposed "E\u0301" must be
        // composed before comparing, or it would sort before "F".
        QTest::newRow("compared after canonical composition")
            << QList{app(QStringLiteral("E\u0301dge"), Browser::Edge),
                     app("Firefox Floorp", Browser::Floorp), app("Edge Dev", Browser::EdgeDev)}
            << QList{Browser::EdgeDev, Browser::Floorp, Browser::Edge};
        // By scalars U+FF21 precedes U+1F310; by UTF-16 units (D83C) it would not.
        QTest::newRow("compared by scalars, not UTF-16 units")
            << QList{app(QStringLiteral("\U0001F310 Globe"), Browser::Opera),
                     app(QStringLiteral("\uFF21 Wide"), Browser::Sidekick)}
            << QList{Browser::Sidekick, Browser::Opera};
        // Equal names tie, so the sort must be stable to keep the order in which the entries were
        // found.
        QTest::newRow("equal names keep the order found")
            << QList{app("Same", Browser::EdgeBeta), app("Same", Browser::EdgeDev)}
            << QList{Browser::EdgeBeta, Browser::EdgeDev};
    }
    void discoveryKeepsKnownBrowsers() {
        QFETCH(QList<WebHandlerApplication>, applications);
        QFETCH(QList<Browser>, expected);
        // The environment must exist before the first installedBrowsers call, because only that
        // call reads the handler list.
        TestEnvironment env;
        env.webHandlers->applications = applications;
        QCOMPARE(catalogue->installedBrowsers(), expected);
    }

    void displayNamesLoseTheAppExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Safari.app") << QStringLiteral("Safari.app") << QStringLiteral("Safari");
        QTest::newRow("no extension")
            << QStringLiteral("Google Chrome") << QStringLiteral("Google Chrome");
        // Only one trailing ".app" is removed, and only in that exact case; one inside the name
        // stays.
        QTest::newRow("only one extension")
            << QStringLiteral("Orion.app.app") << QStringLiteral("Orion.app");
        QTest::newRow("other case kept") << QStringLiteral("Arc.APP") << QStringLiteral("Arc.APP");
        QTest::newRow("inside the name")
            << QStringLiteral("My.app Browser") << QStringLiteral("My.app Browser");
        // A name that is only the extension becomes empty; QString() compares equal to an empty
        // string.
        QTest::newRow("only the extension") << QStringLiteral(".app") << QString();
    }
    void displayNamesLoseTheAppExtension() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        TestEnvironment env;
        env.webHandlers->applications = {app(name, Browser::Safari)};
        QCOMPARE(catalogue->installedBrowsers(), QList{Browser::Safari});
        QCOMPARE(catalogue->displayName(Browser::Safari), shown);
    }

    // Chrome is registered twice. The second entry is ignored, so Chrome appears once, named after
    // its first location, and "Brave" sorts before "Google Chrome".
    void firstLocationOfABrowserWinsWithItsName() {
        TestEnvironment env;
        env.webHandlers->applications = {
            app("Google Chrome", Browser::Chrome, QStringLiteral("/usr/share/a.desktop")),
            app("Brave", Browser::Brave),
            app("Chrome (second copy)", Browser::Chrome, QStringLiteral("/opt/b.desktop")),
        };
        QCOMPARE(catalogue->installedBrowsers(), (QList{Browser::Brave, Browser::Chrome}));
        QCOMPARE(catalogue->displayName(Browser::Chrome), QStringLiteral("Google Chrome"));
    }

    void displayNameIsTheIdentifierUntilDiscovered() {
        TestEnvironment env;
        env.webHandlers->applications = {app("Opera.app", Browser::Opera)};
        QCOMPARE(catalogue->displayName(Browser::Opera),
                 id(Browser::Opera)); // discovery not run yet
        // displayName alone read no handlers: queryCount stays 0 until installedBrowsers runs.
        QCOMPARE(env.webHandlers->queryCount(), 0);
        catalogue->installedBrowsers();
        QCOMPARE(catalogue->displayName(Browser::Opera), QStringLiteral("Opera"));
        QCOMPARE(catalogue->displayName(Browser::Arc), id(Browser::Arc)); // not installed
        // Firefox is skipped, so it keeps its identifier even when installed.
        env.webHandlers->applications = {app("Firefox", Browser::FireFox)};
        // A new catalogue is needed because the old one would not discover again.
        catalogue = std::make_unique<BrowserCatalogue>();
        QCOMPARE(catalogue->installedBrowsers(), QList<Browser>{});
        QCOMPARE(catalogue->displayName(Browser::FireFox), id(Browser::FireFox));
        QCOMPARE(catalogue->displayName(Browser::Opera),
                 id(Browser::Opera)); // a new catalogue knows nothing yet
    }

    // Arc, added after discovery, is not seen; queryCount 1 shows the handler list was read only
    // on the first call.
    void discoveryRunsOncePerProcess() {
        TestEnvironment env;
        env.webHandlers->applications = {app("Vivaldi", Browser::Vivaldi)};
        QCOMPARE(catalogue->installedBrowsers(), QList{Browser::Vivaldi});
        env.webHandlers->applications.append(app("Arc", Browser::Arc));
        QCOMPARE(catalogue->installedBrowsers(),
                 QList{Browser::Vivaldi}); // installed later: not noticed
        QCOMPARE(catalogue->displayName(Browser::Arc), id(Browser::Arc));
        QCOMPARE(env.webHandlers->queryCount(), 1);
    }

    // Plain order is by code point, so "Z" precedes "a" and a proper prefix precedes its
    // extensions. Composed and decomposed forms of one letter are equal, so neither precedes the
    // other.
    void plainOrderComparison() {
        QVERIFY(InstalledBrowsers::precedesInPlainOrder(QStringLiteral("Z"), QStringLiteral("a")));
        QVERIFY(!InstalledBrowsers::precedesInPlainOrder(QStringLiteral("a"), QStringLiteral("Z")));
        QVERIFY(InstalledBrowsers::precedesInPlainOrder(QStringLiteral("Arc"),
                                                        QStringLiteral("Arc Beta")));
        // Canonically equal texts are equal.
        QVERIFY(!InstalledBrowsers::precedesInPlainOrder(QStringLiteral("E\u0301"),
                                                         QStringLiteral("\u00C9")));
        QVERIFY(!InstalledBrowsers::precedesInPlainOrder(QStringLiteral("\u00C9"),
                                                         QStringLiteral("E\u0301")));
    }
};

QTEST_GUILESS_MAIN(InstalledBrowsersTest)
#include "tst_installed_browsers.moc"

/*
 * Tests the browser catalogue: identifier round trips and exact matching, family membership,
 * profile folders on the macOS and Linux layouts, and bookmark file lookup per family. It also
 * covers how a Firefox-family places database is chosen from ini files, kept once found, and
 * shared across threads. init gives each test function and data row a fresh BrowserCatalogue, so a
 * places location stored by one test never reaches the next. Most tests build a TestEnvironment
 * for a layout table and expect every result below env.home(). Firefox cases use
 * firstListedProfileWithPlaces to copy the directory listing order independently, so they can name
 * a profile that a plain "take the first" lookup would miss.
 */
#include "browser/BrowserCatalogue.h"
#include "browser/BrowserFiles.h"
#include "fixtures/TestHelpers.h"
#include "model/Browser.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace corvane;
using corvane::platform::BrowserProfileLayout;
using corvane::platform::testing::TestEnvironment;

// Registers these types with the meta-type system so QTest::addColumn and QFETCH can carry them in
// data rows.
Q_DECLARE_METATYPE(corvane::Browser)
Q_DECLARE_METATYPE(std::optional<corvane::Browser>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(corvane::platform::BrowserProfileLayout::Table)

namespace {

// Creates an empty file at path. On failure, QVERIFY records it and returns from this helper only,
// so the calling test keeps running.
void touch(const QString& path) {
    // QFile cannot create missing parent folders, so the whole parent chain is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

/// The first entry of `folder` that holds "places.sqlite", in the order the
/// standard library's directory iterator (plain readdir) lists the folder.
QString firstListedProfileWithPlaces(const QString& folder) {
    // Appending "places.sqlite" to a plain file such as profiles.ini gives a path below a
    // non-directory, which never exists, so only subfolders can qualify. Dot-named entries are
    // listed too.
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString())) {
        const auto candidate = entry.path() / "places.sqlite";
        if (std::filesystem::exists(candidate))
            return QString::fromStdString(candidate.string());
    }
    // An empty string means no entry qualified; callers test it with isEmpty.
    return {};
}

/// `relative` below the test home, or none.
std::optional<QString> underHome(const TestEnvironment& env,
                                 const std::optional<QString>& relative) {
    // A row without a folder stays none, so the test expects nullopt for it.
    if (!relative)
        return std::nullopt;
    // For example, "Library/Safari" becomes "<home>/Library/Safari".
    return env.home() + QLatin1Char('/') + *relative;
}

} // namespace

class BrowserCatalogueTest : public QObject {
    Q_OBJECT

    /// A fresh catalogue per test, as at launch.
    std::unique_ptr<BrowserCatalogue> catalogue;

private slots:
    // Qt Test runs init before every test function and every data row, and cleanup after each, so
    // stored places locations start empty each time.
    void init() { catalogue = std::make_unique<BrowserCatalogue>(); }
    void cleanup() { catalogue.reset(); }

    // Checks that each browser's enum value equals its index in allBrowsers, and that rawValue and
    // fromRawValue convert back and forth without loss.
    void rawValuesRoundTripInDeclarationOrder() {
        const auto& all = allBrowsers();
        QSet<QString> identifiers;
        for (size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(static_cast<size_t>(all[i]), i);
            QCOMPARE(fromRawValue<Browser>(rawValue(all[i])), std::optional(all[i]));
            identifiers.insert(rawValue(all[i]));
        }
        // The set drops duplicates, so 21 entries (the same as the 21 profile rows below) proves
        // that no two browsers share an identifier.
        QCOMPARE(identifiers.size(), 21);
        // A Browser hashes like its identifier string under the same seed. Here Safari and
        // "com.apple.Safari" are both hashed with seed 7.
        QCOMPARE(qHash(Browser::Safari, 7), qHash(QStringLiteral("com.apple.Safari"), 7));
    }

    // Matching is exact: case, surrounding whitespace and the full length must all agree.
    // "com.google.Chrome.canar" therefore matches neither Chrome nor ChromeCanary, and Linux
    // desktop ids such as "google-chrome" match nothing.
    void identifierMatchesExactly_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<std::optional<Browser>>("expected");
        auto row = [](const char* name, const QString& id, std::optional<Browser> b) {
            QTest::newRow(name) << id << b;
        };
        row("chrome", QStringLiteral("com.google.Chrome"), Browser::Chrome);
        row("chrome lower case", QStringLiteral("com.google.chrome"), std::nullopt);
        row("leading space", QStringLiteral(" com.google.Chrome"), std::nullopt);
        row("trailing newline", QStringLiteral("com.google.Chrome\n"), std::nullopt);
        row("prefix of canary", QStringLiteral("com.google.Chrome.canar"), std::nullopt);
        row("canary", QStringLiteral("com.google.Chrome.canary"), Browser::ChromeCanary);
        row("netnewswire", QStringLiteral("com.ranchero.NetNewsWire-Evergreen"),
            Browser::NetNewsWire);
        row("zen", QStringLiteral("app.zen-browser.zen"), Browser::ZenBrowser);
        row("empty", QString(), std::nullopt);
        row("linux desktop id", QStringLiteral("google-chrome"), std::nullopt);
    }
    void identifierMatchesExactly() {
        QFETCH(QString, identifier);
        QFETCH(std::optional<Browser>, expected);
        QCOMPARE(fromRawValue<Browser>(identifier), expected);
    }

    // Safari-like has 2 members and the Firefox family 3. NetNewsWire belongs to no family, so 21
    // - 2 - 3 - 1 = 15 browsers remain Chromium-like, as counted below.
    void familiesAreTheFixedMemberSets() {
        const QSet<Browser> safariLike{Browser::Safari, Browser::Orion};
        const QSet<Browser> firefox{Browser::FireFox, Browser::Floorp, Browser::ZenBrowser};
        int chromiumLike = 0;
        for (Browser browser : allBrowsers()) {
            const auto family = browserFamily(browser);
            QCOMPARE(isSafariLike(browser), safariLike.contains(browser));
            QCOMPARE(isFirefoxFamily(browser), firefox.contains(browser));
            // Chromium-like is defined as the complement of the other two sets, with NetNewsWire
            // also left out.
            QCOMPARE(isChromiumLike(browser), !safariLike.contains(browser) &&
                                                  !firefox.contains(browser) &&
                                                  browser != Browser::NetNewsWire);
            // browserFamily must agree with each predicate, one browser at a time.
            QCOMPARE(family == BrowserFamily::SafariLike, isSafariLike(browser));
            QCOMPARE(family == BrowserFamily::FirefoxFamily, isFirefoxFamily(browser));
            QCOMPARE(family == BrowserFamily::ChromiumLike, isChromiumLike(browser));
            chromiumLike += isChromiumLike(browser) ? 1 : 0;
        }
        QCOMPARE(chromiumLike, 15);
        // All three predicates are false for NetNewsWire, so browserFamily has no value to give
        // and returns nullopt.
        QCOMPARE(browserFamily(Browser::NetNewsWire), std::nullopt);
        // Arc and Opera are checked by name because their profile layouts differ from the usual
        // Chromium Default folder.
        QVERIFY(isChromiumLike(Browser::Arc));
        QVERIFY(isChromiumLike(Browser::Opera));
    }

    // Each browser yields one row per layout, named like "macOS com.google.Chrome". A nullptr
    // means the browser has no profile folder on that system, for example Safari on Linux, or
    // NetNewsWire on both.
    void profileFoldersOfBothLayouts_data() {
        QTest::addColumn<BrowserProfileLayout::Table>("table");
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<std::optional<QString>>("relative");
        const auto mac = BrowserProfileLayout::Table::MacOS;
        const auto lin = BrowserProfileLayout::Table::Linux;
        struct Row {
            Browser browser;
            const char* onMacOS;
            const char* onLinux;
        };
        const Row rows[] = {
            {Browser::Chrome, "Library/Application Support/Google/Chrome/Default",
             ".config/google-chrome/Default"},
            {Browser::ChromeChromium, "Library/Application Support/Chromium/Default",
             ".config/chromium/Default"},
            {Browser::ChromeCanary, "Library/Application Support/Google/Chrome Canary/Default",
             nullptr},
            {Browser::Edge, "Library/Application Support/Microsoft Edge/Default",
             ".config/microsoft-edge/Default"},
            {Browser::EdgeDev, "Library/Application Support/Microsoft Edge Dev/Default",
             ".config/microsoft-edge-dev/Default"},
            {Browser::EdgeBeta, "Library/Application Support/Microsoft Edge Beta/Default",
             ".config/microsoft-edge-beta/Default"},
            {Browser::EdgeCanary, "Library/Application Support/Microsoft Edge Canary/Default",
             nullptr},
            {Browser::Safari, "Library/Safari", nullptr},
            {Browser::Brave, "Library/Application Support/BraveSoftware/Brave-Browser/Default",
             ".config/BraveSoftware/Brave-Browser/Default"},
            {Browser::BraveBeta,
             "Library/Application Support/BraveSoftware/Brave-Browser-Beta/Default",
             ".config/BraveSoftware/Brave-Browser-Beta/Default"},
            {Browser::BraveNightly,
             "Library/Application Support/BraveSoftware/Brave-Browser-Nightly/Default",
             ".config/BraveSoftware/Brave-Browser-Nightly/Default"},
            {Browser::Vivaldi, "Library/Application Support/Vivaldi/Default",
             ".config/vivaldi/Default"},
            {Browser::Opera, "Library/Application Support/com.operasoftware.Opera",
             ".config/opera"},
            {Browser::Arc, "Library/Application Support/Arc/User Data/Default", nullptr},
            {Browser::Wavebox, "Library/Application Support/WaveboxApp/Default", nullptr},
            {Browser::Sidekick, "Library/Application Support/Sidekick/Default", nullptr},
            {Browser::FireFox, "Library/Application Support/Firefox/Profiles", ".mozilla/firefox"},
            {Browser::Floorp, "Library/Application Support/Floorp/Profiles", ".floorp"},
            {Browser::NetNewsWire, nullptr, nullptr},
            {Browser::Orion, "Library/Application Support/Orion/Defaults", nullptr},
            {Browser::ZenBrowser, "Library/Application Support/zen/Profiles", ".zen"},
        };
        // Fails as soon as a browser exists without a row here, since rows must cover all of
        // allBrowsers.
        QCOMPARE(std::size(rows), allBrowsers().size());
        // Turns nullptr into nullopt so absent folders compare as an empty optional.
        auto text = [](const char* path) {
            return path ? std::optional(QString::fromLatin1(path)) : std::nullopt;
        };
        for (const Row& row : rows) {
            const QByteArray name = rawValue(row.browser).toLatin1();
            QTest::newRow(("macOS " + name).constData()) << mac << row.browser << text(row.onMacOS);
            QTest::newRow(("linux " + name).constData()) << lin << row.browser << text(row.onLinux);
        }
    }
    void profileFoldersOfBothLayouts() {
        QFETCH(BrowserProfileLayout::Table, table);
        QFETCH(Browser, browser);
        QFETCH(std::optional<QString>, relative);
        // The expected value is built under this environment's home, so profileDirectory must
        // resolve against the same home.
        TestEnvironment env(table);
        const std::optional<QString> expected = underHome(env, relative);
        QCOMPARE(profileDirectory(browser), expected);
        // profileDirectory only computes a path. This check confirms that no macOS Library folder
        // was created under the test home by the lookup.
        QVERIFY(!QFileInfo::exists(env.home() + QStringLiteral("/Library"))); // nothing made
    }

    // Safari-like browsers keep a plist in the profile folder: Bookmarks.plist for Safari,
    // favourites.plist for Orion. Chromium-like browsers keep a Bookmarks file there, and for
    // Opera that folder has no Default part. Browsers with no profile folder on the layout, and
    // NetNewsWire, give none.
    void bookmarkFilesPerFamily_data() {
        QTest::addColumn<BrowserProfileLayout::Table>("table");
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<std::optional<QString>>("relative");
        const auto mac = BrowserProfileLayout::Table::MacOS;
        const auto lin = BrowserProfileLayout::Table::Linux;
        auto path = [](const char* p) { return std::optional(QString::fromLatin1(p)); };
        QTest::newRow("safari") << mac << Browser::Safari << path("Library/Safari/Bookmarks.plist");
        QTest::newRow("orion")
            << mac << Browser::Orion
            << path("Library/Application Support/Orion/Defaults/favourites.plist");
        QTest::newRow("chrome macOS")
            << mac << Browser::Chrome
            << path("Library/Application Support/Google/Chrome/Default/Bookmarks");
        QTest::newRow("opera macOS")
            << mac << Browser::Opera
            << path("Library/Application Support/com.operasoftware.Opera/Bookmarks");
        QTest::newRow("netnewswire macOS")
            << mac << Browser::NetNewsWire << std::optional<QString>();
        QTest::newRow("chrome linux")
            << lin << Browser::Chrome << path(".config/google-chrome/Default/Bookmarks");
        QTest::newRow("opera linux") << lin << Browser::Opera << path(".config/opera/Bookmarks");
        QTest::newRow("safari linux") << lin << Browser::Safari << std::optional<QString>();
        QTest::newRow("arc linux") << lin << Browser::Arc << std::optional<QString>();
        QTest::newRow("netnewswire linux")
            << lin << Browser::NetNewsWire << std::optional<QString>();
        // Firefox family without any profile holding "places.sqlite".
        QTest::newRow("firefox, no profile") << lin << Browser::FireFox << std::optional<QString>();
    }
    void bookmarkFilesPerFamily() {
        QFETCH(BrowserProfileLayout::Table, table);
        QFETCH(Browser, browser);
        QFETCH(std::optional<QString>, relative);
        TestEnvironment env(table);
        const std::optional<QString> expected = underHome(env, relative);
        // Uses the per-test catalogue because Firefox-family lookups may store the places location
        // they find.
        QCOMPARE(bookmarksFileURL(*catalogue, browser), expected);
    }

    // Rows cover a profile name with spaces and parentheses, and a dot-named profile, which must
    // still be found.
    void firefoxFamilyBookmarksAreThePlacesOfAProfile_data() {
        QTest::addColumn<BrowserProfileLayout::Table>("table");
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QString>("places");
        const auto mac = BrowserProfileLayout::Table::MacOS;
        const auto lin = BrowserProfileLayout::Table::Linux;
        QTest::newRow("firefox linux")
            << lin << Browser::FireFox
            << QStringLiteral(".mozilla/firefox/ab12.default-release/places.sqlite");
        QTest::newRow("floorp linux")
            << lin << Browser::Floorp << QStringLiteral(".floorp/x.default/places.sqlite");
        QTest::newRow("zen macOS")
            << mac << Browser::ZenBrowser
            << QStringLiteral(
                   "Library/Application Support/zen/Profiles/p.Default (release)/places.sqlite");
        QTest::newRow("hidden profile")
            << lin << Browser::FireFox << QStringLiteral(".mozilla/firefox/.hidden/places.sqlite");
    }
    void firefoxFamilyBookmarksAreThePlacesOfAProfile() {
        QFETCH(BrowserProfileLayout::Table, table);
        QFETCH(Browser, browser);
        QFETCH(QString, places);
        TestEnvironment env(table);
        const QString file = env.home() + QLatin1Char('/') + places;
        // The profile folder and its places.sqlite are created together.
        touch(file);
        // Plain files beside the profiles never qualify.
        touch(QFileInfo(file).path() + QStringLiteral("/../profiles.ini"));
        // QFileInfo(file).path() is the profile folder, so "/.." puts profiles.ini in the profiles
        // folder, beside the profile subfolders.
        QCOMPARE(bookmarksFileURL(*catalogue, browser), std::optional(file));
    }

    // Expected strings use "~" and "$CONFIG" as placeholders, filled in by the test. Chromium-like
    // browsers default to the config folder, while Firefox stays below the home. A Snap home beats
    // both a native folder and a Flatpak one.
    void linuxPackageHomesAndTheConfigFolder_data() {
        QTest::addColumn<QString>("bundleIdentifier");
        QTest::addColumn<QStringList>("folders"); // made below the home folder
        QTest::addColumn<QString>("expected");    // "~/" is the home, "$CONFIG/" the config folder
        const QString chrome = QStringLiteral("com.google.Chrome");
        const QString chromium = QStringLiteral("org.chromium.Chromium");
        const QString firefox = QStringLiteral("org.mozilla.firefox");
        QTest::newRow("Chrome in the config folder")
            << chrome << QStringList() << QStringLiteral("$CONFIG/google-chrome/Default");
        QTest::newRow("Opera in the config folder")
            << QStringLiteral("com.operasoftware.Opera") << QStringList()
            << QStringLiteral("$CONFIG/opera");
        QTest::newRow("Firefox ignores the config folder")
            << firefox << QStringList() << QStringLiteral("~/.mozilla/firefox");
        QTest::newRow("Firefox from Snap over a leftover native folder")
            << firefox << QStringList{".mozilla/firefox", "snap/firefox/common/.mozilla/firefox"}
            << QStringLiteral("~/snap/firefox/common/.mozilla/firefox");
        QTest::newRow("Firefox from Flatpak")
            << firefox << QStringList{".var/app/org.mozilla.firefox/.mozilla/firefox"}
            << QStringLiteral("~/.var/app/org.mozilla.firefox/.mozilla/firefox");
        QTest::newRow("Chromium: Snap before Flatpak")
            << chromium
            << QStringList{".var/app/org.chromium.Chromium/config/chromium/Default",
                           "snap/chromium/common/chromium/Default"}
            << QStringLiteral("~/snap/chromium/common/chromium/Default");
        QTest::newRow("Chrome from Flatpak")
            << chrome << QStringList{".var/app/com.google.Chrome/config/google-chrome/Default"}
            << QStringLiteral("~/.var/app/com.google.Chrome/config/google-chrome/Default");
        // A trailing "=" makes the test create a file instead of a folder, so a package path that
        // exists but is no folder must be passed over.
        QTest::newRow("a package file that is no folder")
            << chrome << QStringList{".var/app/com.google.Chrome/config/google-chrome/Default="}
            << QStringLiteral("$CONFIG/google-chrome/Default");
    }
    void linuxPackageHomesAndTheConfigFolder() {
        QFETCH(QString, bundleIdentifier);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        // The temporary root is removed when the test ends. Home and config sit on separate
        // branches, so a config result can never pass as a home-relative one.
        QTemporaryDir root;
        const QString home = root.path() + QStringLiteral("/home");
        const QString config = root.path() + QStringLiteral("/elsewhere/config");
        for (const QString& folder : folders) {
            // Strips the "=" marker and creates a plain file at that path.
            if (folder.endsWith(QLatin1Char('=')))
                touch(home + QLatin1Char('/') + folder.chopped(1));
            else
                QVERIFY(QDir().mkpath(home + QLatin1Char('/') + folder));
        }
        // The layout is built directly with explicit home and config folders instead of through a
        // TestEnvironment.
        const BrowserProfileLayout layout(BrowserProfileLayout::Table::Linux, home, config);
        QString path = expected;
        // For example, "~/snap/chromium/common/chromium/Default" becomes
        // "<root>/home/snap/chromium/common/chromium/Default".
        path.replace(QStringLiteral("~"), home).replace(QStringLiteral("$CONFIG"), config);
        QCOMPARE(layout.profileDirectory(bundleIdentifier), std::optional(path));
    }

    // The named profile must win in each case. installs.ini wins over a profiles.ini Default=1
    // that points at the first-listed profile. An Install section inside profiles.ini also wins.
    // Default=1 counts even in a later section. An IsRelative=0 path is taken as absolute. An
    // installs.ini naming a missing profile falls back to the profiles.ini default.
    void linuxFirefoxUsesTheProfileItsIniFilesName_data() {
        // %1 is the named profile, %2 the profile the folder lists first.
        QTest::addColumn<QString>("installsIni");
        QTest::addColumn<QString>("profilesIni");
        QTest::newRow("installs.ini") << "[4F96D1932A9F858E]\nDefault=%1\nLocked=1\n"
                                      << "[Profile0]\nName=old\nIsRelative=1\nPath=%2\n";
        QTest::newRow("installs.ini over profiles.ini Default=1")
            << "[4F96D1932A9F858E]\nDefault=%1\nLocked=1\n"
            << "[Profile0]\nName=old\nIsRelative=1\nPath=%2\nDefault=1\n";
        QTest::newRow("Install section of profiles.ini")
            << QString()
            << "[Profile0]\nName=old\nIsRelative=1\nPath=%2\nDefault=1\n\n"
               "[Install4F96D1932A9F858E]\nDefault=%1\nLocked=1\n";
        QTest::newRow("profiles.ini Default=1")
            << QString()
            << "[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=old\nIsRelative=1\n"
               "Path=%2\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=%1\n"
               "Default=1\n";
        QTest::newRow("an absolute path")
            << QString() << "[Profile0]\nName=mine\nIsRelative=0\nPath=$FOLDER/%1\nDefault=1\n";
        QTest::newRow("installs.ini names a gone profile")
            << "[4F96D1932A9F858E]\nDefault=gone.default\n"
            << "[Profile0]\nName=mine\nIsRelative=1\nPath=%1\nDefault=1\n";
    }
    void linuxFirefoxUsesTheProfileItsIniFilesName() {
        QFETCH(QString, installsIni);
        QFETCH(QString, profilesIni);
        TestEnvironment env(BrowserProfileLayout::Table::Linux);
        const QString folder = env.home() + QStringLiteral("/.mozilla/firefox");
        // Six profiles, all with places.sqlite, give a directory listing whose first entry the
        // test then avoids naming.
        for (int i = 0; i < 6; ++i)
            touch(folder + QStringLiteral("/p%1.default/places.sqlite").arg(i));
        // The profile the browser uses is never the one a directory listing
        // gives first.
        const QString first = QFileInfo(firstListedProfileWithPlaces(folder)).dir().dirName();
        // named always differs from first, so a lookup that just took the first listed profile
        // would fail the comparison.
        const QString named = first == QStringLiteral("p0.default") ? QStringLiteral("p1.default")
                                                                    : QStringLiteral("p0.default");
        // Rows with an empty string get no file at all. $FOLDER is replaced first, then arg fills
        // %1 with named and %2 with first. text is a copy, so the row data is untouched.
        auto write = [&](const QString& name, QString text) {
            if (text.isEmpty())
                return;
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.replace(QStringLiteral("$FOLDER"), folder).arg(named, first).toUtf8());
        };
        write(QStringLiteral("installs.ini"), installsIni);
        write(QStringLiteral("profiles.ini"), profilesIni);
        QCOMPARE(
            bookmarksFileURL(*catalogue, Browser::FireFox),
            std::optional(folder + QLatin1Char('/') + named + QStringLiteral("/places.sqlite")));
    }

    // With the same catalogue, each rewrite of installs.ini is seen by the next call, so the
    // Default named there decides the result each time.
    void linuxFirefoxFollowsAChangeOfDefaultProfile() {
        TestEnvironment env(BrowserProfileLayout::Table::Linux);
        const QString folder = env.home() + QStringLiteral("/.mozilla/firefox");
        touch(folder + QStringLiteral("/old.default/places.sqlite"));
        touch(folder + QStringLiteral("/new.default/places.sqlite"));
        auto name = [&](const QString& profile) {
            QFile file(folder + QStringLiteral("/installs.ini"));
            // Each call replaces the whole file, so only the latest Default line is present.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[4F96D1932A9F858E]\nDefault=" + profile.toUtf8() + "\nLocked=1\n");
        };
        name(QStringLiteral("old.default"));
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::FireFox),
                 std::optional(folder + QStringLiteral("/old.default/places.sqlite")));
        name(QStringLiteral("new.default"));
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::FireFox),
                 std::optional(folder + QStringLiteral("/new.default/places.sqlite")));

        // A named profile without history yet is not replaced by another one.
        name(QStringLiteral("fresh.default"));
        // The named profile folder exists but holds no places.sqlite, so the result is none rather
        // than one of the other two profiles.
        QDir().mkpath(folder + QStringLiteral("/fresh.default"));
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::FireFox), std::nullopt);
    }

    // A FIFO as an ini file would block the catalogue, a device or a huge
    // file would fill memory: the ini file is skipped with one printed line.
    void anIniFileThatIsNoRegularFileIsSkipped_data() {
        // The rows come from the shared testing helper, one per kind of special file.
        QTest::addColumn<corvane::testing::SpecialFile>("kind");
        corvane::testing::addSpecialFileRows();
    }
    void anIniFileThatIsNoRegularFileIsSkipped() {
        QFETCH(corvane::testing::SpecialFile, kind);
        TestEnvironment env(BrowserProfileLayout::Table::Linux);
        const QString folder = env.home() + QStringLiteral("/.mozilla/firefox");
        touch(folder + QStringLiteral("/only.default/places.sqlite"));
        const QString ini = folder + QStringLiteral("/installs.ini");
        QVERIFY(corvane::testing::placeSpecialFile(ini, kind, 1024 * 1024));
        // With installs.ini skipped and no profiles.ini present, the only profile holding
        // places.sqlite is returned.
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::FireFox),
                 std::optional(folder + QStringLiteral("/only.default/places.sqlite")));
        // The skip prints exactly one line, which starts with the function name and the ini path.
        QCOMPARE(env.output->lines().size(), 1);
        QVERIFY(env.output->lines().first().startsWith("iniDefaultProfiles() " + ini));
    }

    // findPlacesDatabase keeps the directory listing order rather than sorting. The expected entry
    // is computed with the same standard iterator, and the Crash Reports folder, which has no
    // places.sqlite, must be passed over.
    void findPlacesDatabaseTakesTheFirstListedEntry() {
        TestEnvironment env;
        const QString profiles = env.home() + QStringLiteral("/Profiles");
        // Enough profiles that the file system's order rarely equals the sorted one.
        for (int i = 0; i < 16; ++i)
            touch(profiles + QStringLiteral("/%1.profile/places.sqlite").arg(QChar(u'a' + i)));
        QDir().mkpath(profiles + QStringLiteral("/Crash Reports"));
        const QString expected = firstListedProfileWithPlaces(profiles);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(findPlacesDatabase(profiles), std::optional(expected));
    }

    // None of these layouts qualify. A places.sqlite directly in the folder does not count, nor
    // does one two levels down; only a direct subfolder counts. A folder path that is a file does
    // not qualify, and neither does an empty path.
    void findPlacesDatabaseFindsNothing_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing folder") << QStringList() << QStringLiteral("Profiles");
        QTest::newRow("empty folder")
            << QStringList{QStringLiteral("Profiles/empty/")} << QStringLiteral("Profiles");
        QTest::newRow("plain files only") << QStringList{QStringLiteral("Profiles/profiles.ini"),
                                                         QStringLiteral("Profiles/places.sqlite")}
                                          << QStringLiteral("Profiles");
        QTest::newRow("deeper than one level")
            << QStringList{QStringLiteral("Profiles/a/b/places.sqlite")}
            << QStringLiteral("Profiles");
        QTest::newRow("folder is a file")
            << QStringList{QStringLiteral("Profiles")} << QStringLiteral("Profiles");
        QTest::newRow("empty path") << QStringList{QStringLiteral("x/places.sqlite")} << QString();
    }
    void findPlacesDatabaseFindsNothing() {
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        TestEnvironment env;
        for (const QString& file : files) {
            // A trailing slash marks a folder to create; anything else becomes an empty file.
            if (file.endsWith(QLatin1Char('/')))
                QDir().mkpath(env.home() + QLatin1Char('/') + file);
            else
                touch(env.home() + QLatin1Char('/') + file);
        }
        // The empty path must not fall back to the working directory.
        const QString previous = QDir::currentPath();
        // The working directory becomes the home, which holds x/places.sqlite. An empty path
        // treated as "." would then find it and fail the test.
        QDir::setCurrent(env.home());
        const QString path = folder.isEmpty() ? QString() : env.home() + QLatin1Char('/') + folder;
        const std::optional<QString> found = findPlacesDatabase(path);
        // Restored before QCOMPARE because a failing comparison returns early and would leave the
        // working directory changed for later tests.
        QDir::setCurrent(previous);
        QCOMPARE(found, std::nullopt);
    }

    // Once a places location is found, the catalogue keeps returning it, even after that profile
    // is removed and another appears.
    void placesLocationIsKeptOnceFound() {
        TestEnvironment env;
        const QString profiles = env.home() + QStringLiteral("/.mozilla/firefox");
        const QString first = profiles + QStringLiteral("/one.default/places.sqlite");
        touch(first);
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::FireFox), std::optional(first));

        // The profile disappears and another appears: the stored location stays.
        QVERIFY(QDir(profiles + QStringLiteral("/one.default")).removeRecursively());
        touch(profiles + QStringLiteral("/two.default/places.sqlite"));
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::FireFox), std::optional(first));

        // Each Firefox-family browser has its own location.
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::Floorp), std::nullopt);
    }

    // A failed search is not stored: each call searches again until places.sqlite appears in the
    // profile.
    void placesAreSearchedAgainWhileMissing() {
        TestEnvironment env;
        const QString profiles = env.home() + QStringLiteral("/.zen");
        QDir().mkpath(profiles + QStringLiteral("/fresh.default"));
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::ZenBrowser), std::nullopt);
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::ZenBrowser), std::nullopt);
        const QString places = profiles + QStringLiteral("/fresh.default/places.sqlite");
        touch(places);
        QCOMPARE(bookmarksFileURL(*catalogue, Browser::ZenBrowser), std::optional(places));
    }

    // Eight threads query one catalogue at once while eight profiles could qualify. They must all
    // get the same location, and it must equal what placesDatabase stores afterwards.
    void concurrentSearchesAgreeOnOneLocation() {
        TestEnvironment env;
        const QString profiles = env.home() + QStringLiteral("/.floorp");
        for (int i = 0; i < 8; ++i)
            touch(profiles + QStringLiteral("/p%1/places.sqlite").arg(i));
        std::vector<std::optional<QString>> results(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([this, &results, i] {
                results[i] = bookmarksFileURL(*catalogue, Browser::Floorp);
            });
        for (auto& thread : threads)
            thread.join();
        QVERIFY(results[0].has_value());
        for (const auto& result : results)
            QCOMPARE(result, results[0]);
        QCOMPARE(catalogue->placesDatabase(Browser::Floorp), results[0]);
        // Only the browser that was searched has a stored places location; Chrome has none.
        QCOMPARE(catalogue->placesDatabase(Browser::Chrome), std::nullopt);
    }
};

// Builds main with a QCoreApplication and no GUI. The moc include supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(BrowserCatalogueTest)
#include "tst_browser_catalogue.moc"

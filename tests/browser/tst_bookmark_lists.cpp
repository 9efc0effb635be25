// Bookmark lists read from files on disk under a temporary home: one reader per
// browser family, the kept lists and when they are read again, and the rule
// that picks the browser whose bookmarks the command bar lists.

#include "browser/BookmarkLists.h"
#include "browser/BrowserFiles.h"
#include "browser/SafariFolderBookmark.h"
#include "fixtures/BookmarkFileBuilders.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/DemoBookmarks.h"
#include "fixtures/FirefoxBookmarksBuilder.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "fixtures/TestHelpers.h"
#include "model/SettingsKeys.h"
#include "platform/testing/FakeFolderGrants.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <memory>

using namespace corvane;
using namespace corvane::fixtures;
using corvane::platform::BrowserProfileLayout;
using corvane::platform::testing::FakeFolderGrants;
using corvane::platform::testing::TestEnvironment;

// Registered so the visibility enum, the browser and the optional browser can serve as data
// columns in the rule table and the special-file rows.
Q_DECLARE_METATYPE(corvane::BookmarksVisibility)
Q_DECLARE_METATYPE(corvane::Browser)
Q_DECLARE_METATYPE(std::optional<corvane::Browser>)

namespace {

using B = BookmarkNode;

// Builds the expected list in written order, for QCOMPARE against an ordered result.
QList<BookmarkCommand> commands(std::initializer_list<std::pair<const char*, const char*>> rows) {
    QList<BookmarkCommand> list;
    for (const auto& [name, url] : rows)
        list.append(BookmarkCommand{QString::fromUtf8(name), QString::fromUtf8(url)});
    return list;
}

QString profile(Browser browser) {
    return profileDirectory(browser).value();
}

// A failing QVERIFY inside this void helper returns from the helper only; the failure is recorded
// and the calling test goes on.
void writeChromium(Browser browser, const QList<BookmarkNode>& bar) {
    QVERIFY(writeChromiumBookmarks(profile(browser) + QStringLiteral("/Bookmarks"),
                                   chromiumBookmarksJson(bar)));
}

// Joins name and URL with a space so lists compare without regard to order; duplicates count once.
QSet<QString> asSet(const QList<BookmarkCommand>& list) {
    QSet<QString> set;
    for (const BookmarkCommand& command : list)
        set.insert(command.name + QLatin1Char(' ') + command.url);
    return set;
}

} // namespace

// init builds a new environment and browser objects before every test and cleanup drops them
// afterwards, so each test starts from objects of its own.
class BookmarkListsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Created after env in init and reset before it in cleanup, the reverse order of creation.
    std::unique_ptr<BrowserObjects> browsers;

    /// Grants the Safari folder as the user does, through the folder dialog.
    void grantSafariFolder() {
        // The fake grant store is told to answer the next request by choosing the expected folder,
        // which must exist first. The request completes later, so QTRY_VERIFY runs the event loop
        // for up to 2000 ms until the folder counts as selected.
        const QString folder = SafariFolderBookmark::expectedFolder();
        QDir().mkpath(folder);
        env->folderGrants->nextAnswer = FakeFolderGrants::Answer::Choose;
        env->folderGrants->chosenFolder = folder;
        browsers->safariFolder.requestAccess();
        QTRY_VERIFY_WITH_TIMEOUT(browsers->safariFolder.isFolderSelected(), 2000);
    }

    // Reads the files again on every call.
    QList<BookmarkCommand> readBookmarks(Browser browser) const {
        return browsers->bookmarks.readBookmarks(browser);
    }
    // Returns the kept list; the kept-lists test shows the first call for a browser fills it by
    // reading, and later calls return it unchanged until a reload.
    QList<BookmarkCommand> cachedBookmarks(Browser browser) const {
        return browsers->bookmarks.cachedBookmarks(browser);
    }
    // Reads again according to the visibility and source settings, as traced in the kept-lists
    // test.
    void reloadBookmarks() const { browsers->bookmarks.reloadBookmarks(); }

private slots:
    void init() {
        // Each test runs under the macOS profile layout table, which decides where each profile
        // directory lies.
        env = std::make_unique<TestEnvironment>(BrowserProfileLayout::Table::MacOS);
        browsers = std::make_unique<BrowserObjects>();
    }

    void cleanup() {
        browsers.reset();
        env.reset();
    }

    // ---- Readers by family ------------------------------------------------

    void chromiumLikeBrowsersReadTheirBookmarksFile() {
        writeChromium(Browser::Vivaldi,
                      {B::folder("Docs", {B::bookmark("Qt", "https://doc.qt.io/")}),
                       B::bookmark("Debian", "https://www.debian.org/")});
        // The folder's bookmark comes first, then the top-level one, matching the depth-first
        // order of the JSON reader.
        QCOMPARE(readBookmarks(Browser::Vivaldi),
                 commands({{"Qt", "https://doc.qt.io/"}, {"Debian", "https://www.debian.org/"}}));
        QVERIFY(readBookmarks(Browser::Chrome).isEmpty()); // no file
        QVERIFY(readBookmarks(Browser::NetNewsWire).isEmpty());
    }

    // A JSON file with empty roots and a plist whose top level is an array both fail to decode;
    // the read turns each into an empty list and prints nothing, unlike the favourites reader
    // below, which prints one line.
    void damagedChromiumAndSafariFilesListNothingSilently() {
        QVERIFY(
            writeFile(profile(Browser::Chrome) + QStringLiteral("/Bookmarks"), "{\"roots\": {}}"));
        grantSafariFolder();
        QVERIFY(writeFile(profile(Browser::Safari) + QStringLiteral("/Bookmarks.plist"),
                          plistBytes(QVariantList{})));
        QVERIFY(readBookmarks(Browser::Chrome).isEmpty());
        QVERIFY(readBookmarks(Browser::Safari).isEmpty());
        QCOMPARE(env->output->lines(), QStringList());
        // The folder access begun for the failed read was ended again.
        QCOMPARE(env->folderGrants->accessBegun.size(), 1);
        QCOMPARE(env->folderGrants->accessEnded, env->folderGrants->accessBegun);
    }

    // Without a grant the read returns nothing and never begins access; after the grant the same
    // file lists its bookmark, with access begun once on the expected folder and ended again.
    void safariIsReadOnlyUnderTheFolderGrant() {
        QVERIFY(writeFile(
            profile(Browser::Safari) + QStringLiteral("/Bookmarks.plist"),
            plistBytes(safariBookmarksPlist({B::bookmark("Apple", "https://www.apple.com/")}))));
        QVERIFY(readBookmarks(Browser::Safari).isEmpty());
        QVERIFY(env->folderGrants->accessBegun.isEmpty());

        grantSafariFolder();
        QCOMPARE(readBookmarks(Browser::Safari), commands({{"Apple", "https://www.apple.com/"}}));
        QCOMPARE(env->folderGrants->accessBegun,
                 QStringList{SafariFolderBookmark::expectedFolder()});
        QCOMPARE(env->folderGrants->accessEnded, env->folderGrants->accessBegun);
    }

    // Each row pairs the file contents with the one line the read must print; a null byte array
    // means no file is written at all.
    void orionReportsAFileItCannotUse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing") << QByteArray()
                                 << QStringLiteral("The file “favourites.plist” couldn’t be opened "
                                                   "because there is no such file.");
        QTest::newRow("array") << plistBytes(QVariantList{QVariantMap()})
                               << QStringLiteral(
                                      "The data couldn’t be read because it isn’t in the "
                                      "correct format.");
    }

    void orionReportsAFileItCannotUse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        if (!bytes.isNull())
            QVERIFY(
                writeFile(profile(Browser::Orion) + QStringLiteral("/favourites.plist"), bytes));
        QVERIFY(readBookmarks(Browser::Orion).isEmpty());
        // Unlike the JSON and plist readers, this reader's failure reaches the output, as exactly
        // the line in the row.
        QCOMPARE(env->output->lines(), QStringList{line});
    }

    // A FIFO would block the read (the palette closing freezes), a device would
    // fill memory: neither is read, and each is one printed line.
    void aBookmarkStoreThatIsNoRegularFileIsRefused_data() {
        using corvane::testing::SpecialFile;
        // Three stores times two kinds of special file make six rows.
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<SpecialFile>("kind");
        const std::tuple<const char*, Browser, const char*> stores[] = {
            {"Chromium", Browser::Chrome, "Bookmarks"},
            {"Safari", Browser::Safari, "Bookmarks.plist"},
            {"Orion", Browser::Orion, "favourites.plist"},
        };
        for (const auto& [label, browser, fileName] : stores) {
            QTest::addRow("%s FIFO", label) << browser << fileName << SpecialFile::Fifo;
            QTest::addRow("%s /dev/zero", label)
                << browser << fileName << SpecialFile::EndlessDevice;
        }
    }
    void aBookmarkStoreThatIsNoRegularFileIsRefused() {
        QFETCH(Browser, browser);
        QFETCH(QString, fileName);
        QFETCH(corvane::testing::SpecialFile, kind);
        // Without the grant the plist read stops before touching the file, so the grant is needed
        // for the special file to be reached at all.
        if (browser == Browser::Safari)
            grantSafariFolder();
        const QString path = profile(browser) + u'/' + fileName;
        QVERIFY(corvane::testing::placeSpecialFile(path, kind));
        QVERIFY(readBookmarks(browser).isEmpty());
        // The read lists nothing and prints one line naming the full path, the same for every
        // store and both kinds.
        QCOMPARE(env->output->lines(),
                 QStringList{QStringLiteral("readBookmarks() %1 is not a regular file; read as no "
                                            "bookmarks")
                                 .arg(path)});
    }

    // The folder item is left out and only the two bookmark items are listed, with nothing
    // printed; sets are compared because the order is not fixed here.
    void orionListsItsBookmarkItems() {
        QVERIFY(writeFile(profile(Browser::Orion) + QStringLiteral("/favourites.plist"),
                          plistBytes(orionFavouritesPlist(
                              {{QStringLiteral("bookmark"), QStringLiteral("Kagi"),
                                QStringLiteral("https://kagi.com/")},
                               {QStringLiteral("folder"), QStringLiteral("Stuff"), QString()},
                               {QStringLiteral("bookmark"), QStringLiteral("Orion"),
                                QStringLiteral("https://browser.kagi.com/")}}))));
        QCOMPARE(asSet(readBookmarks(Browser::Orion)),
                 (QSet<QString>{QStringLiteral("Kagi https://kagi.com/"),
                                QStringLiteral("Orion https://browser.kagi.com/")}));
        QCOMPARE(env->output->lines(), QStringList());
    }

    // The places database sits in a sub-folder of the profile; it is built with one history row
    // and then gets six bookmark rows. Only the plain, menu and in-folder bookmarks are expected;
    // the one with a null title, the one whose title is a blob and the one with the final flag set
    // are left out.
    void firefoxFamilyReadsThePlacesSnapshot() {
        const QString places =
            profile(Browser::Floorp) + QStringLiteral("/x1.default/places.sqlite");
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Firefox)
                    .add(HistoryEntry{0, QStringLiteral("https://visited.example/"),
                                      QStringLiteral("Visited"), QDateTime::currentDateTimeUtc()})
                    .write(places));
        QVERIFY(addFirefoxBookmarks(
            places,
            {{QStringLiteral("Visited bookmark"), QStringLiteral("https://visited.example/")},
             {QStringLiteral("Menu bookmark"), QStringLiteral("https://menu.example/"),
              QStringLiteral("menu")},
             {QVariant(), QStringLiteral("https://untitled.example/")},
             {QByteArray("blob"), QStringLiteral("https://blob.example/")},
             {QStringLiteral("Dangling"), QStringLiteral("https://dangling.example/"),
              QStringLiteral("toolbar"), true},
             {QStringLiteral("In folder"), QStringLiteral("https://folder.example/"),
              QStringLiteral("Work")}}));
        QCOMPARE(asSet(readBookmarks(Browser::Floorp)),
                 (QSet<QString>{QStringLiteral("Visited bookmark https://visited.example/"),
                                QStringLiteral("Menu bookmark https://menu.example/"),
                                QStringLiteral("In folder https://folder.example/")}));
        // Neither read prints anything, including the one that finds no database.
        QVERIFY(readBookmarks(Browser::FireFox).isEmpty()); // no profile with places.sqlite
        QCOMPARE(env->output->lines(), QStringList());
    }

    // A history database of the other layout lacks the bookmark tables, and the read must give an
    // empty list instead of failing.
    void firefoxPlacesWithoutBookmarkTablesListNothing() {
        const QString places =
            profile(Browser::ZenBrowser) + QStringLiteral("/a.default/places.sqlite");
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Orion).write(places));
        QVERIFY(readBookmarks(Browser::ZenBrowser).isEmpty());
    }

    // ---- Kept lists -------------------------------------------------------

    void keptListsChangeOnlyWhenReloaded() {
        // Files are rewritten between the steps below, so each step shows whether a kept list was
        // read again under the current settings.
        writeChromium(Browser::Chrome, {B::bookmark("Old", "https://old.example/")});
        writeChromium(Browser::Brave, {B::bookmark("Old Brave", "https://old.example/")});
        // Nothing is kept yet, so these calls read the files and keep what they find.
        QCOMPARE(cachedBookmarks(Browser::Chrome), commands({{"Old", "https://old.example/"}}));
        QCOMPARE(cachedBookmarks(Browser::Brave),
                 commands({{"Old Brave", "https://old.example/"}}));

        writeChromium(Browser::Chrome, {B::bookmark("New", "https://new.example/")});
        writeChromium(Browser::Brave, {B::bookmark("New Brave", "https://new.example/")});
        // The files changed, but without a reload the kept list stays.
        QCOMPARE(cachedBookmarks(Browser::Chrome), commands({{"Old", "https://old.example/"}}));

        // Hidden bookmarks: nothing is read.
        Settings::bookmarksVisibility().write(BookmarksVisibility::Never);
        reloadBookmarks();
        // With bookmarks hidden, a reload reads nothing and leaves the kept list as it was rather
        // than clearing it.
        QCOMPARE(cachedBookmarks(Browser::Chrome), commands({{"Old", "https://old.example/"}}));

        // A fixed source: only its list.
        Settings::bookmarksVisibility().write(BookmarksVisibility::OnlyInBrowsers);
        Settings::bookmarksSource().write(Browser::Brave);
        reloadBookmarks();
        QCOMPARE(cachedBookmarks(Browser::Brave),
                 commands({{"New Brave", "https://new.example/"}}));
        // Only the fixed source was read again; the other kept list still holds the old bookmark.
        QCOMPARE(cachedBookmarks(Browser::Chrome), commands({{"Old", "https://old.example/"}}));

        // NetNewsWire as source reads nothing.
        writeChromium(Browser::Brave, {B::bookmark("Newest Brave", "https://newest.example/")});
        Settings::bookmarksSource().write(Browser::NetNewsWire);
        reloadBookmarks();
        // The fixed source's file changed, but with the source set to a browser that reads
        // nothing, no kept list was read again.
        QCOMPARE(cachedBookmarks(Browser::Brave),
                 commands({{"New Brave", "https://new.example/"}}));
        QVERIFY(cachedBookmarks(Browser::NetNewsWire).isEmpty());

        // No source: every browser's list.
        Settings::bookmarksSource().write(std::nullopt);
        reloadBookmarks();
        // With no fixed source every kept list is read again, still under the only-in-browsers
        // setting.
        QCOMPARE(cachedBookmarks(Browser::Chrome), commands({{"New", "https://new.example/"}}));
        QCOMPARE(cachedBookmarks(Browser::Brave),
                 commands({{"Newest Brave", "https://newest.example/"}}));
    }

    // The first cached read, made without the grant, keeps an empty list; granting afterwards
    // changes nothing until the reload reads the file again.
    void aSafariGrantTakesEffectAtTheNextReload() {
        QVERIFY(writeFile(
            profile(Browser::Safari) + QStringLiteral("/Bookmarks.plist"),
            plistBytes(safariBookmarksPlist({B::bookmark("Apple", "https://www.apple.com/")}))));
        QVERIFY(cachedBookmarks(Browser::Safari).isEmpty());
        grantSafariFolder();
        QVERIFY(cachedBookmarks(Browser::Safari).isEmpty());
        reloadBookmarks();
        QCOMPARE(cachedBookmarks(Browser::Safari), commands({{"Apple", "https://www.apple.com/"}}));
    }

    // Six browsers are passed and the result has five entries. The first list, read from its JSON
    // file, must hold ten distinct name and URL pairs, and every other family must list exactly
    // the same set.
    void demoBookmarksAreReadByEveryFamily() {
        const QList<Browser> browsers{Browser::Chrome,  Browser::Safari,     Browser::Orion,
                                      Browser::FireFox, Browser::ZenBrowser, Browser::NetNewsWire};
        QCOMPARE(writeDemoBookmarks(*env->browserProfiles, browsers).size(), 5);
        grantSafariFolder();
        const QSet<QString> expected = asSet(readBookmarks(Browser::Chrome));
        QCOMPARE(expected.size(), 10);
        for (Browser browser :
             {Browser::Safari, Browser::Orion, Browser::FireFox, Browser::ZenBrowser})
            QCOMPARE(asSet(readBookmarks(browser)), expected);
    }

    // ---- The source rule --------------------------------------------------

    void bookmarksBrowserRule_data() {
        // Trace of the rows: never gives no browser whatever is set; under always the source wins,
        // then the front browser, then the default https handler if it is a browser; under
        // only-in-browsers nothing is chosen without a front browser even when a source is set,
        // otherwise the source beats the front browser. A source is returned even when it reads no
        // bookmarks.
        QTest::addColumn<BookmarksVisibility>("visibility");
        QTest::addColumn<std::optional<Browser>>("source");
        QTest::addColumn<std::optional<Browser>>("active");
        QTest::addColumn<bool>("chromeIsDefault");
        QTest::addColumn<std::optional<Browser>>("expected");
        using V = BookmarksVisibility;
        const std::optional<Browser> none;
        const std::optional<Browser> brave = Browser::Brave;
        const std::optional<Browser> safari = Browser::Safari;
        const std::optional<Browser> chrome = Browser::Chrome;
        QTest::newRow("never, everything set") << V::Never << brave << safari << true << none;
        QTest::newRow("always, source wins") << V::Always << brave << safari << true << brave;
        QTest::newRow("always, front browser") << V::Always << none << safari << true << safari;
        QTest::newRow("always, default browser") << V::Always << none << none << true << chrome;
        QTest::newRow("always, nothing") << V::Always << none << none << false << none;
        QTest::newRow("in browsers, no front browser")
            << V::OnlyInBrowsers << brave << none << true << none;
        QTest::newRow("in browsers, source")
            << V::OnlyInBrowsers << brave << safari << true << brave;
        QTest::newRow("in browsers, front browser")
            << V::OnlyInBrowsers << none << safari << true << safari;
        QTest::newRow("netnewswire as source")
            << V::Always << std::optional<Browser>(Browser::NetNewsWire) << safari << true
            << std::optional<Browser>(Browser::NetNewsWire);
    }

    void bookmarksBrowserRule() {
        QFETCH(BookmarksVisibility, visibility);
        QFETCH(std::optional<Browser>, source);
        QFETCH(std::optional<Browser>, active);
        QFETCH(bool, chromeIsDefault);
        QFETCH(std::optional<Browser>, expected);
        Settings::bookmarksVisibility().write(visibility);
        Settings::bookmarksSource().write(source);
        // Two desktop entries are installed and the https handler points at either the browser or
        // the other entry; when it is not a browser, the always row with nothing else set yields
        // no browser.
        env->workspace->install(QStringLiteral("google-chrome.desktop"),
                                QStringLiteral("com.google.Chrome"));
        env->workspace->install(QStringLiteral("gedit.desktop"), QStringLiteral("org.gnome.gedit"));
        env->workspace->setDefaultHandler(QStringLiteral("https"),
                                          chromeIsDefault ? QStringLiteral("google-chrome.desktop")
                                                          : QStringLiteral("gedit.desktop"));
        // active stands for the front browser; the result depends on it, on the two settings
        // written above and on the default handler.
        QCOMPARE(bookmarksBrowser(active), expected);
    }
};

QTEST_GUILESS_MAIN(BookmarkListsTest)
#include "tst_bookmark_lists.moc"

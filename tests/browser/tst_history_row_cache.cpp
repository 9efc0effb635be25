/*
 * Checks that HistoryRowCache, an in-memory copy of a browser's history rows, answers searches
 * exactly as the SQL statement behind searchHistory does, and that HistoryRowCaches falls back to
 * that statement whenever memory cannot match it. Each test writes a fixture database at the path
 * the browser's profile layout expects and opens it through the BrowserObjects connections. It
 * then compares cached and statement results row for row. The environment is created once for the
 * whole case, while the browser objects and their connections are rebuilt before every test, so no
 * connection outlives its file.
 */
#include "browser/HistoryQueries.h"
#include "browser/HistoryRowCache.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "model/SettingsKeys.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/testing/TestEnvironment.h"
#include "search/QueryWords.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>

using namespace corvane;
using corvane::fixtures::HistoryDatabaseBuilder;
using corvane::fixtures::HistoryEntry;
using corvane::platform::testing::TestEnvironment;

// Registration lets Browser values sit in a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(corvane::Browser)

namespace {

// Fixed reference time, so visit times, and with them the statement's ordering, are the same on
// every run.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Builds the file path each layout expects under the browser's profile directory. The optional
// from profileDirectory is dereferenced unchecked, relying on the profile table installed in
// initTestCase. Firefox-family browsers get a profile subdirectory, and the rest get a file
// directly under the profile.
QString databasePathFor(Browser browser) {
    const QString profile = *profileDirectory(browser);
    if (isFirefoxFamily(browser))
        return profile + QStringLiteral("/abcd1234.default-release/places.sqlite");
    if (browser == Browser::Orion)
        return profile + QStringLiteral("/history");
    if (browser == Browser::Safari)
        return profile + QStringLiteral("/History.db");
    return profile + QStringLiteral("/History");
}

// Picks the schema HistoryDatabaseBuilder must write; it has to agree with databasePathFor, which
// sorts browsers into the same groups.
HistoryDatabaseBuilder::Layout layoutOf(Browser browser) {
    if (browser == Browser::Safari)
        return HistoryDatabaseBuilder::Layout::Safari;
    if (browser == Browser::Orion)
        return HistoryDatabaseBuilder::Layout::Orion;
    if (isFirefoxFamily(browser))
        return HistoryDatabaseBuilder::Layout::Firefox;
    return HistoryDatabaseBuilder::Layout::Chromium;
}

/// Generated pages plus pages whose titles and addresses exercise LIKE: upper
/// case, non-ASCII letters, literal "%" and "_", digits.
QList<HistoryEntry> testPages() {
    QList<HistoryEntry> pages = fixtures::generatedHistoryEntries(3000, 7, kNow.addSecs(-7200));
    const QList<std::pair<QString, QString>> special{
        {"Ünïcode GIT Guide", "https://example.org/unicode"},
        {"Café menu", "https://café.example/menu"},
        {"ÉCOLE admissions", "https://ecole.example/"},
        {"100% sure", "https://example.org/percent?x=50%25"},
        {"snake_case names", "https://example.org/snake_case"},
        {"Release 2024-05", "https://example.org/2024/05"},
        {"x", "https://x.example/"},
        {"GitHub hub", "https://github.com/hub"},
    };
    // Special pages get ids from 5000 upward and visit times one to eight minutes before kNow, so
    // no two share a visit time and each keyword's order is fully decided; id 5001 is the second
    // special page.
    qint64 id = 5000;
    int minutes = 1;
    for (const auto& [title, url] : special)
        pages.append(HistoryEntry{id++, url, title, kNow.addSecs(-60LL * minutes++), 1});
    return pages;
}

// Reduces rows to their ids, for short failure messages and for comparison against expected id
// lists.
QList<qint64> idsOf(const QList<HistoryCommand>& rows) {
    QList<qint64> ids;
    for (const HistoryCommand& row : rows)
        ids.append(row.id);
    return ids;
}

// Runs raw SQL through a separate SQLite handle to change a file behind the cache's back. The
// handle is closed before the result is checked, because a failing QCOMPARE returns from this
// function at once.
void execute(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(code, SQLITE_OK);
}

} // namespace

class HistoryRowCacheTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env_;

    /// Fresh per test: no browser discovered, no connection open.
    std::unique_ptr<fixtures::BrowserObjects> browsers;

    // Drops the browser's open connection before rewriting its file, so the next historyConnection
    // call opens the new contents instead of reusing a handle on the old ones.
    void writeHistory(Browser browser, const QList<HistoryEntry>& pages) {
        browsers->connections.resetHistoryConnection(browser);
        QVERIFY(
            HistoryDatabaseBuilder(layoutOf(browser)).add(pages).write(databasePathFor(browser)));
    }

private slots:
    void initTestCase() {
        // One environment for the whole case, using the macOS profile table, so databasePathFor
        // and the connections resolve the same directories.
        env_ = std::make_unique<TestEnvironment>(platform::BrowserProfileLayout::Table::MacOS);
    }
    void init() { browsers = std::make_unique<fixtures::BrowserObjects>(); }
    void cleanup() { browsers.reset(); }

    /// The rows from memory are the statement's rows in the statement's order,
    /// for every family the cache serves and a table of queries.
    void sameRowsAsTheStatement_data() {
        QTest::addColumn<Browser>("browser");
        for (Browser browser : {Browser::Chrome, Browser::FireFox, Browser::Orion})
            QTest::newRow(qPrintable(rawValue(browser))) << browser;
    }
    void sameRowsAsTheStatement() {
        QFETCH(Browser, browser);
        writeHistory(browser, testPages());
        // Rows opened from the bar: left out of the empty keyword's search.
        Settings::visitedHistory().write({{rawValue(browser), {3, 10, 5001, 42}}});
        const std::shared_ptr<SQLiteConnection> connection =
            browsers->connections.historyConnection(browser);
        QVERIFY(connection);
        const std::shared_ptr<const HistoryRowCache> cache =
            HistoryRowCache::build(*connection, browser);
        QVERIFY(cache);
        // Guards against a cache built from an empty or wrongly read table, which would make the
        // comparisons below meaningless.
        QVERIFY(cache->rowCount() > 2900);

        // 24 keywords: case folding, non-ASCII letters, LIKE wildcards meant literally, swapped
        // word order, a lone space, and words matching nothing.
        const QStringList keywords{"",      "git hub", "GIT",  "git",  "ünïcode", "Ünïcode",
                                   "café",  "école",   "%",    "_",    "50%",     "100%",
                                   "e_c",   "g",       "x",    "2024", "05",      "q",
                                   "qqqzz", "hub git", "rust", "a%b",  "github",  " "};
        int answered = 0;
        for (const QString& keyword : keywords) {
            // Limit 0 is included: the cache must give the same list as the statement even then.
            for (qint64 limit : {50, 7, 1, 0}) {
                const QList<HistoryCommand> literal =
                    searchHistory(browsers->connections, keyword, limit, browser);
                QSet<qint64> excluded;
                // The statement leaves out opened rows only for the empty keyword, so only that
                // keyword passes the same ids to the cache.
                if (keyword.isEmpty())
                    excluded = {3, 10, 5001, 42};
                const std::optional<QList<HistoryCommand>> fast =
                    cache->search(queryWords(keyword), excluded, limit);
                // nullopt means memory declined to answer; that query is skipped rather than
                // compared.
                if (!fast)
                    continue;
                ++answered;
                QVERIFY2(*fast == literal, qPrintable(QStringLiteral("%1 / %2: %3 vs %4")
                                                          .arg(keyword)
                                                          .arg(limit)
                                                          .arg(idsOf(*fast).size())
                                                          .arg(idsOf(literal).size())));
            }
        }
        // Every query has distinct visit times here, so memory answers all.
        QCOMPARE(answered, keywords.size() * 4);
    }

    /// Where memory cannot reproduce the statement, the caches run it.
    void fallsBackToTheStatement() {
        // One url twice: "GROUP BY url" keeps one of them.
        QList<HistoryEntry> pages = testPages();
        // Reusing the url of generated page 5 under a new id gives two rows the statement would
        // merge, so build refuses to produce a cache at all.
        pages.append(HistoryEntry{9000, pages[5].url, QString("Twin"), kNow, 1});
        writeHistory(Browser::Chrome, pages);
        QVERIFY(!HistoryRowCache::build(*browsers->connections.historyConnection(Browser::Chrome),
                                        Browser::Chrome));

        // Two matching rows with one visit time.
        QList<HistoryEntry> tied = testPages();
        tied.append(HistoryEntry{9001, "https://tie.example/a", QString("Tie A"), kNow, 1});
        tied.append(HistoryEntry{9002, "https://tie.example/b", QString("Tie B"), kNow, 1});
        writeHistory(Browser::Chrome, tied);
        const auto cache = HistoryRowCache::build(
            *browsers->connections.historyConnection(Browser::Chrome), Browser::Chrome);
        QVERIFY(cache);
        // Both tie rows match "tie" and share kNow as visit time, so memory cannot reproduce their
        // order and returns nullopt. "tie a" matches only one of them, leaving no tie.
        QVERIFY(!cache->search({"tie"}, {}, 50));
        QVERIFY(cache->search({"tie a"}, {}, 50));
        // A word past SQLite's LIKE pattern limit.
        QVERIFY(!cache->search({QString(60000, u'a')}, {}, 50));

        // Safari's statement groups visits: always the statement.
        writeHistory(Browser::Safari, testPages());
        QVERIFY(!HistoryRowCache::build(*browsers->connections.historyConnection(Browser::Safari),
                                        Browser::Safari));

        // Whatever memory can do, the caches give the statement's rows.
        for (Browser browser : {Browser::Chrome, Browser::Safari}) {
            // A fresh HistoryRowCaches per browser. waitForBuilds lets any build the first call
            // started finish, so the compared call is answered by whichever path the cache then
            // picks. For Chrome the file still holds the tied rows.
            HistoryRowCaches caches(browsers->connections);
            for (const QString& keyword : {QString("tie"), QString("git"), QString(60000, u'a')}) {
                caches.searchHistory(keyword, 50, browser);
                caches.waitForBuilds();
                QCOMPARE(caches.searchHistory(keyword, 50, browser),
                         searchHistory(browsers->connections, keyword, 50, browser));
            }
        }
    }

    /// A snapshot refresh (a new connection) or a changed in-place file makes
    /// the cache rebuild; until then the statement answers.
    void rebuildsWhenTheDatabaseChanges() {
        writeHistory(Browser::Orion, testPages());
        HistoryRowCaches caches(browsers->connections);
        // The first search on an unbuilt cache is answered by the statement, and "fresh" matches
        // nothing yet.
        QCOMPARE(caches.searchHistory("fresh", 50, Browser::Orion), QList<HistoryCommand>{});
        caches.waitForBuilds();
        // Nonzero memory shows the build finished and holds rows.
        QVERIFY(caches.memoryBytes() > 0);
        const QString path = databasePathFor(Browser::Orion);
        // Orion's file is read in place, so this insert changes what the statement sees without a
        // new connection.
        execute(path, "INSERT INTO history_items(id, url, title, last_visit_time, visit_count) "
                      "VALUES (7777, 'https://fresh.example/', 'Fresh page', 9e8, 1)");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The modification time is pushed a minute ahead so it differs from the time seen at
        // build, even if the insert fell within the same second.
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60),
                                 QFileDevice::FileModificationTime));
        file.close();
        // The stale cache must not answer here: 7777 comes back before the rebuild, and after
        // waitForBuilds the rebuilt cache returns it too.
        QCOMPARE(idsOf(caches.searchHistory("fresh", 50, Browser::Orion)), QList<qint64>{7777});
        caches.waitForBuilds();
        QCOMPARE(idsOf(caches.searchHistory("fresh", 50, Browser::Orion)), QList<qint64>{7777});

        writeHistory(Browser::Chrome, testPages());
        QCOMPARE(caches.searchHistory("fresh", 50, Browser::Chrome), QList<HistoryCommand>{});
        caches.waitForBuilds();
        // Chrome is read through a snapshot connection, so rewriting its file alone is not yet
        // seen.
        QList<HistoryEntry> pages = testPages();
        pages.append(HistoryEntry{7778, "https://fresh.example/", QString("Fresh"), kNow, 1});
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(pages)
                    .write(databasePathFor(Browser::Chrome)));
        // The refresh replaces the connection; the next search answers from the statement while
        // the cache rebuilds for the new connection.
        browsers->connections.refreshHistorySnapshot(Browser::Chrome);
        QCOMPARE(idsOf(caches.searchHistory("fresh", 50, Browser::Chrome)), QList<qint64>{7778});
        caches.waitForBuilds();
        QCOMPARE(idsOf(caches.searchHistory("fresh", 50, Browser::Chrome)), QList<qint64>{7778});
    }
};

QTEST_GUILESS_MAIN(HistoryRowCacheTest)
#include "tst_history_row_cache.moc"

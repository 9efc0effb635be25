/*
 * Checks how browser history is located, copied and queried: where each browser's database and its
 * private snapshot lie, how the snapshot copy handles write-ahead logs, stale copies, failed or
 * oversized sources, a browser writing during the copy, and FIFOs or devices in place of files,
 * and the SQL text and results of searchHistory and visitedHistoryCommands on each database
 * layout. HistoryDatabaseBuilder writes a browser's database under the home of a TestEnvironment,
 * and the queries go through a fresh fixtures::BrowserObjects whose connections open the snapshot,
 * or the source itself for browsers read in place. The environment's output lines are the record
 * of each failure. Settings::visitedHistory supplies the ids that searches leave out and that
 * visited queries return. Raw sqlite3 calls set up conditions the builder cannot, and judge each
 * copy on their own.
 */
#include "browser/BrowserFiles.h"
#include "browser/HistoryQueries.h"
#include "browser/HistorySnapshot.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "fixtures/TestHelpers.h"
#include "model/SettingsKeys.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace corvane;
using corvane::fixtures::HistoryDatabaseBuilder;
using corvane::fixtures::HistoryEntry;
using corvane::platform::BrowserProfileLayout;
using corvane::platform::testing::TestEnvironment;

// Registers Browser with QMetaType so that QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(corvane::Browser)

namespace {

// A fixed clock makes visit times, and with them every newest-first order below, the same on every
// run.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Sets the last visit hoursAgo hours before kNow; for example, hoursAgo 3 gives kNow minus 10800
// seconds.
HistoryEntry entry(qint64 id, const QString& url, std::optional<QString> title, int hoursAgo) {
    return HistoryEntry{id, url, std::move(title), kNow.addSecs(-3600LL * hoursAgo), 1};
}

/// Five pages, newest first by id order 1..5 reversed in time: 1 is the newest.
QList<HistoryEntry> samplePages() {
    // Page 4 has no title, so the title filter in every statement hides it, and a full listing of
    // these pages reads 1, 2, 3, 5.
    return {
        entry(1, QStringLiteral("https://github.com/qt/qtbase"),
              QStringLiteral("GitHub - qt/qtbase"), 1),
        entry(2, QStringLiteral("https://hub.docker.com/r/gitea/gitea"),
              QStringLiteral("gitea/gitea - Docker Hub"), 2),
        entry(3, QStringLiteral("https://git-scm.com/docs"), QStringLiteral("Git - Reference"), 3),
        entry(4, QStringLiteral("https://example.org/untitled"), std::nullopt, 4),
        entry(5, QStringLiteral("https://github.com/features"), QStringLiteral("Features - GitHub"),
              5),
    };
}

/// Runs `query` here while a watchdog waits for it to return. Should the query
/// still wait after a long while (a FIFO opened with a blocking open), the
/// watchdog opens the FIFO's writing end, so the read sees its end and the
/// test can fail instead of hanging. False when the watchdog had to.
template <typename Query> bool returnsWithoutBlocking(const QString& fifo, Query query) {
    // State shared with the watchdog: done, guarded by the mutex and signalled through the
    // condition variable, marks the query's return, and released records that the watchdog stopped
    // waiting and started opening the FIFO.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        // The normal path: the query returns within 60 seconds, the predicate sees done, and the
        // watchdog leaves without touching the FIFO.
        if (finished.wait_for(guard, std::chrono::seconds(60), [&] { return done; }))
            return;
        released = true;
        // Retries every 50 ms until the query returns, because a non-blocking open for writing
        // fails while no reader has the FIFO open, so a single attempt could come too early.
        while (!finished.wait_for(guard, std::chrono::milliseconds(50), [&] { return done; })) {
            // O_NONBLOCK keeps the watchdog itself from blocking; opening and at once closing lets
            // a blocked reader finish its open and then read end of file.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    // The query runs on the test's own thread, and the watchdog is the only extra thread.
    query();
    {
        std::lock_guard guard(lock);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    // True only when the watchdog never reached its release loop.
    return !released;
}

// Keeps the returned order, so comparing id lists checks both which rows came back and their
// order.
QList<qint64> ids(const QList<HistoryCommand>& rows) {
    QList<qint64> result;
    for (const HistoryCommand& row : rows)
        result.append(row.id);
    return result;
}

// Maps a browser to the builder's schema; any browser not matched here gets the Chromium layout.
HistoryDatabaseBuilder::Layout layoutOf(Browser browser) {
    if (browser == Browser::Safari)
        return HistoryDatabaseBuilder::Layout::Safari;
    if (browser == Browser::Orion)
        return HistoryDatabaseBuilder::Layout::Orion;
    if (isFirefoxFamily(browser))
        return HistoryDatabaseBuilder::Layout::Firefox;
    return HistoryDatabaseBuilder::Layout::Chromium;
}

/// Where the browser's own database goes under the test home (the Firefox
/// family's in a profile folder of its "Profiles" folder).
QString databasePathFor(Browser browser) {
    // Precondition: profileDirectory must give a value for the browser, since the optional is
    // dereferenced without a check.
    const QString profile = *profileDirectory(browser);
    if (isFirefoxFamily(browser))
        return profile + QStringLiteral("/abcd1234.default-release/places.sqlite");
    if (browser == Browser::Safari)
        return profile + QStringLiteral("/History.db");
    if (browser == Browser::Orion)
        return profile + QStringLiteral("/history");
    return profile + QStringLiteral("/History");
}

// Runs raw SQL on a database file; a failed check returns from this helper only, so the calling
// test goes on, already marked as failed.
void execute(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // Copies the message before sqlite3_free releases it; when there is no message the text is
    // empty.
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(code == SQLITE_OK, qPrintable(text));
}

QFileDevice::Permissions ownerOnlyFile() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

QFileDevice::Permissions ownerOnlyFolder() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

/// The permission bits that matter (Qt reports owner and user bits alike).
QFileDevice::Permissions modeOf(const QString& path) {
    // Clearing the user bits lets an owner-only file compare equal to ownerOnlyFile(), whatever Qt
    // reports for the current user.
    return QFileInfo(path).permissions() &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

/// What a read-only look at the snapshot finds: "ok" and its row count, or the
/// error that stopped the look.
struct SnapshotCheck {
    // "ok" from quick_check, sqlite's error text, or a "torn" note when page_total disagrees;
    // empty only before any check has run.
    QString verdict;
    // Stays -1 unless the count query succeeds, so a failed look also counts as fewer rows than
    // any real snapshot.
    qint64 rows = -1;
};

SnapshotCheck checkSnapshot(const QString& path) {
    SnapshotCheck check;
    sqlite3* db = nullptr;
    // Opened read-only, so the check cannot change the snapshot it judges.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // On a failed open sqlite3_open_v2 normally still hands back a handle, which supplies the
        // message and must still be closed.
        check.verdict = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return check;
    }
    // The loop tells its two statements apart by the verdict: while it is empty the row is
    // quick_check's, so its text becomes the verdict; once it is set the row is the count, so its
    // number becomes rows.
    for (const char* sql : {"PRAGMA quick_check", "SELECT count(*) FROM urls"}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_ROW) {
            check.verdict = QString::fromUtf8(sqlite3_errmsg(db));
            // A failed prepare or step puts the error in the verdict and stops the loop, leaving
            // rows at -1.
            sqlite3_finalize(statement);
            break;
        }
        if (check.verdict.isEmpty())
            check.verdict =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            check.rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // The busy browser below keeps a count of its pages beside them.
    sqlite3_stmt* statement = nullptr;
    // Only an "ok" snapshot is compared with page_total, and a database without that table fails
    // the prepare and keeps its verdict; for example, 3004 rows beside a total of 3000 mean the
    // copy mixed pages from both sides of a commit.
    if (check.verdict == QStringLiteral("ok") &&
        sqlite3_prepare_v2(db, "SELECT total FROM page_total", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) != check.rows)
        check.verdict =
            QStringLiteral("torn: the count says %1").arg(sqlite3_column_int64(statement, 0));
    // Finalizing a null statement does nothing, so this is harmless when the prepare was skipped.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return check;
}

/// A browser that keeps recording pages: commits a few pages at a time to its
/// history, so the database file (and its log) change under any copy being
/// made. In WAL mode it checkpoints after every commit; in a rollback-journal
/// mode every commit rewrites pages of the database file in place.
class BusyBrowser final {
public:
    // The thread starts inside the initializer list only after journalMode_, stop_ and commits_
    // are built, because members are initialised in declaration order and thread_ is declared
    // last.
    BusyBrowser(const QString& path, QByteArray journalMode)
        : journalMode_(std::move(journalMode))
        , thread_([this, path] { run(path); }) {}
    // Sets the flag and joins before any member is destroyed, so the thread never outlives the
    // flag and counter it uses.
    ~BusyBrowser() {
        stop_ = true;
        thread_.join();
    }
    // Read on the test thread while the writer thread increments it, hence the atomic counter.
    int commits() const { return commits_; }

private:
    void run(const QString& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            return;
        // A one-second busy timeout lets the writer wait out the copy's locks instead of failing
        // at once.
        sqlite3_busy_timeout(db, 1000);
        const QByteArray setup = "PRAGMA journal_mode=" + journalMode_ +
                                 "; PRAGMA wal_autocheckpoint=1; PRAGMA synchronous=OFF;";
        sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr);
        // Each commit adds a few pages and counts them in "page_total", so a
        // copy that mixes pages from before and after a commit shows.
        const QByteArray title(300, 't');
        for (int n = 0; !stop_; ++n) {
            QByteArray sql = "BEGIN;";
            // Transaction sizes cycle from 1 to 8 rows: n = 10 adds 3 rows, n = 15 adds 8.
            const int pages = 1 + n % 8;
            for (int page = 0; page < pages; ++page) {
                // n * 8 + page keeps every URL unique, since page never reaches 8.
                const QByteArray number = QByteArray::number(n * 8 + page);
                sql += "INSERT INTO urls (url, title, visit_count, typed_count, last_visit_time, "
                       "hidden) VALUES ('https://busy.example/" +
                       number + "', '" + title + "', 1, 0, " +
                       QByteArray::number(13380000000000000LL + n) + ", 0);";
            }
            sql +=
                "UPDATE page_total SET total = total + " + QByteArray::number(pages) + "; COMMIT;";
            // Only committed transactions are counted; a failed one, a busy timeout for example,
            // is rolled back so the next BEGIN starts clean.
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                ++commits_;
            else
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // A browser records visits as pages load, not back to back: without
            // a moment between commits a rollback-journal writer would hold a
            // live journal nearly all the time and no copy could ever be whole.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        sqlite3_close(db);
    }

    const QByteArray journalMode_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
    std::thread thread_;
};

} // namespace

// init and cleanup build the history objects anew for each test, so no open connection or snapshot
// carries over; most tests also make their own TestEnvironment for the home folder and the output.
class HistoryTest : public QObject {
    Q_OBJECT

    /// Fresh per test: no browser discovered, no connection open.
    std::unique_ptr<fixtures::BrowserObjects> browsers;

private slots:
    void init() { browsers = std::make_unique<fixtures::BrowserObjects>(); }
    void cleanup() { browsers.reset(); }

    // ---- Locations ---------------------------------------------------------

    void locationsPerFamily() {
        TestEnvironment env(BrowserProfileLayout::Table::MacOS);
        const QString home = env.home();
        const QString data = env.paths->roots().dataHome;

        QCOMPARE(historyDatabaseURL(browsers->catalogue, Browser::Chrome),
                 home + "/Library/Application Support/Google/Chrome/Default/History");
        QCOMPARE(historySnapshotURL(browsers->catalogue, Browser::Chrome),
                 data + "/Corvane/com.google.Chrome/History.sqlite");
        // Browser::Chrome is read through a copy in the app's data folder, while Browser::Safari's
        // snapshot location is its database itself and needs no copy.
        QVERIFY(needsHistorySnapshot(browsers->catalogue, Browser::Chrome));

        QCOMPARE(historyDatabaseURL(browsers->catalogue, Browser::Safari),
                 home + "/Library/Safari/History.db");
        QCOMPARE(historySnapshotURL(browsers->catalogue, Browser::Safari),
                 historyDatabaseURL(browsers->catalogue, Browser::Safari));
        QVERIFY(!needsHistorySnapshot(browsers->catalogue, Browser::Safari));
        QCOMPARE(historyDatabaseURL(browsers->catalogue, Browser::Orion),
                 home + "/Library/Application Support/Orion/Defaults/history");
        QVERIFY(!needsHistorySnapshot(browsers->catalogue, Browser::Orion));

        // A browser without history gets no location at all, not an empty path.
        QCOMPARE(historyDatabaseURL(browsers->catalogue, Browser::NetNewsWire), std::nullopt);
        QCOMPARE(historySnapshotURL(browsers->catalogue, Browser::NetNewsWire), std::nullopt);

        // Firefox: none until a profile holds places.sqlite, then that file.
        QCOMPARE(historyDatabaseURL(browsers->catalogue, Browser::FireFox), std::nullopt);
        // With no profile on disk the snapshot location is absent too, since it is derived from
        // the source.
        QCOMPARE(historySnapshotURL(browsers->catalogue, Browser::FireFox), std::nullopt);
        const QString places = databasePathFor(Browser::FireFox);
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Firefox).write(places));
        QCOMPARE(historyDatabaseURL(browsers->catalogue, Browser::FireFox), places);
        QCOMPARE(historySnapshotURL(browsers->catalogue, Browser::FireFox),
                 data + "/Corvane/org.mozilla.firefox/places.sqlite");

        QVERIFY2(!QFileInfo::exists(data + "/Corvane"), "computing locations creates nothing");
    }

    // ---- Staging copy ------------------------------------------------------

    void walRowsReachTheSnapshotWithoutShm_data() {
        QTest::addColumn<Browser>("browser");
        QTest::newRow("Chrome") << Browser::Chrome;
        QTest::newRow("Firefox") << Browser::FireFox;
    }

    void walRowsReachTheSnapshotWithoutShm() {
        QFETCH(Browser, browser);
        TestEnvironment env;
        const QString source = databasePathFor(browser);
        // Three pages go into the database and page 5 only into its log, so finding page 5 proves
        // the copy carried the log with it.
        QVERIFY(HistoryDatabaseBuilder(layoutOf(browser))
                    .add(samplePages().mid(0, 3))
                    .addToLog(samplePages().at(4))
                    .write(source));
        // The browser is "running": its log and shared-memory file lie beside it.
        QVERIFY(QFileInfo(source + "-wal").size() > 0);
        QVERIFY(QFileInfo::exists(source + "-shm"));

        const QString snapshot = *historySnapshotURL(browsers->catalogue, browser);
        // copyHistorySnapshot returns nothing, so its result is judged only by the files it
        // leaves.
        copyHistorySnapshot(source, snapshot);

        QVERIFY(QFileInfo::exists(snapshot));
        QVERIFY(QFileInfo(snapshot + "-wal").size() > 0);
        QVERIFY2(!QFileInfo::exists(snapshot + "-shm"), "the source's -shm is never copied");
        QVERIFY(!QFileInfo::exists(QFileInfo(snapshot).path() + "/Staging"));
        // Every level the copy made, the snapshot, its log, its folder and the app's data folder,
        // must be owner-only.
        QCOMPARE(modeOf(snapshot), ownerOnlyFile());
        QCOMPARE(modeOf(snapshot + "-wal"), ownerOnlyFile());
        QCOMPARE(modeOf(QFileInfo(snapshot).path()), ownerOnlyFolder());
        QCOMPARE(modeOf(env.paths->roots().dataHome + "/Corvane"), ownerOnlyFolder());

        // The row that only the log holds is read from the snapshot.
        const QList<HistoryCommand> rows =
            searchHistory(browsers->connections, QStringLiteral("features"), 50, browser);
        QCOMPARE(ids(rows), QList<qint64>{5});
        QCOMPARE(rows.first().name, QStringLiteral("Features - GitHub"));
        QCOMPARE(rows.first().url, QStringLiteral("https://github.com/features"));
        // A successful copy and query print nothing.
        QVERIFY(env.output->lines().isEmpty());

        // The browser's own files are untouched.
        QVERIFY(QFileInfo::exists(source + "-wal"));
    }

    void staleSnapshotIsReplacedByRefresh() {
        TestEnvironment env;
        const QString source = databasePathFor(Browser::Chrome);
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(samplePages().mid(0, 2))
                    .write(source));
        // This first search opens the snapshot and keeps it open; the rebuild below changes only
        // the source.
        QCOMPARE(searchHistory(browsers->connections, QString(), 50, Browser::Chrome).size(), 2);

        // The browser records more pages; the open snapshot does not see them.
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(samplePages())
                    .addToLog(entry(9, QStringLiteral("https://fresh.example/"),
                                    QStringLiteral("Fresh page"), 0))
                    .write(source));
        // Still 2: searches reuse the snapshot already open until refreshHistorySnapshot copies
        // again.
        QCOMPARE(searchHistory(browsers->connections, QString(), 50, Browser::Chrome).size(), 2);

        browsers->connections.refreshHistorySnapshot(Browser::Chrome);
        // After the refresh page 9, visited 0 hours ago, comes first, then 1, 2, 3 and 5; page 4
        // stays hidden for lack of a title.
        QCOMPARE(ids(searchHistory(browsers->connections, QString(), 50, Browser::Chrome)),
                 (QList<qint64>{9, 1, 2, 3, 5}));
    }

    void failedCopyKeepsThePreviousSnapshot_data() {
        QTest::addColumn<bool>("garbage");
        QTest::newRow("source gone") << false;
        QTest::newRow("source no database") << true;
    }

    void failedCopyKeepsThePreviousSnapshot() {
        QFETCH(bool, garbage);
        TestEnvironment env;
        const QString source = databasePathFor(Browser::Chrome);
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(samplePages())
                    .write(source));
        const QString snapshot = *historySnapshotURL(browsers->catalogue, Browser::Chrome);
        copyHistorySnapshot(source, snapshot);
        // Reads the whole snapshot before the failing copy, so the check below is byte for byte.
        const QByteArray before = [&] {
            QFile file(snapshot);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());

        QVERIFY(QFile::remove(source));
        // 8 KiB of 'x' makes a file that exists but is no database, the second way a copy can
        // fail.
        if (garbage) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        }
        copyHistorySnapshot(source, snapshot);
        QFile after(snapshot);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        // Either failure also removes the staging folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(snapshot).path() + "/Staging"));
    }

    // A history grown far beyond any real one (here sparse, so the test costs
    // no disk) is not copied: the previous snapshot stays, one line says why.
    void sourceOverTheSizeLimitIsNotCopied() {
        TestEnvironment env;
        const QString source = databasePathFor(Browser::Chrome);
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(samplePages())
                    .write(source));
        const QString snapshot = *historySnapshotURL(browsers->catalogue, Browser::Chrome);
        copyHistorySnapshot(source, snapshot);
        const qint64 before = QFileInfo(snapshot).size();
        QVERIFY(before > 0);

        // Grows the file sparsely to one byte past 2^30 bytes, a size the copy is expected to
        // refuse.
        QVERIFY(QFile::resize(source, (qint64(1) << 30) + 1));
        copyHistorySnapshot(source, snapshot);
        QCOMPARE(QFileInfo(snapshot).size(), before);
        // Exactly one line, and it names the limit that was passed.
        QCOMPARE(env.output->lines().size(), 1);
        QVERIFY2(env.output->lines().first().contains(QStringLiteral("over the")),
                 qPrintable(env.output->lines().first()));
        QVERIFY(!QFileInfo::exists(QFileInfo(snapshot).path() + "/Staging"));
    }

    void aCopyTornByTheBrowserNeverReplacesTheSnapshot_data() {
        QTest::addColumn<QByteArray>("journalMode");
        QTest::newRow("write-ahead log") << QByteArray("WAL");
        QTest::newRow("rollback journal, deleted") << QByteArray("DELETE");
        QTest::newRow("rollback journal, truncated") << QByteArray("TRUNCATE");
    }

    void aCopyTornByTheBrowserNeverReplacesTheSnapshot() {
        QFETCH(QByteArray, journalMode);
        TestEnvironment env;
        const QString source = databasePathFor(Browser::Chrome);
        // 3000 generated rows give the file enough pages for a commit to land while a copy is
        // reading; page_total is then set to match the row count.
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .useWal(journalMode == "WAL")
                    .add(fixtures::generatedHistoryEntries(3000))
                    .write(source));
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(source.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TABLE page_total (total INTEGER);"
                                  "INSERT INTO page_total SELECT count(*) FROM urls;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        const QString snapshot = *historySnapshotURL(browsers->catalogue, Browser::Chrome);
        copyHistorySnapshot(source, snapshot);
        // rows holds the largest count seen so far: a snapshot may gain rows but must never lose
        // them.
        qint64 rows = checkSnapshot(snapshot).rows;
        QCOMPARE(rows, 3000);

        // Every snapshot taken while the browser writes is sound, and as the
        // browser only adds pages, no snapshot has fewer than the one before.
        QStringList bad;
        {
            // The busy browser lives only inside this block, so its thread has stopped and joined
            // before the final checks.
            BusyBrowser browser(source, journalMode);
            for (int copy = 0; copy < 60; ++copy) {
                copyHistorySnapshot(source, snapshot);
                const SnapshotCheck check = checkSnapshot(snapshot);
                // A copy counts as bad when quick_check fails, when page_total disagrees, or when
                // it holds fewer rows than an earlier copy; a failed open lands here too, with
                // rows at -1.
                if (check.verdict != QStringLiteral("ok") || check.rows < rows)
                    bad.append(QStringLiteral("%1: %2 (%3 rows)")
                                   .arg(copy)
                                   .arg(check.verdict)
                                   .arg(check.rows));
                rows = std::max(rows, check.rows);
            }
            // Shows that the writer really committed while the copies ran, so the checks above
            // were made under load.
            QVERIFY(browser.commits() > 0);
        }
        QVERIFY2(bad.isEmpty(),
                 qPrintable(QString::number(bad.size()) + QStringLiteral(" bad snapshots, first ") +
                            bad.value(0)));
        // At least one copy taken during the writes must have gained rows, so a copy that refused
        // every time would fail here.
        QVERIFY2(rows > 3000, "snapshots taken while the browser writes still succeed");
        QVERIFY(!QFileInfo::exists(QFileInfo(snapshot).path() + "/Staging"));
    }

    void missingDatabasePrintsOnceAndGivesNothing() {
        TestEnvironment env;
        // With no source the copy leaves nothing to open, and the failed open prints one line.
        QVERIFY(searchHistory(browsers->connections, QStringLiteral("git"), 50, Browser::Chrome)
                    .isEmpty());
        QCOMPARE(env.output->lines(),
                 QStringList{
                     QStringLiteral("createHistoryDBDonnection() unable to open database file")});

        // The slot stays empty: no retry, nothing more printed.
        Settings::visitedHistory().write({{rawValue(Browser::Chrome), {1, 2}}});
        QVERIFY(searchHistory(browsers->connections, QString(), 50, Browser::Chrome).isEmpty());
        QVERIFY(visitedHistoryCommands(browsers->connections, 50, Browser::Chrome).isEmpty());
        QCOMPARE(env.output->lines().size(), 1);

        // The copy made the snapshot folder, then removed its staging folder.
        const QString folder = env.paths->roots().dataHome + "/Corvane/com.google.Chrome";
        QVERIFY(QFileInfo(folder).isDir());
        // Hidden entries are listed as well, so a leftover journal or staging folder would show up
        // here.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void garbageDatabasePrintsTheQueryFailure() {
        TestEnvironment env;
        // A damaged snapshot from before, and a source that is no database
        // either, so no copy replaces it.
        const QString source = databasePathFor(Browser::Chrome);
        const QString snapshot = *historySnapshotURL(browsers->catalogue, Browser::Chrome);
        for (const QString& path : {source, snapshot}) {
            QDir().mkpath(QFileInfo(path).path());
            QFile garbage(path);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(8192, 'x'));
        }
        // A stored visited id makes visitedHistoryCommands run its query, so both query paths
        // report.
        Settings::visitedHistory().write({{rawValue(Browser::Chrome), {3}}});

        QVERIFY(searchHistory(browsers->connections, QStringLiteral("git"), 50, Browser::Chrome)
                    .isEmpty());
        QVERIFY(visitedHistoryCommands(browsers->connections, 50, Browser::Chrome).isEmpty());
        // The two lines have different forms: the search prints sqlite's message alone, and the
        // visited query adds the result code.
        QCOMPARE(env.output->lines(),
                 (QStringList{
                     QStringLiteral("searchHistory(keyword:limit:browser:) file is not a database"),
                     QStringLiteral("visitedHistoryCommands(limit:browser:) file is not a database "
                                    "(code: 26)"),
                 }));
    }

    void readInPlaceBrowsersCreateNothing_data() {
        QTest::addColumn<Browser>("browser");
        QTest::newRow("Safari") << Browser::Safari;
        QTest::newRow("Orion") << Browser::Orion;
    }

    void readInPlaceBrowsersCreateNothing() {
        QFETCH(Browser, browser);
        TestEnvironment env(BrowserProfileLayout::Table::MacOS);
        const QString source = databasePathFor(browser);
        QVERIFY(HistoryDatabaseBuilder(layoutOf(browser)).add(samplePages()).write(source));

        // Ids 1 and 5 are the pages whose title or URL holds the word, newest first.
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral("github"), 50, browser)),
                 (QList<qint64>{1, 5}));
        // For a browser read in place the refresh copies nothing and the answer stays the same.
        browsers->connections.refreshHistorySnapshot(browser);
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral("github"), 50, browser)),
                 (QList<qint64>{1, 5}));
        QVERIFY(!QFileInfo::exists(env.paths->roots().dataHome + "/Corvane"));
        QVERIFY(env.output->lines().isEmpty());
    }

    void aDatabaseReadInPlaceThatIsNoRegularFileIsNotOpened_data() {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<corvane::testing::SpecialFile>("kind");
        QTest::newRow("Safari FIFO") << Browser::Safari << corvane::testing::SpecialFile::Fifo;
        QTest::newRow("Orion /dev/zero")
            << Browser::Orion << corvane::testing::SpecialFile::EndlessDevice;
    }
    void aDatabaseReadInPlaceThatIsNoRegularFileIsNotOpened() {
        QFETCH(Browser, browser);
        QFETCH(corvane::testing::SpecialFile, kind);
        TestEnvironment env(BrowserProfileLayout::Table::MacOS);
        const QString source = databasePathFor(browser);
        // The special file takes the database path itself; no watchdog guards this query, so it
        // must return on its own, with one line naming the path.
        QVERIFY(corvane::testing::placeSpecialFile(source, kind));
        QVERIFY(searchHistory(browsers->connections, QStringLiteral("git"), 50, browser).isEmpty());
        QCOMPARE(env.output->lines(),
                 QStringList{QStringLiteral("createHistoryDBDonnection() %1 is not a regular file")
                                 .arg(source)});
    }

    // A FIFO where SQLite or the copy expects a journal or a log: beside the
    // browser's database it leaves the browser's history out (and stays, as
    // the browser's files are never changed); in the snapshot's own folder it
    // is removed and the history reads.
    void aFifoBesideADatabaseNeverBlocksTheQuery_data() {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<bool>("besideTheSource"); // else beside the snapshot
        QTest::addColumn<QString>("suffix");
        QTest::newRow("Chromium History-journal") << Browser::Chrome << true << "-journal";
        QTest::newRow("Chromium History-wal") << Browser::Chrome << true << "-wal";
        QTest::newRow("Firefox places.sqlite-wal") << Browser::FireFox << true << "-wal";
        QTest::newRow("the snapshot itself") << Browser::Chrome << false << "";
        QTest::newRow("the snapshot's -wal") << Browser::Chrome << false << "-wal";
        QTest::newRow("the snapshot's -journal") << Browser::FireFox << false << "-journal";
    }
    void aFifoBesideADatabaseNeverBlocksTheQuery() {
        QFETCH(Browser, browser);
        QFETCH(bool, besideTheSource);
        QFETCH(QString, suffix);
        TestEnvironment env;
        const QString source = databasePathFor(browser);
        QVERIFY(HistoryDatabaseBuilder(layoutOf(browser)).add(samplePages()).write(source));
        const QString snapshot = *historySnapshotURL(browsers->catalogue, browser);
        // besideTheSource decides which file the FIFO takes the place of: the browser's journal or
        // log, or the snapshot or one of its journal files in the app's folder.
        const QString fifo = (besideTheSource ? source : snapshot) + suffix;
        // Clears the path so that the FIFO can be created there; in most rows nothing exists yet
        // to remove.
        QFile::remove(fifo);
        QVERIFY(corvane::testing::placeSpecialFile(fifo, corvane::testing::SpecialFile::Fifo));

        QList<HistoryCommand> rows;
        // Runs the search under the watchdog; true means it finished without the watchdog having
        // to open the FIFO.
        QVERIFY(returnsWithoutBlocking(
            fifo, [&] { rows = searchHistory(browsers->connections, QString(), 50, browser); }));
        if (besideTheSource) {
            QVERIFY(rows.isEmpty());
            QVERIFY(QFileInfo(fifo).exists());       // the browser's file is left alone
            QCOMPARE(env.output->lines().size(), 2); // the copy's line, then the failed open's
            QVERIFY2(env.output->lines().first().contains(fifo + " is not a regular file"),
                     qPrintable(env.output->lines().join('\n')));
        } else {
            // In the snapshot's own folder the FIFO is removed or replaced by a regular file, and
            // every titled page reads.
            QCOMPARE(ids(rows), (QList<qint64>{1, 2, 3, 5}));
            QVERIFY(!QFileInfo(fifo).exists() || QFileInfo(fifo).isFile());
        }
    }

    void netNewsWireHasNoHistory() {
        TestEnvironment env(BrowserProfileLayout::Table::MacOS);
        Settings::visitedHistory().write({{rawValue(Browser::NetNewsWire), {1}}});
        // No connection is made at all, even though visited ids are stored for this browser.
        QVERIFY(!browsers->connections.historyConnection(Browser::NetNewsWire));
        QVERIFY(
            searchHistory(browsers->connections, QString(), 50, Browser::NetNewsWire).isEmpty());
        QVERIFY(visitedHistoryCommands(browsers->connections, 50, Browser::NetNewsWire).isEmpty());
        QVERIFY(env.output->lines().isEmpty());
    }

    // ---- SQL texts ---------------------------------------------------------

    void orderClause_data() {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QString>("clause");
        QTest::newRow("Safari") << Browser::Safari
                                << "GROUP BY history_items.id ORDER BY history_visits.visit_time "
                                   "DESC LIMIT 50";
        QTest::newRow("Zen") << Browser::ZenBrowser
                             << "ORDER BY moz_places.last_visit_date DESC LIMIT 50";
        QTest::newRow("Orion") << Browser::Orion
                               << "GROUP BY url ORDER BY last_visit_time DESC LIMIT 50";
        QTest::newRow("Arc") << Browser::Arc
                             << "GROUP BY url ORDER BY last_visit_time DESC LIMIT 50";
    }

    void orderClause() {
        QFETCH(Browser, browser);
        QFETCH(QString, clause);
        // The clause carries the given limit: the Safari row groups by item id and orders by visit
        // time, the Zen row orders by last visit date with no GROUP BY, and the other rows group
        // by url.
        QCOMPARE(historyOrderClause(50, browser), clause);
    }

    void statements_data() {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<bool>("visited");
        QTest::addColumn<QString>("sql");

        // The title filter closes every statement's WHERE, which is why untitled rows never come
        // back.
        const QString plainFilter = "title IS NOT NULL AND title != ''";
        const QString chromiumOrder = "GROUP BY url ORDER BY last_visit_time DESC LIMIT 50";
        // Each word adds a "(title LIKE ? OR url LIKE ?)" group joined by AND, so two placeholders
        // per word; the double space after each group is part of the expected text.
        QTest::newRow("Chrome two words")
            << Browser::Chrome << 2 << QString() << false
            << "SELECT id, title, url FROM urls WHERE (title LIKE ? OR url LIKE ?)  AND "
               "(title LIKE ? OR url LIKE ?)  AND " +
                   plainFilter + " " + chromiumOrder + ";";
        // With no words the exclusion list directly follows WHERE.
        QTest::newRow("Chrome empty keyword, visited left out")
            << Browser::Chrome << 0 << "(12, 7)" << false
            << "SELECT id, title, url FROM urls WHERE id NOT IN (12, 7) AND " + plainFilter + " " +
                   chromiumOrder + ";";
        QTest::newRow("Chrome no condition")
            << Browser::Chrome << 0 << QString() << false
            << "SELECT id, title, url FROM urls WHERE " + plainFilter + " " + chromiumOrder + ";";
        // The Orion row reads history_items but uses the same ordering as the Chrome rows.
        QTest::newRow("Orion one word")
            << Browser::Orion << 1 << QString() << false
            << "SELECT id, title, url FROM history_items WHERE (title LIKE ? OR url LIKE ?)  AND " +
                   plainFilter + " " + chromiumOrder + ";";
        QTest::newRow("Safari word and exclusion")
            << Browser::Safari << 1 << "(4)" << false
            << "SELECT DISTINCT history_items.id, history_visits.title, history_items.url FROM "
               "history_items JOIN history_visits on history_items.id = "
               "history_visits.history_item "
               "WHERE (title LIKE ? OR url LIKE ?)  AND history_items.id NOT IN (4) AND "
               "history_visits.title IS NOT NULL AND history_visits.title != '' GROUP BY "
               "history_items.id ORDER BY history_visits.visit_time DESC LIMIT 50;";
        QTest::newRow("Firefox exclusion")
            << Browser::FireFox << 0 << "(1, 2)" << false
            << "SELECT DISTINCT moz_historyvisits.place_id, moz_places.title, moz_places.url FROM "
               "moz_historyvisits JOIN moz_places on moz_historyvisits.place_id = moz_places.id "
               "WHERE moz_historyvisits.place_id NOT IN (1, 2) AND moz_places.title IS NOT NULL "
               "AND moz_places.title != '' ORDER BY moz_places.last_visit_date DESC LIMIT 50;";
        // Visited statements take the stored list with IN instead of NOT IN, and no words.
        QTest::newRow("visited Chrome")
            << Browser::Chrome << 0 << "(12, 7, 40)" << true
            << "SELECT id, title, url FROM urls WHERE id IN (12, 7, 40) AND " + plainFilter + " " +
                   chromiumOrder + ";";
        QTest::newRow("visited Safari")
            << Browser::Safari << 0 << "(3)" << true
            << "SELECT DISTINCT history_items.id, history_visits.title, history_items.url FROM "
               "history_items JOIN history_visits on history_items.id = "
               "history_visits.history_item "
               "WHERE history_items.id IN (3) AND history_visits.title IS NOT NULL AND "
               "history_visits.title != '' GROUP BY history_items.id ORDER BY "
               "history_visits.visit_time DESC LIMIT 50;";
        QTest::newRow("visited Floorp")
            << Browser::Floorp << 0 << "(3)" << true
            << "SELECT DISTINCT moz_historyvisits.place_id, moz_places.title, moz_places.url FROM "
               "moz_historyvisits JOIN moz_places on moz_historyvisits.place_id = moz_places.id "
               "WHERE moz_historyvisits.place_id IN (3) AND moz_places.title IS NOT NULL AND "
               "moz_places.title != '' ORDER BY moz_places.last_visit_date DESC LIMIT 50;";
    }

    void statements() {
        QFETCH(Browser, browser);
        QFETCH(int, words);
        QFETCH(QString, excluded);
        QFETCH(bool, visited);
        QFETCH(QString, sql);
        if (visited) {
            QCOMPARE(visitedHistoryStatement(browser, excluded, 50), sql);
        } else {
            // An empty excluded column means no exclusion list, so nullopt is passed rather than
            // an empty string.
            const std::optional<QString> list =
                excluded.isEmpty() ? std::nullopt : std::optional<QString>(excluded);
            QCOMPARE(searchHistoryStatement(browser, words, list, 50), sql);
        }
    }

    void visitedIdList() {
        TestEnvironment env;
        // No stored entry, an empty stored list and a browser absent from the stored map each give
        // nullopt; a stored list comes back in stored order, in parentheses and comma-separated.
        QCOMPARE(visitedHistoryIDList(Browser::Chrome), std::nullopt);
        Settings::visitedHistory().write(
            {{rawValue(Browser::Chrome), {12, 7, 40}}, {rawValue(Browser::Brave), {}}});
        QCOMPARE(visitedHistoryIDList(Browser::Chrome), QStringLiteral("(12, 7, 40)"));
        QCOMPARE(visitedHistoryIDList(Browser::Brave), std::nullopt);
        QCOMPARE(visitedHistoryIDList(Browser::Edge), std::nullopt);
    }

    // ---- Queries on each layout -------------------------------------------

    void queriesOnEachLayout_data() {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<BrowserProfileLayout::Table>("table");
        QTest::newRow("Chrome") << Browser::Chrome << BrowserProfileLayout::Table::Linux;
        QTest::newRow("Brave") << Browser::Brave << BrowserProfileLayout::Table::Linux;
        QTest::newRow("Firefox") << Browser::FireFox << BrowserProfileLayout::Table::Linux;
        QTest::newRow("Zen") << Browser::ZenBrowser << BrowserProfileLayout::Table::Linux;
        QTest::newRow("Safari") << Browser::Safari << BrowserProfileLayout::Table::MacOS;
        QTest::newRow("Orion") << Browser::Orion << BrowserProfileLayout::Table::MacOS;
    }

    void queriesOnEachLayout() {
        QFETCH(Browser, browser);
        QFETCH(BrowserProfileLayout::Table, table);
        TestEnvironment env(table);
        // Page 6's URL holds a literal "%", for the search on "100%" below.
        QVERIFY(HistoryDatabaseBuilder(layoutOf(browser))
                    .add(samplePages())
                    .add(entry(6, QStringLiteral("https://wild.example/100%_done"),
                               QStringLiteral("Progress"), 6))
                    .write(databasePathFor(browser)));

        // Every word must match title or address; untitled pages never show.
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral("git hub"), 50, browser)),
                 (QList<qint64>{1, 2, 5}));
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral("untitled"), 50, browser)),
                 QList<qint64>{});
        // Spaces alone split into no words, so every titled page returns, newest first, with page
        // 6, six hours old, last.
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral("  "), 50, browser)),
                 (QList<qint64>{1, 2, 3, 5, 6}));
        // A limit of 1 keeps only the newest match.
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral("github"), 1, browser)),
                 QList<qint64>{1});
        // A limit of 0 returns nothing.
        QCOMPARE(ids(searchHistory(browsers->connections, QString(), 0, browser)), QList<qint64>{});
        // Words are not escaped: "%" matches anything.
        QCOMPARE(searchHistory(browsers->connections, QStringLiteral("100%"), 50, browser).size(),
                 1);

        // Visited rows: latest visit first, and left out of the empty search.
        Settings::visitedHistory().write({{rawValue(browser), {5, 3, 4}}});
        // Id 4 is stored but has no title, so only 3 and 5 return, with 3 (three hours old) before
        // 5 (five hours); the empty search then leaves out all three stored ids.
        QCOMPARE(ids(visitedHistoryCommands(browsers->connections, 50, browser)),
                 (QList<qint64>{3, 5}));
        QCOMPARE(ids(searchHistory(browsers->connections, QString(), 50, browser)),
                 (QList<qint64>{1, 2, 6}));
        // A keyword of spaces is not empty: nothing is left out.
        QCOMPARE(ids(searchHistory(browsers->connections, QStringLiteral(" "), 50, browser)),
                 (QList<qint64>{1, 2, 3, 5, 6}));
        QVERIFY(env.output->lines().isEmpty());
    }

    void rowsOfOtherTypesAreSkipped() {
        TestEnvironment env;
        const QString source = databasePathFor(Browser::Chrome);
        QVERIFY(HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
                    .add(samplePages())
                    .write(source));
        // Rows 20 to 22 hold a blob title, a null URL and a blob URL, and they carry later visit
        // times than any sample page, so they sort first; only row 23 holds text in every column.
        execute(source, "INSERT INTO urls (id, url, title, last_visit_time) VALUES "
                        "(20, 'https://blob.example/', X'4E616D65', 99999999999999999),"
                        "(21, NULL, 'No address', 99999999999999998),"
                        "(22, X'68747470733A2F2F', 'Blob address', 99999999999999997),"
                        "(23, 'https://ok.example/', 'Typed right', 99999999999999996)");
        // The skipped rows still count against the limit.
        QCOMPARE(ids(searchHistory(browsers->connections, QString(), 3, Browser::Chrome)),
                 QList<qint64>{});
        QCOMPARE(ids(searchHistory(browsers->connections, QString(), 4, Browser::Chrome)),
                 QList<qint64>{23});
    }

    void noVisitedEntryDoesNotTouchTheDatabase() {
        TestEnvironment env;
        // With no stored visited ids the query returns before any connection is made, so not even
        // the snapshot folder appears.
        QVERIFY(visitedHistoryCommands(browsers->connections, 50, Browser::Chrome).isEmpty());
        QVERIFY2(!QFileInfo::exists(env.paths->roots().dataHome + "/Corvane"),
                 "no connection was made");
        QVERIFY(env.output->lines().isEmpty());
    }
};

QTEST_MAIN(HistoryTest)
#include "tst_history.moc"

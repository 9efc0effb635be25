#pragma once

#include "base/SQLiteDatabase.h"
#include "model/Browser.h"
#include "model/HistoryCommand.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class HistoryConnections;

/// The titled rows of one history database, held in memory in the order of the
/// history search statement (latest visit first), so `searchHistory` can be
/// answered without walking and sorting the table for every typed letter.
///
/// Words are matched with SQLite's own `sqlite3_strlike`, so LIKE keeps its
/// meaning exactly (ASCII-only case folding, "%" and "_" wildcards, no escape
/// character). A word of printable ASCII without wildcards is first looked for
/// in a lower-cased copy of the rows with `memmem`; that only skips rows that
/// cannot match. Where the rows cannot reproduce the statement the answer is
/// none and the caller runs the SQL: a database whose statement groups by url
/// and holds one url twice, Safari's (which groups visits), a value of an
/// unexpected type, a word longer than SQLite's LIKE pattern limit, or two
/// matching rows with the same visit time (SQLite may order those either way).
class HistoryRowCache final {
public:
    /// Reads every titled row of `browser`'s database. None when the rows
    /// cannot reproduce the statement or the read fails.
    static std::shared_ptr<const HistoryRowCache> build(const SQLiteConnection& connection,
                                                        Browser browser);

    /// The rows the search statement gives for `words` (each one bound as
    /// "%word%" to title and url), leaving out `excludedIds`, at most `limit`
    /// (a negative limit means none); none when the statement must be run.
    std::optional<QList<HistoryCommand>>
    search(const QStringList& words, const QSet<qint64>& excludedIds, qint64 limit) const;

    /// Bytes held by the rows.
    std::size_t memoryBytes() const;
    qsizetype rowCount() const { return static_cast<qsizetype>(rows_.size()); }

private:
    struct Row {
        qint64 id;
        std::uint32_t title;  ///< offset of the title in `text_`, NUL-terminated
        std::uint32_t url;    ///< offset of the url in `text_`, NUL-terminated
        std::uint32_t folded; ///< offset of "title\nurl\n" lower-cased in `folded_`
        std::uint8_t keyType; ///< SQLITE_INTEGER, SQLITE_FLOAT or SQLITE_NULL
        double realKey;
        qint64 intKey;
    };
    bool sameVisitTime(const Row& a, const Row& b) const;
    bool matches(const Row& row, const std::vector<std::string>& patterns) const;

    std::vector<Row> rows_;
    std::string text_;
    std::string folded_;
    int likePatternLimit_ = 50000;
};

/// The row caches of every browser's history, each tied to the connection it
/// was read from: a refreshed snapshot (a new connection) or a changed file
/// (Safari, Orion) makes it rebuild, off the main thread. Until a cache is
/// ready the statement runs as before.
class HistoryRowCaches final {
public:
    /// The caches read the databases of `connections`, which must outlive
    /// them; keywords are split into words as the statement's caller does.
    explicit HistoryRowCaches(HistoryConnections& connections);
    ~HistoryRowCaches();

    /// `searchHistory(connections, keyword, limit, browser)`, from the cache
    /// when it can.
    /// Main thread only (reads the visited rows setting).
    QList<HistoryCommand> searchHistory(const QString& keyword, qint64 limit, Browser browser);

    /// Waits until no cache is being built (tests and benchmarks).
    void waitForBuilds();
    /// Bytes held by the ready caches.
    std::size_t memoryBytes() const;

private:
    struct Slot {
        std::weak_ptr<SQLiteConnection> connection;
        std::shared_ptr<const HistoryRowCache> cache;
        bool building = false;
        bool unusable = false;
        QList<QDateTime> fileTimes;
    };
    /// The ready cache of `browser` for `connection`, starting a build when
    /// there is none or it is stale.
    std::shared_ptr<const HistoryRowCache>
    readyCache(Browser browser, const std::shared_ptr<SQLiteConnection>& connection);

    HistoryConnections& connections_;
    mutable std::mutex lock_;
    std::array<Slot, 21> slots_;
    int pendingBuilds_ = 0;
    std::condition_variable buildsDone_;
};

} // namespace corvane

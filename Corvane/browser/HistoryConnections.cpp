#include "HistoryConnections.h"

#include "browser/HistorySnapshot.h"
#include "platform/OutputSink.h"
#include "platform/Paths.h"
#include "platform/Services.h"

#include <filesystem>
#include <system_error>

namespace corvane {
namespace {

namespace fs = std::filesystem;

/// The files SQLite opens when it reads a database: the database itself, its
/// write-ahead log, its rollback journal and the log's index. It opens them
/// with a plain blocking open, so a FIFO at any of them would freeze the read.
const QStringList& sqliteFiles() {
    static const QStringList suffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-journal"),
                                      QStringLiteral("-shm")};
    return suffixes;
}

/// The first of the files SQLite would open for `database` that is there but
/// is no regular file (a link is followed), or empty.
QString specialFileAmong(const QString& database) {
    for (const QString& suffix : sqliteFiles()) {
        const QString path = database + suffix;
        std::error_code error;
        const fs::file_status status = fs::status(fs::path(path.toStdU16String()), error);
        if (fs::exists(status) && !fs::is_regular_file(status))
            return path;
    }
    return {};
}

/// Removes what is no regular file where SQLite will open the snapshot: the
/// folder is the program's own, so nothing there is anyone else's to keep.
/// The path of one that could not be removed, or empty.
QString removeSpecialFiles(const QString& snapshot) {
    for (const QString& suffix : sqliteFiles()) {
        const fs::path path((snapshot + suffix).toStdU16String());
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (!fs::exists(status) || fs::is_regular_file(status))
            continue;
        fs::remove(path, error);
        if (error)
            return snapshot + suffix;
    }
    return {};
}

} // namespace

std::shared_ptr<SQLiteConnection> createHistoryDBDonnection(BrowserCatalogue& catalogue,
                                                            Browser browser) {
    const std::optional<QString> database = historyDatabaseURL(catalogue, browser);
    if (!database)
        return nullptr;
    const QString snapshot = historySnapshotURL(browser, *database);
    const bool copied = *database != snapshot;
    if (copied) {
        // Makes the data folder (private) or takes an existing one back to
        // 0700; one that cannot be made private (another user's, a link that
        // leads nowhere) gets no copy of the user's history.
        if (platform::paths().appDataDirectory().isEmpty())
            return nullptr;
        copyHistorySnapshot(*database, snapshot);
    }
    // A database read in place, and the journal and log beside it, are the
    // browser's files: when one is no regular file the database is not
    // opened. In the snapshot's own folder such a file is removed.
    const QString special = copied ? removeSpecialFiles(snapshot) : specialFileAmong(snapshot);
    if (!special.isEmpty()) {
        platform::output().printLine(QStringLiteral("createHistoryDBDonnection() %1 is not a "
                                                    "regular file")
                                         .arg(special));
        return nullptr;
    }
    SQLiteError error;
    auto connection = SQLiteConnection::openReadOnly(snapshot, &error);
    if (!connection) {
        platform::output().printLine(QStringLiteral("createHistoryDBDonnection() ") +
                                     error.localizedDescription());
        return nullptr;
    }
    // Every list rebuild queries the whole table: keep its pages in memory.
    // Only our own snapshot is memory-mapped; a database another program may
    // shrink while we read it (Safari's, Orion's) is read with plain reads.
    connection->execute(QStringLiteral("PRAGMA cache_size = -16384"));
    if (copied)
        connection->execute(QStringLiteral("PRAGMA mmap_size = 268435456"));
    return connection;
}

std::shared_ptr<SQLiteConnection> HistoryConnections::historyConnection(Browser browser) {
    if (browser == Browser::NetNewsWire)
        return nullptr;
    std::lock_guard guard(lock_);
    Slot& slot = slots_[static_cast<size_t>(browser)];
    if (!slot.made) {
        slot.connection = createHistoryDBDonnection(catalogue_, browser);
        slot.made = true;
    }
    return slot.connection;
}

void HistoryConnections::refreshHistorySnapshot(Browser browser) {
    if (!needsHistorySnapshot(catalogue_, browser))
        return;
    resetHistoryConnection(browser);
    std::lock_guard guard(lock_);
    Slot& slot = slots_[static_cast<size_t>(browser)];
    slot.connection = createHistoryDBDonnection(catalogue_, browser);
    slot.made = true;
}

void HistoryConnections::resetHistoryConnection(Browser browser) {
    std::shared_ptr<SQLiteConnection> closing;
    {
        std::lock_guard guard(lock_);
        Slot& slot = slots_[static_cast<size_t>(browser)];
        closing = std::move(slot.connection);
        slot = Slot{};
    }
    // `closing` goes away here, outside the lock.
}

} // namespace corvane

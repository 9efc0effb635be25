#include "HistoryConnections.h"

#include "browser/HistorySnapshot.h"
#include "platform/OutputSink.h"
#include "platform/Paths.h"
#include "platform/Services.h"

#include <QFileInfo>

namespace corvane {

std::shared_ptr<SQLiteConnection> createHistoryDBDonnection(BrowserCatalogue& catalogue,
                                                            Browser browser) {
    const std::optional<QString> database = historyDatabaseURL(catalogue, browser);
    if (!database)
        return nullptr;
    const QString snapshot = historySnapshotURL(browser, *database);
    const bool copied = *database != snapshot;
    if (copied) {
        // Makes the data folder (private) or takes an existing one back to 0700.
        platform::paths().appDataDirectory();
        copyHistorySnapshot(*database, snapshot);
    }
    // A database read in place is the browser's file: a FIFO there would block
    // the open, so anything that is no regular file is not opened.
    if (!copied && QFileInfo::exists(snapshot) && !QFileInfo(snapshot).isFile()) {
        platform::output().printLine(QStringLiteral("createHistoryDBDonnection() %1 is not a "
                                                    "regular file")
                                         .arg(snapshot));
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

#pragma once

#include "base/SQLiteDatabase.h"
#include "model/Browser.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

/// Copies the browser's database when it is read through a snapshot (the copy's
/// outcome does not matter here), then opens the file to read read-only. None
/// when the browser has no history database; a failed open prints
/// "createHistoryDBDonnection()", a space and the error, and gives none.
std::shared_ptr<SQLiteConnection> createHistoryDBDonnection(Browser browser);

/// One read-only history connection per browser, made on first use and kept:
/// the databases are opened once per process rather than per query. What the
/// first use made (a connection, or none after a failed open) stays until
/// `refreshHistorySnapshot` replaces it, so a failed open is not retried.
class HistoryConnections final {
public:
    /// The one table of the process.
    static HistoryConnections& shared();

    /// The browser's connection, made by `createHistoryDBDonnection` on first
    /// use; none for `NetNewsWire`. The Firefox family's bookmark query runs on
    /// it too.
    std::shared_ptr<SQLiteConnection> historyConnection(Browser browser);

    /// Copies a snapshot browser's database again and reopens it. Does nothing
    /// for Safari and Orion (read in place) or without a history database.
    void refreshHistorySnapshot(Browser browser);

    /// Empties the browser's slot, closing its connection once no reader holds it.
    void resetHistoryConnection(Browser browser);

    /// Test hook: empties every slot, so the next use starts as at process start.
    static void resetForTesting();

private:
    HistoryConnections() = default;

    struct Slot {
        bool made = false;
        std::shared_ptr<SQLiteConnection> connection;
    };

    std::mutex lock_; // held while a slot is made, so a database is copied once
    std::array<Slot, 21> slots_;
};

/// `HistoryConnections::shared().historyConnection(browser)`.
std::shared_ptr<SQLiteConnection> historyConnection(Browser browser);
/// `HistoryConnections::shared().refreshHistorySnapshot(browser)`.
void refreshHistorySnapshot(Browser browser);
/// `HistoryConnections::shared().resetHistoryConnection(browser)`.
void resetHistoryConnection(Browser browser);

} // namespace corvane

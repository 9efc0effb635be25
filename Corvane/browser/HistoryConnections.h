#pragma once

#include "base/SQLiteDatabase.h"
#include "model/Browser.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

class BrowserCatalogue;

/// Copies the browser's database when it is read through a snapshot (the copy's
/// outcome does not matter here), then opens the file to read read-only. None
/// when the browser has no history database; a failed open prints
/// "createHistoryDBDonnection()", a space and the error, and gives none.
std::shared_ptr<SQLiteConnection> createHistoryDBDonnection(BrowserCatalogue& catalogue,
                                                            Browser browser);

/// One read-only history connection per browser, made on first use and kept:
/// the databases are opened once rather than per query (the application
/// context holds the table the program uses). What the
/// first use made (a connection, or none after a failed open) stays until
/// `refreshHistorySnapshot` replaces it, so a failed open is not retried.
class HistoryConnections final {
public:
    /// Finds the databases through `catalogue`, which must outlive the table.
    explicit HistoryConnections(BrowserCatalogue& catalogue)
        : catalogue_(catalogue) {}
    HistoryConnections(const HistoryConnections&) = delete;
    HistoryConnections& operator=(const HistoryConnections&) = delete;

    /// Where the table finds the browsers' files.
    BrowserCatalogue& catalogue() const { return catalogue_; }

    /// The browser's connection, made by `createHistoryDBDonnection` on first
    /// use; none for `NetNewsWire`. The Firefox family's bookmark query runs on
    /// it too.
    std::shared_ptr<SQLiteConnection> historyConnection(Browser browser);

    /// Copies a snapshot browser's database again and reopens it. Does nothing
    /// for Safari and Orion (read in place) or without a history database.
    void refreshHistorySnapshot(Browser browser);

    /// Empties the browser's slot, closing its connection once no reader holds it.
    void resetHistoryConnection(Browser browser);

private:
    struct Slot {
        bool made = false;
        std::shared_ptr<SQLiteConnection> connection;
    };

    BrowserCatalogue& catalogue_;
    std::mutex lock_; // held while a slot is made, so a database is copied once
    std::array<Slot, 21> slots_;
};

} // namespace corvane

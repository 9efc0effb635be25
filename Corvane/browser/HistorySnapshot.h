#pragma once

#include "browser/BrowserFiles.h"
#include "model/Browser.h"

#include <QString>
#include <optional>

namespace corvane {

/// Where a browser's history database lies, and where the program reads it.
///
/// Safari's "History.db" and Orion's "history" are read where they lie. Every
/// other browser's database is copied with its write-ahead log into a snapshot
/// of the program's own ("Corvane/<bundle identifier>/History.sqlite", or
/// "places.sqlite" for the Firefox family, under the data home) and read there,
/// so the browser's own files are never held open or locked.

/// The browser's history database: the profile folder plus "History.db"
/// (Safari), "history" (Orion) or "History" (Chromium-like); for the Firefox
/// family the places database of `bookmarksFileURL`. None for `NetNewsWire` and
/// for a browser without a profile folder in the installed layout.
std::optional<QString> historyDatabaseURL(BrowserCatalogue& catalogue, Browser browser);

/// The file the program opens: the database itself for Safari and Orion, else
/// the snapshot file under the program's data folder. None when there is no
/// history database. Nothing is created here.
std::optional<QString> historySnapshotURL(BrowserCatalogue& catalogue, Browser browser);

/// `historySnapshotURL` for a history database already located at `database`,
/// so a caller that holds both locations looks the database up only once (for
/// the Firefox family that lookup may list the profiles folder).
QString historySnapshotURL(Browser browser, const QString& database);

/// Both locations exist and differ: the database is read through a copy.
bool needsHistorySnapshot(BrowserCatalogue& catalogue, Browser browser);

/// Copies `source` (and `source` + "-wal" when there is one) to `snapshot`
/// through a staging folder ("Staging" beside the snapshot), so a failed copy
/// leaves the previous snapshot in place. The browser may write while it is
/// copied, so the staged pair replaces the snapshot only when it opens
/// read-only and passes `PRAGMA quick_check`; a torn copy is made again, up to
/// three times in all, and a copy that stays unsound counts as a failed copy.
/// A browser in rollback-journal mode rewrites pages of the database itself, so
/// such a source is copied only while no transaction is under way (no active
/// "-journal") and the copy counts only when the source did not change while
/// it was copied. A source that is no database at all is not copied; one over
/// 1 GiB, or one the disk has no room for, neither (one printed line), nor one
/// whose "-journal" or "-wal" is a FIFO, device or folder (one printed line):
/// every file beside the source is opened without blocking. The
/// source's "-shm" file is never copied. Folders made on the way are private
/// (0700) and the copied files are readable by their owner only (0600): they
/// hold the user's browsing history. Other failures are not reported; the open
/// that follows tells.
void copyHistorySnapshot(const QString& source, const QString& snapshot);

} // namespace corvane

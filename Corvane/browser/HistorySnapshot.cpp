#include "HistorySnapshot.h"

#include "base/SQLiteDatabase.h"
#include "browser/BrowserFiles.h"
#include "platform/OutputSink.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace corvane {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

/// Makes `path` and any missing parent, each new folder 0700. Folders that
/// already exist keep their mode.
bool makePrivateFolders(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makePrivateFolders(parent))
        return false;
    std::error_code error;
    fs::create_directory(toPath(path), error);
    if (error && !QFileInfo(path).isDir())
        return false;
    fs::permissions(toPath(path), fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

void removeQuietly(const QString& path) {
    std::error_code error;
    fs::remove(toPath(path), error);
}

void removeTreeQuietly(const QString& path) {
    std::error_code error;
    fs::remove_all(toPath(path), error);
}

void moveQuietly(const QString& from, const QString& to) {
    std::error_code error;
    fs::rename(toPath(from), toPath(to), error);
}

/// How often a copy is made again when the staged one is not a sound
/// database: the browser may commit or checkpoint between the copy of its
/// database and the copy of its log, which tears the pair.
constexpr int kCopyAttempts = 3;

/// Whether the staged copy at `path` (with its "-wal" beside it) is a sound
/// database: it opens read-only and `PRAGMA quick_check` answers "ok". The
/// check leaves a "-shm" beside the staged file, which the staging folder's
/// removal takes away.
bool isSoundDatabase(const QString& path) {
    const std::shared_ptr<SQLiteConnection> connection = SQLiteConnection::openReadOnly(path);
    if (!connection)
        return false;
    std::optional<SQLiteStatement> check =
        SQLiteStatement::prepare(*connection, QStringLiteral("PRAGMA quick_check"));
    return check && check->step() == SQLiteStatement::Step::Row &&
           check->columnText(0) == QStringLiteral("ok");
}

/// A history database far beyond any real one (a damaged or hostile file) is
/// not copied: the copy would fill the disk and take long.
constexpr qint64 kMaxSourceBytes = qint64(1) << 30;

/// Room left free on the snapshot's disk after a copy.
constexpr qint64 kFreeSpaceReserve = qint64(64) << 20;

/// What a copy can tell about the source from outside, without opening it as a
/// database: its size and time, its header and whether a rollback journal is
/// active beside it. Equal states before and after a copy, with no journal
/// active, mean no transaction of a rollback-journal writer touched the
/// database file while it was copied.
constexpr qint64 kWalHeaderSize = 32;

struct SourceState {
    qint64 size = -1;
    fs::file_time_type modified;
    QByteArray header; ///< the first 100 bytes: the change counter among them
    bool journalActive = false;
    /// The log's header: its salts change each time the writer starts the log
    /// over, after a checkpoint moved its pages into the database file.
    QByteArray walHeader;
    /// A FIFO, device or folder where the database's journal or log belongs
    /// (its path), or empty. Such a source is not copied.
    QString specialCompanion;

    bool isDatabase() const { return header.startsWith(QByteArrayLiteral("SQLite format 3\0")); }
    /// A database in write-ahead-log mode (file format version 2).
    bool usesWal() const { return header.size() > 18 && header.at(18) == 2; }
    bool operator==(const SourceState&) const = default;
};

/// The first `count` bytes of the file at `path`, opened without blocking;
/// empty when it is missing or unreadable. `*special` is set when something
/// that is no regular file lies there.
QByteArray leadingBytes(const QString& path, qint64 count, bool* special = nullptr) {
    const platform::RegularFile::Contents head = platform::RegularFile::readHead(path, count);
    if (special)
        *special = head.outcome == platform::RegularFile::Contents::Outcome::Refused;
    return head.bytes;
}

SourceState sourceState(const QString& source) {
    SourceState state;
    std::error_code error;
    const fs::path path = toPath(source);
    if (!fs::is_regular_file(path, error))
        return state;
    state.size = qint64(fs::file_size(path, error));
    state.modified = fs::last_write_time(path, error);
    if (error)
        return SourceState{};
    state.header = leadingBytes(source, 100);
    // A journal whose header still carries its magic belongs to a transaction
    // that has not committed (or was cut off): the database file may hold some
    // of its pages and not others. A committed one is deleted, truncated or has
    // its header zeroed, depending on the writer's journal mode.
    static const QByteArray journalMagic = QByteArray::fromHex("d9d505f920a163d7");
    const QString journal = source + QStringLiteral("-journal");
    const QString wal = source + QStringLiteral("-wal");
    bool special = false;
    state.journalActive = leadingBytes(journal, journalMagic.size(), &special) == journalMagic;
    if (special)
        state.specialCompanion = journal;
    state.walHeader = leadingBytes(wal, kWalHeaderSize, &special);
    if (special)
        state.specialCompanion = wal;
    return state;
}

qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

/// Bytes the user may still write on the disk that holds `folder`; -1 when
/// unknown.
qint64 freeBytes(const QString& folder) {
    std::error_code error;
    const fs::space_info space = fs::space(toPath(folder), error);
    return error ? -1 : qint64(space.available);
}

/// The outcome of one staged copy: a sound database, a pair that is not one
/// (torn by a write), or no copy (a missing source, no database at all, an
/// unusable staging folder), which is not worth another attempt.
enum class StagedCopy { Sound, Torn, Failed };

/// Copies `source` and its log into `staged` in a fresh staging folder.
StagedCopy stageCopy(const QString& source, const QString& staging, const QString& staged) {
    const QString wal = QStringLiteral("-wal");
    const SourceState before = sourceState(source);
    if (!before.specialCompanion.isEmpty()) {
        platform::output().printLine(
            QStringLiteral("copyHistorySnapshot() %1 is not a regular file; the database beside "
                           "it is not copied")
                .arg(before.specialCompanion));
        return StagedCopy::Failed;
    }
    if (!before.isDatabase())
        return StagedCopy::Failed;
    if (before.journalActive)
        return StagedCopy::Torn;
    removeTreeQuietly(staging);
    if (!makePrivateFolders(staging) || !platform::PrivateFile::copy(source, staged))
        return StagedCopy::Failed;
    platform::PrivateFile::copy(source + wal, staged + wal); // no log is fine
    // Tears that a structural check may not see. A rollback-journal writer
    // changes the database file in place, so a commit during the copy mixes
    // pages of two states. In WAL mode pages reach the database file only
    // through checkpoints, and while the log is not started over it still holds
    // every page a checkpoint moved; once it is (new salts), the copied log no
    // longer covers what changed in the database file during the copy.
    if (before.usesWal()) {
        if (leadingBytes(staged + wal, kWalHeaderSize) != before.walHeader)
            return StagedCopy::Torn;
    } else if (sourceState(source) != before) {
        return StagedCopy::Torn;
    }
    return isSoundDatabase(staged) ? StagedCopy::Sound : StagedCopy::Torn;
}

/// Whether a copy of `source` may be made beside `snapshot`: the source is not
/// far beyond any real history, and the disk has room for the copy. Prints one
/// line when it may not.
bool copyFits(const QString& source, const QString& snapshotFolder) {
    const qint64 bytes = fileSize(source) + fileSize(source + QStringLiteral("-wal"));
    if (bytes > kMaxSourceBytes) {
        platform::output().printLine(
            QStringLiteral("copyHistorySnapshot() %1 is %2 bytes, over the %3-byte limit; the "
                           "previous snapshot stays")
                .arg(source)
                .arg(bytes)
                .arg(kMaxSourceBytes));
        return false;
    }
    const qint64 free = freeBytes(snapshotFolder);
    if (free >= 0 && free < bytes + kFreeSpaceReserve) {
        platform::output().printLine(
            QStringLiteral("copyHistorySnapshot() not enough free space to copy %1 (%2 bytes, "
                           "%3 free); the previous snapshot stays")
                .arg(source)
                .arg(bytes)
                .arg(free));
        return false;
    }
    return true;
}

} // namespace

std::optional<QString> historyDatabaseURL(BrowserCatalogue& catalogue, Browser browser) {
    if (isFirefoxFamily(browser))
        return bookmarksFileURL(catalogue, browser);
    const std::optional<QString> profile = profileDirectory(browser);
    if (!profile)
        return std::nullopt;
    switch (browser) {
    case Browser::Safari:
        return *profile + QStringLiteral("/History.db");
    case Browser::Orion:
        return *profile + QStringLiteral("/history");
    case Browser::NetNewsWire:
        return std::nullopt;
    default:
        return *profile + QStringLiteral("/History");
    }
}

QString historySnapshotURL(Browser browser, const QString& database) {
    if (isSafariLike(browser))
        return database;
    const QString fileName = isFirefoxFamily(browser) ? QStringLiteral("places.sqlite")
                                                      : QStringLiteral("History.sqlite");
    return QDir(platform::paths().roots().dataHome).filePath(QStringLiteral("Corvane/")) +
           rawValue(browser) + QLatin1Char('/') + fileName;
}

std::optional<QString> historySnapshotURL(BrowserCatalogue& catalogue, Browser browser) {
    const std::optional<QString> database = historyDatabaseURL(catalogue, browser);
    if (!database)
        return std::nullopt;
    return historySnapshotURL(browser, *database);
}

bool needsHistorySnapshot(BrowserCatalogue& catalogue, Browser browser) {
    const std::optional<QString> database = historyDatabaseURL(catalogue, browser);
    return database && historySnapshotURL(browser, *database) != *database;
}

void copyHistorySnapshot(const QString& source, const QString& snapshot) {
    const QFileInfo snapshotInfo(snapshot);
    const QString staging = snapshotInfo.absolutePath() + QStringLiteral("/Staging");
    const QString staged = staging + QLatin1Char('/') + snapshotInfo.fileName();
    const QString wal = QStringLiteral("-wal");

    if (!makePrivateFolders(snapshotInfo.absolutePath()) ||
        !copyFits(source, snapshotInfo.absolutePath()))
        return;
    StagedCopy copy = StagedCopy::Torn;
    for (int attempt = 0; attempt < kCopyAttempts && copy == StagedCopy::Torn; ++attempt)
        copy = stageCopy(source, staging, staged);
    if (copy == StagedCopy::Sound) {
        removeQuietly(snapshot);
        removeQuietly(snapshot + wal);
        removeQuietly(snapshot + QStringLiteral("-shm"));
        moveQuietly(staged, snapshot);
        moveQuietly(staged + wal, snapshot + wal);
    }
    removeTreeQuietly(staging);
}

} // namespace corvane

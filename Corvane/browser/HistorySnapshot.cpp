#include "HistorySnapshot.h"

#include "base/SQLiteDatabase.h"
#include "browser/BrowserFiles.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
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

/// The outcome of one staged copy: a sound database, a pair that is not one
/// (torn by a write, or no database at all), or no copy (a missing source, an
/// unusable staging folder), which is not worth another attempt.
enum class StagedCopy { Sound, Torn, Failed };

/// Copies `source` and its log into `staged` in a fresh staging folder.
StagedCopy stageCopy(const QString& source, const QString& staging, const QString& staged) {
    const QString wal = QStringLiteral("-wal");
    removeTreeQuietly(staging);
    if (!makePrivateFolders(staging) || !platform::PrivateFile::copy(source, staged))
        return StagedCopy::Failed;
    platform::PrivateFile::copy(source + wal, staged + wal); // no log is fine
    return isSoundDatabase(staged) ? StagedCopy::Sound : StagedCopy::Torn;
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

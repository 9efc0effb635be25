#include "HistorySnapshot.h"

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

} // namespace

std::optional<QString> historyDatabaseURL(Browser browser) {
    if (isFirefoxFamily(browser))
        return bookmarksFileURL(browser);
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

std::optional<QString> historySnapshotURL(Browser browser) {
    const std::optional<QString> database = historyDatabaseURL(browser);
    if (!database)
        return std::nullopt;
    return historySnapshotURL(browser, *database);
}

bool needsHistorySnapshot(Browser browser) {
    const std::optional<QString> database = historyDatabaseURL(browser);
    return database && historySnapshotURL(browser, *database) != *database;
}

void copyHistorySnapshot(const QString& source, const QString& snapshot) {
    const QFileInfo snapshotInfo(snapshot);
    const QString staging = snapshotInfo.absolutePath() + QStringLiteral("/Staging");
    const QString staged = staging + QLatin1Char('/') + snapshotInfo.fileName();
    const QString wal = QStringLiteral("-wal");

    removeTreeQuietly(staging);
    if (makePrivateFolders(staging) && platform::PrivateFile::copy(source, staged)) {
        platform::PrivateFile::copy(source + wal, staged + wal); // no log is fine
        removeQuietly(snapshot);
        removeQuietly(snapshot + wal);
        removeQuietly(snapshot + QStringLiteral("-shm"));
        moveQuietly(staged, snapshot);
        moveQuietly(staged + wal, snapshot + wal);
    }
    removeTreeQuietly(staging);
}

} // namespace corvane

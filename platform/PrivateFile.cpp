#include "PrivateFile.h"

#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

} // namespace

bool PrivateFile::write(const QString& path, const QByteArray& bytes, QString* error) {
    return AtomicFile::replace(path, bytes, AtomicFile::Access::Private, error);
}

bool PrivateFile::copy(const QString& from, const QString& to) {
    std::error_code error;
    if (!fs::is_regular_file(toPath(from), error))
        return false;
    if (!fs::copy_file(toPath(from), toPath(to), fs::copy_options::none, error))
        return false;
    fs::permissions(toPath(to), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, error);
    if (error) {
        fs::remove(toPath(to), error);
        return false;
    }
    return true;
}

QString PrivateFile::unusedTimestampedPath(const QString& folder, const QString& prefix,
                                           const QString& extension) {
    const QString stem = QDir(folder).filePath(
        prefix + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    const QString suffix = QLatin1Char('.') + extension;
    QString path = stem + suffix;
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = stem + QStringLiteral("-%1").arg(n) + suffix;
    return QFileInfo::exists(path) ? QString() : path;
}

QString PrivateFile::moveAside(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString backup = unusedTimestampedPath(
        info.path(), info.completeBaseName() + QStringLiteral(".broken-"), extension);
    if (backup.isEmpty())
        return {};
    if (QFile::rename(path, backup) || copy(path, backup))
        return backup;
    return {};
}

} // namespace corvane::platform

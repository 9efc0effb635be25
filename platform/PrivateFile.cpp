#include "PrivateFile.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {
namespace {

/// Whether anything is at `path`, a symbolic link included (not followed).
bool taken(const QString& path) {
    struct stat facts {};
    return ::lstat(QFile::encodeName(path).constData(), &facts) == 0;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

QString timestampedStem(const QString& folder, const QString& prefix) {
    return QDir(folder).filePath(
        prefix + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
}

QString numberedPath(const QString& stem, const QString& extension, int n) {
    const QString suffix = QLatin1Char('.') + extension;
    return n < 2 ? stem + suffix : stem + QStringLiteral("-%1").arg(n) + suffix;
}

/// Makes a new 0600 file at `path` holding `bytes`, created exclusively;
/// synced to disk when `sync` says so.
bool writeNewFile(const QString& path, const QByteArray& bytes, bool sync, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL with O_CREAT never follows a link at the name: it fails instead.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool written =
        ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    const int code = errno;
    if (::close(fd) != 0 || !written) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(written ? errno : code));
        ::unlink(name.constData());
        return false;
    }
    return true;
}

} // namespace

bool PrivateFile::write(const QString& path, const QByteArray& bytes, QString* error) {
    return AtomicFile::replace(path, bytes, AtomicFile::Access::Private, error);
}

bool PrivateFile::createNew(const QString& path, const QByteArray& bytes, QString* error) {
    return writeNewFile(path, bytes, true, error);
}

bool PrivateFile::copy(const QString& from, const QString& to) {
    struct stat facts {};
    if (::stat(QFile::encodeName(from).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return false;
    const RegularFile::Contents contents =
        RegularFile::read(from, qint64(facts.st_size) * 2 + 4096);
    // A copy is a snapshot to read or a copy kept beside its original: not
    // synced, so copying a file another program keeps changing stays quick.
    return contents.isRead() && writeNewFile(to, contents.bytes, false, nullptr);
}

QString PrivateFile::unusedTimestampedPath(const QString& folder, const QString& prefix,
                                           const QString& extension) {
    const QString stem = timestampedStem(folder, prefix);
    for (int n = 1; n < 1000; ++n) {
        const QString path = numberedPath(stem, extension, n);
        if (!taken(path))
            return path;
    }
    return {};
}

QString PrivateFile::createTimestamped(const QString& folder, const QString& prefix,
                                       const QString& extension, const QByteArray& bytes) {
    const QString stem = timestampedStem(folder, prefix);
    for (int n = 1; n < 1000; ++n) {
        const QString path = numberedPath(stem, extension, n);
        QString error;
        if (createNew(path, bytes, &error))
            return path;
        if (!taken(path))
            return {}; // failed for another reason than the name (a full disk)
    }
    return {};
}

QString PrivateFile::moveAside(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString prefix = info.completeBaseName() + QStringLiteral(".broken-");
    const QString stem = timestampedStem(folder, prefix);
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 1000; ++n) {
        const QString backup = numberedPath(stem, extension, n);
        // Never over whatever holds the name, nor through a link planted there.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(backup).constData(),
                        RENAME_NOREPLACE) == 0)
            return backup;
        if (errno == EEXIST)
            continue;
        if (errno == EINVAL || errno == ENOSYS) { // the file system cannot refuse to replace
            if (taken(backup))
                continue;
            if (::rename(from.constData(), QFile::encodeName(backup).constData()) == 0)
                return backup;
        }
        return copy(path, backup) ? backup : QString();
    }
    return {};
}

} // namespace corvane::platform

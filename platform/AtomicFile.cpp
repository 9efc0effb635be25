#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {
namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

/// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, QByteArray path)
        : fd_(fd)
        , path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }

    int fd() const { return fd_; }
    const QByteArray& path() const { return path_; }

    /// Closes the descriptor; false (with errno set) when the close reports
    /// an error, which on some file systems is where a write fails.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void release() { path_.clear(); }

private:
    int fd_;
    QByteArray path_;
};

/// The file a write to `path` replaces: a symbolic link is followed, so the
/// link stays and the file it names gets the new bytes.
QString targetOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(info.symLinkTarget()).absoluteFilePath() : canonical;
}

/// Makes a new file beside `target`, created exclusively with `mode`.
std::optional<TemporaryFile> makeTemporaryFile(const QString& target, mode_t mode, int* code) {
    const QFileInfo info(target);
    const QString stem = QDir(info.absolutePath()).filePath(u'.' + info.fileName() + u'.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path =
            QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate(), 36) +
                              QStringLiteral(".tmp"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return std::optional<TemporaryFile>(std::in_place, fd, path);
        if (errno != EEXIST) {
            *code = errno;
            return std::nullopt;
        }
    }
    *code = EEXIST;
    return std::nullopt;
}

/// Writes all of `bytes`, going on after short writes; false with errno set
/// when a write fails (a full disk, a file-size limit, an I/O error).
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool AtomicFile::replace(const QString& path, const QByteArray& bytes, Access access,
                         QString* error) {
    const QString target = targetOf(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };

    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    // A new shared file gets the usual permissions through the umask.
    const mode_t createMode = access == Access::Private ? 0600 : 0666;
    int code = 0;
    std::optional<TemporaryFile> file = makeTemporaryFile(target, createMode, &code);
    if (!file)
        return fail(systemError(code));

    if (access == Access::Private || exists) {
        const mode_t mode =
            access == Access::Private ? mode_t(0600) : mode_t(existing.st_mode & 07777);
        if (::fchmod(file->fd(), mode) != 0)
            return fail(systemError(errno));
    }
    if (!writeAll(file->fd(), bytes))
        return fail(systemError(errno));
    if (::fsync(file->fd()) != 0)
        return fail(systemError(errno));
    struct stat written {};
    if (::fstat(file->fd(), &written) != 0)
        return fail(systemError(errno));
    if (qint64(written.st_size) != qint64(bytes.size()))
        return fail(QStringLiteral("only %1 of %2 bytes reached the disk")
                        .arg(qint64(written.st_size))
                        .arg(bytes.size()));
    if (!file->close())
        return fail(systemError(errno));
    if (::rename(file->path().constData(), QFile::encodeName(target).constData()) != 0)
        return fail(systemError(errno));
    file->release();

    // The rename itself lasts once the folder is synced too.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace corvane::platform

#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
    TemporaryFile(TemporaryFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
        , path_(std::exchange(other.path_, {})) {}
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

/// Makes the rename that put a file in place last: the folder is synced too.
void syncFolderOf(const QString& target) {
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

struct AtomicFile::Replacement::Parts {
    QString target;
    TemporaryFile file;
    bool displaced = false;
    bool swapped = false; // by swapIn, not yet synced
};

AtomicFile::Replacement::Replacement(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)) {}
AtomicFile::Replacement::Replacement(Replacement&&) noexcept = default;
AtomicFile::Replacement& AtomicFile::Replacement::operator=(Replacement&&) noexcept = default;
AtomicFile::Replacement::~Replacement() = default;

std::optional<AtomicFile::Replacement> AtomicFile::Replacement::prepare(const QString& path,
                                                                        const QByteArray& bytes,
                                                                        Access access,
                                                                        QString* error, Sync sync) {
    const QString target = targetOf(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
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
    struct stat written {};
    if (::fstat(file->fd(), &written) != 0)
        return fail(systemError(errno));
    if (qint64(written.st_size) != qint64(bytes.size()))
        return fail(QStringLiteral("only %1 of %2 bytes reached the disk")
                        .arg(qint64(written.st_size))
                        .arg(bytes.size()));
    if (sync == Sync::BeforeSwap && ::fsync(file->fd()) != 0)
        return fail(systemError(errno));
    return Replacement(std::make_unique<Parts>(Parts{target, std::move(*file), false, false}));
}

bool AtomicFile::Replacement::syncAndClose(QString* error) {
    if (::fsync(parts_->file.fd()) != 0 || !parts_->file.close()) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    return true;
}

AtomicFile::Replacement::Swap AtomicFile::Replacement::swapIn(bool fileExists, QString* error) {
    const QByteArray from = parts_->file.path();
    const QByteArray to = QFile::encodeName(parts_->target);
    // Swapping the two files, rather than renaming over the old one, keeps
    // the old one at hand: a writer that replaced it after the caller's last
    // look is not lost unseen. Without a file, the new one goes in only while
    // the name is still free.
    const unsigned int flags = fileExists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0) {
        parts_->swapped = true;
        parts_->displaced = fileExists;
        return Swap::Done;
    }
    const int code = errno;
    if ((fileExists && code == ENOENT) || (!fileExists && code == EEXIST))
        return Swap::Raced;
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
        if (error)
            *error = systemError(code);
        return Swap::Failed;
    }
    // The file system swaps nothing: an ordinary rename, which writes over
    // whatever is there, of a file synced first.
    if (!syncAndClose(error))
        return Swap::Failed;
    if (::rename(from.constData(), to.constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return Swap::Failed;
    }
    parts_->file.release();
    syncFolderOf(parts_->target);
    return Swap::Done;
}

bool AtomicFile::Replacement::keep(QString* error) {
    if (!parts_->swapped)
        return true; // put in place by an ordinary rename, synced before
    const QByteArray from = parts_->file.path();
    const QByteArray to = QFile::encodeName(parts_->target);
    // Synced now that it stays (at once when prepared with Sync::OnKeep).
    // Should the sync fail (a write error that only shows now), the swap is
    // undone: the old file goes back, or the name is freed again.
    if (!syncAndClose(error)) {
        if (parts_->displaced)
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        else
            ::rename(to.constData(), from.constData());
        return false;
    }
    if (!parts_->displaced)
        parts_->file.release();
    syncFolderOf(parts_->target);
    return true;
}

QString AtomicFile::Replacement::displacedPath() const {
    return parts_->displaced ? QFile::decodeName(parts_->file.path()) : QString();
}

bool AtomicFile::replace(const QString& path, const QByteArray& bytes, Access access,
                         QString* error) {
    std::optional<Replacement> replacement = Replacement::prepare(path, bytes, access, error);
    if (!replacement || !replacement->syncAndClose(error))
        return false;
    Replacement::Parts& parts = *replacement->parts_;
    if (::rename(parts.file.path().constData(), QFile::encodeName(parts.target).constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    parts.file.release();
    syncFolderOf(parts.target);
    return true;
}

int AtomicFile::removeLeftovers(const QString& path) {
    const QString target = targetOf(path);
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    // Exactly the names makeTemporaryFile gives.
    const QRegularExpression name(QStringLiteral("^\\.%1\\.[0-9a-z]+\\.tmp$")
                                      .arg(QRegularExpression::escape(info.fileName())));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    int removed = 0;
    for (const QFileInfo& entry :
         folder.entryInfoList({u'.' + info.fileName() + QStringLiteral(".*.tmp")},
                              QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!name.match(entry.fileName()).hasMatch() || !entry.isFile() ||
            entry.lastModified() > old)
            continue;
        removed += QFile::remove(entry.absoluteFilePath());
    }
    return removed;
}

} // namespace corvane::platform

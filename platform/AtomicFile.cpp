#include "AtomicFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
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

std::atomic<bool> exchangeRefused{false};

/// The check part of a temporary name: what tells the names this class gives
/// from a file of the user's that happens to look alike.
QString nameCheck(const QString& fileName, const QString& random) {
    const QByteArray digest = QCryptographicHash::hash(
        (QStringLiteral("corvane temporary file:") + fileName + u':' + random).toUtf8(),
        QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(8));
}

/// ".<name>.<random>-<check>.tmp"
QString temporaryName(const QString& fileName, const QString& random) {
    return u'.' + fileName + u'.' + random + u'-' + nameCheck(fileName, random) +
           QStringLiteral(".tmp");
}

bool isTemporaryName(const QString& fileName, const QString& candidate) {
    static const QRegularExpression shape(
        QStringLiteral("^\\.(.+)\\.([0-9a-z]+)-([0-9a-f]{8})\\.tmp$"));
    const QRegularExpressionMatch match = shape.match(candidate);
    return match.hasMatch() && match.captured(1) == fileName &&
           match.captured(3) == nameCheck(fileName, match.captured(2));
}

/// Makes a new file beside `target`, created exclusively with `mode` and
/// locked while this process works on it, so another writer's clean-up
/// leaves it alone.
std::optional<TemporaryFile> makeTemporaryFile(const QString& target, mode_t mode, int* code) {
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString random = QString::number(QRandomGenerator::global()->generate64(), 36);
        const QByteArray path =
            QFile::encodeName(folder.filePath(temporaryName(info.fileName(), random)));
        const int fd =
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return std::optional<TemporaryFile>(std::in_place, fd, path);
        }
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
    bool swapped = false;
    // The file the swap took out of place, held open and locked so no other
    // writer's clean-up removes it while it is merged; -1 when none.
    int displacedFd = -1;
    bool displacedRemoved = false;
};

AtomicFile::Replacement::Replacement(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)) {}
AtomicFile::Replacement::Replacement(Replacement&&) noexcept = default;
AtomicFile::Replacement& AtomicFile::Replacement::operator=(Replacement&&) noexcept = default;
AtomicFile::Replacement::~Replacement() {
    if (!parts_)
        return;
    if (parts_->displacedFd >= 0)
        ::close(parts_->displacedFd);
    // A displaced file not yet merged stays where it is: a leftover that the
    // next start merges. The new version, once in place, is the file itself.
    if (parts_->swapped)
        parts_->file.release();
}

std::optional<AtomicFile::Replacement> AtomicFile::Replacement::prepare(const QString& path,
                                                                        const QByteArray& bytes,
                                                                        Access access,
                                                                        QString* error) {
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
    if (::fsync(file->fd()) != 0)
        return fail(systemError(errno));
    return Replacement(std::make_unique<Parts>(Parts{target, std::move(*file)}));
}

AtomicFile::Replacement::Swap AtomicFile::Replacement::swapIn(bool fileExists, QString* error,
                                                              Overwrite overwrite) {
    const QByteArray from = parts_->file.path();
    const QByteArray to = QFile::encodeName(parts_->target);
    // Swapping the two files, rather than renaming over the old one, keeps
    // the old one at hand: a writer that replaced it after the caller's last
    // look is not lost unseen. Without a file, the new one goes in only while
    // the name is still free.
    const unsigned int flags = fileExists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    int code = EINVAL;
    if (!(fileExists && exchangeRefused.load()) &&
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0) {
        parts_->swapped = true;
        if (fileExists) {
            parts_->displacedFd =
                ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (parts_->displacedFd >= 0)
                ::flock(parts_->displacedFd, LOCK_EX | LOCK_NB);
        } else {
            parts_->file.release();
        }
        return Swap::Done;
    }
    if (!(fileExists && exchangeRefused.load()))
        code = errno;
    if ((fileExists && code == ENOENT) || (!fileExists && code == EEXIST))
        return Swap::Raced;
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
        if (error)
            *error = systemError(code);
        return Swap::Failed;
    }
    if (overwrite == Overwrite::Never && fileExists)
        return Swap::Raced;
    // The file system swaps nothing: an ordinary rename, which writes over
    // whatever is there. The new version was synced when it was prepared, so
    // nothing waits between the caller's last check and this.
    if (::rename(from.constData(), to.constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return Swap::Failed;
    }
    parts_->file.release();
    return Swap::Done;
}

bool AtomicFile::Replacement::keep(QString* error) {
    if (parts_->file.fd() >= 0 && !parts_->file.close()) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    syncFolderOf(parts_->target);
    return true;
}

QString AtomicFile::Replacement::displacedPath() const {
    return parts_->swapped && parts_->displacedFd >= 0 && !parts_->displacedRemoved
               ? QFile::decodeName(parts_->file.path())
               : QString();
}

void AtomicFile::Replacement::removeDisplaced() {
    if (parts_->displacedFd < 0 || parts_->displacedRemoved)
        return;
    ::unlink(parts_->file.path().constData());
    parts_->displacedRemoved = true;
}

void AtomicFile::setExchangeRefused(bool refused) {
    exchangeRefused.store(refused);
}

bool AtomicFile::replace(const QString& path, const QByteArray& bytes, Access access,
                         QString* error) {
    std::optional<Replacement> replacement = Replacement::prepare(path, bytes, access, error);
    if (!replacement)
        return false;
    Replacement::Parts& parts = *replacement->parts_;
    if (!parts.file.close()) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    if (::rename(parts.file.path().constData(), QFile::encodeName(parts.target).constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    parts.file.release();
    syncFolderOf(parts.target);
    return true;
}

QStringList AtomicFile::leftovers(const QString& path) {
    const QString target = targetOf(path);
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    QStringList found;
    for (const QString& name : folder.entryList({u'.' + info.fileName() + QStringLiteral(".*.tmp")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryName(info.fileName(), name))
            continue;
        const QString candidate = folder.filePath(name);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue; // a link, or gone
        struct stat facts {};
        const bool regular =
            ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_uid == ::geteuid();
        // A running writer holds its files locked.
        const bool free = regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (free)
            found.append(candidate);
    }
    return found;
}

int AtomicFile::removeLeftovers(const QString& path) {
    int removed = 0;
    for (const QString& leftover : leftovers(path))
        removed += ::unlink(QFile::encodeName(leftover).constData()) == 0;
    return removed;
}

} // namespace corvane::platform

#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {
namespace {

using Outcome = RegularFile::Contents::Outcome;

RegularFile::Contents outcome(Outcome kind, QString problem) {
    return {kind, {}, std::move(problem)};
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("is larger than %1 bytes").arg(maxBytes);
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

/// Opens `path` without blocking and checks it is a regular file. `Read`
/// (with nothing read yet) when it is: its descriptor is in `*fd`, for the
/// caller to close, and its size in `*size`; else the outcome that ends the
/// read (an open descriptor is still handed over).
RegularFile::Contents openRegular(const QString& path, int* fd, qint64* size) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one; it changes nothing for a regular file.
    *fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (*fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return outcome(Outcome::Missing, QStringLiteral("does not exist"));
        if (code == ENXIO || code == ENODEV || code == EOPNOTSUPP)
            return outcome(Outcome::Refused, QStringLiteral("is not a regular file"));
        return outcome(Outcome::Failed, systemError(code));
    }
    struct stat facts {};
    if (::fstat(*fd, &facts) != 0)
        return outcome(Outcome::Failed, systemError(errno));
    if (!S_ISREG(facts.st_mode))
        return outcome(Outcome::Refused, QStringLiteral("is not a regular file"));
    *size = qint64(facts.st_size);
    return outcome(Outcome::Read, {});
}

/// Reads from `fd` until the end, or until `limit` bytes are in hand, starting
/// with room for `expected` bytes. More than `limit` bytes are never read.
/// False, with errno set, when a read fails.
bool readUpTo(int fd, qint64 limit, qint64 expected, QByteArray* bytes) {
    bytes->resize(qsizetype(std::clamp<qint64>(expected, 0, limit)));
    qsizetype filled = 0;
    while (filled < limit) {
        if (filled == bytes->size())
            bytes->resize(qsizetype(std::min<qint64>(limit, qint64(filled) * 2 + 4096)));
        const ssize_t got = ::read(fd, bytes->data() + filled, size_t(bytes->size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes->truncate(filled);
    return true;
}

} // namespace

RegularFile::Contents RegularFile::read(const QString& path, qint64 maxBytes) {
    int opened = -1;
    qint64 size = 0;
    const Contents found = openRegular(path, &opened, &size);
    const Descriptor fd(opened);
    if (!found.isRead())
        return found;
    if (size > maxBytes)
        return outcome(Outcome::Refused, tooLarge(maxBytes));
    // The file may grow while it is read: one byte past the cap tells.
    QByteArray bytes;
    if (!readUpTo(fd.get(), maxBytes + 1, size + 1, &bytes))
        return outcome(Outcome::Failed, systemError(errno));
    if (bytes.size() > maxBytes)
        return outcome(Outcome::Refused, tooLarge(maxBytes));
    return {Outcome::Read, std::move(bytes), {}};
}

RegularFile::Contents RegularFile::readHead(const QString& path, qint64 count) {
    int opened = -1;
    qint64 size = 0;
    const Contents found = openRegular(path, &opened, &size);
    const Descriptor fd(opened);
    if (!found.isRead())
        return found;
    QByteArray bytes;
    if (!readUpTo(fd.get(), std::max<qint64>(count, 0), std::min(size, count), &bytes))
        return outcome(Outcome::Failed, systemError(errno));
    return {Outcome::Read, std::move(bytes), {}};
}

} // namespace corvane::platform

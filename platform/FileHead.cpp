/*
 * Reads at most a given number of bytes from the start of a file with POSIX calls and sorts the
 * result into `Missing`, `Refused`, `Failed` or `Read`. The path is opened without blocking,
 * `fstat` on that descriptor decides whether it is a regular file, and a loop then reads until the
 * buffer is full, the file ends or a read fails.
 */
#include "FileHead.h"

#include <QFile>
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

QString notRegular() {
    return QStringLiteral("is not a regular file");
}

} // namespace

RegularFile::Contents FileHead::read(const QString& path, qint64 count) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one; it changes nothing for a regular file.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return outcome(Outcome::Missing, QStringLiteral("does not exist"));
        // These open errors are taken to mean a socket, a device or something else that is not a
        // file, so they count as refused rather than failed.
        if (code == ENXIO || code == ENODEV || code == EOPNOTSUPP)
            return outcome(Outcome::Refused, notRegular());
        return outcome(Outcome::Failed, QString::fromLocal8Bit(std::strerror(code)));
    }
    RegularFile::Contents contents = outcome(Outcome::Read, {});
    struct stat facts {};
    // Checking the open descriptor, not the path, makes the test apply to the very file that will
    // be read, even if the path is replaced meanwhile.
    if (::fstat(fd, &facts) != 0) {
        contents = outcome(Outcome::Failed, QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!S_ISREG(facts.st_mode)) {
        contents = outcome(Outcome::Refused, notRegular());
    } else {
        // A negative count reads nothing: -5 gives a 0-byte buffer, the loop never runs, and an
        // empty `Read` is returned.
        contents.bytes.resize(qsizetype(std::max<qint64>(count, 0)));
        qsizetype filled = 0;
        while (filled < contents.bytes.size()) {
            const ssize_t got =
                ::read(fd, contents.bytes.data() + filled, size_t(contents.bytes.size() - filled));
            // A read interrupted by a signal is retried, not reported.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                contents = outcome(Outcome::Failed, QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            // End of file: with count 4096 on a 100-byte file, `filled` stops at 100 and the bytes
            // are cut to 100 below.
            if (got == 0)
                break;
            filled += got;
        }
        if (contents.isRead())
            contents.bytes.truncate(filled);
    }
    ::close(fd);
    return contents;
}

} // namespace corvane::platform

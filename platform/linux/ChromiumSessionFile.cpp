/*
 * Reads a browser profile's newest session log without replaying it from the start each time, and
 * shares the result between threads. `ChromiumSessionFile::read` picks the highest-numbered
 * "Session_*" file and passes it to `readFile`. `readFile` compares device, inode, size and
 * nanosecond modification time with the previous read and checks that the last consumed bytes are
 * unchanged. It then feeds only the new bytes to the kept replay. `path_`, `identity_`, `replay_`,
 * `consumed_`, `tail_` and `session_` describe one replay together, so `reset` clears them all at
 * once. `SharedSessionLog` serialises reads with a lock and folds overlapping background requests
 * into one.
 */
#include "ChromiumSessionFile.h"

#include "../Queues.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

// The number of bytes just before `consumed_` that are kept and compared again on the next read,
// to catch a file rewritten in place with at least its old size.
constexpr qint64 kTailSize = 64;

/// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

/// Reads `length` bytes at `offset`; empty on failure or a short read.
QByteArray readAt(int fd, qint64 offset, qint64 length) {
    // Left uninitialised because `pread` overwrites every byte before the array is returned.
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        // A read interrupted by a signal is retried at the same position.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file before `length` bytes, for example when the file shrank after
        // `fstat`; the caller gets nothing rather than part of the bytes.
        if (n <= 0)
            return {};
        done += n;
    }
    return bytes;
}

qint64 modifiedMsOf(const struct stat& facts) {
    // Sub-millisecond precision is dropped: 12 s and 345,678,901 ns give 12,345 ms.
    return qint64(facts.st_mtim.tv_sec) * 1000 + facts.st_mtim.tv_nsec / 1000000;
}

} // namespace

SessionLogStamp SessionLogStamp::of(const QString& path) {
    struct stat facts {};
    // On failure the result is the empty stamp, whose path is empty.
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0)
        return {};
    return SessionLogStamp{path, qint64(facts.st_size), modifiedMsOf(facts)};
}

std::optional<QString> ChromiumSessionFile::newestSessionFile(const QString& profileDirectory) {
    const QDir sessions(profileDirectory + QStringLiteral("/Sessions"));
    const QStringList names =
        sessions.entryList({QStringLiteral("Session_*")}, QDir::Files | QDir::Hidden);
    std::optional<QString> newest;
    quint64 newestNumber = 0;
    for (const QString& name : names) {
        bool ok = false;
        // `mid(8)` skips the eight characters of "Session_". Numbers are compared, not names, so
        // "Session_10" beats "Session_9". A name such as "Session_x" fails to parse and is
        // skipped.
        const quint64 number = QStringView(name).mid(8).toULongLong(&ok);
        // With equal numbers (for example "Session_07" and "Session_7"), the first name listed is
        // kept.
        if (ok && (!newest || number > newestNumber)) {
            newest = name;
            newestNumber = number;
        }
    }
    if (!newest)
        return std::nullopt;
    return sessions.filePath(*newest);
}

std::optional<ChromiumSession> ChromiumSessionFile::read(const QString& profileDirectory) {
    const std::optional<QString> path = newestSessionFile(profileDirectory);
    if (!path) {
        // The stamp is cleared along with the replay, so `stamp()` then reports no log.
        lastBytesRead_ = 0;
        reset();
        stamp_ = {};
        return std::nullopt;
    }
    return readFile(*path);
}

void ChromiumSessionFile::reset() {
    path_.clear();
    identity_ = {};
    replay_.reset();
    consumed_ = 0;
    tail_.clear();
    session_.reset();
}

std::optional<ChromiumSession> ChromiumSessionFile::readFile(const QString& path) {
    lastBytesRead_ = 0;
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat facts {};
    // Directories, FIFOs and other non-regular files are refused. The stamp still comes from
    // `stat`, so it can carry a size when only `open` failed.
    if (fd.get() < 0 || ::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        reset();
        stamp_ = SessionLogStamp::of(path);
        return std::nullopt;
    }
    // The stamp is taken from the same `fstat` as the bytes read, so it never describes later
    // writes.
    stamp_ = SessionLogStamp{path, qint64(facts.st_size), modifiedMsOf(facts)};
    const Identity identity{quint64(facts.st_dev), quint64(facts.st_ino), qint64(facts.st_size),
                            qint64(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec};
    // An oversized log drops the replay, but `stamp_` still describes the file.
    if (identity.size > sizeCap_) {
        reset();
        return std::nullopt;
    }
    // When nothing changed, the cached session is returned with no read, and `lastBytesRead_`
    // stays 0.
    if (replay_ && path == path_ && identity == identity_)
        return session_; // unchanged

    // Go on from the last whole command only when this is the same file, it has
    // not shrunk since the last read and the bytes before the new part are still
    // the ones we read. A replay that stopped at a damaged command can go no
    // further, so a change to its file can only be a rewrite: read it anew.
    bool appended = replay_ && !replay_->stopped() && path == path_ &&
                    identity.device == identity_.device && identity.inode == identity_.inode &&
                    identity.size >= identity_.size;
    if (appended && !tail_.isEmpty()) {
        // Reads the bytes that end at `consumed_`; for example, with `consumed_` at 1000 it reads
        // bytes 936 to 999. A rewrite of equal or larger size shows up as a mismatch here.
        const QByteArray tail = readAt(fd.get(), consumed_ - tail_.size(), tail_.size());
        lastBytesRead_ += tail.size();
        appended = tail == tail_;
    }
    if (!appended) {
        // `reset` sets `consumed_` to 0, so the whole file is replayed into a fresh replay.
        reset();
        replay_.emplace();
    }
    path_ = path;
    identity_ = identity;

    // The length can be 0 when only the modification time changed and the tail still matches; then
    // nothing is read.
    const qint64 length = identity.size - consumed_;
    if (length > 0 && !replay_->stopped()) {
        const QByteArray bytes = readAt(fd.get(), consumed_, length);
        lastBytesRead_ += bytes.size();
        // A short read drops all state, so the next call starts again from the beginning.
        if (bytes.size() != length) {
            reset();
            return std::nullopt;
        }
        // `feed` returns how many bytes formed whole commands. A trailing partial command is not
        // counted and is read again next time.
        const qsizetype used = replay_->feed(bytes);
        consumed_ += used;
        if (used > 0)
            tail_ = bytes.left(used).right(kTailSize);
        // When fewer than 64 bytes were used but earlier bytes exist, the tail is refilled from
        // the file. For example, with `consumed_` 500 and `used` 20, it reads bytes 436 to 499.
        if (tail_.size() < kTailSize && consumed_ > used) {
            // A short piece: take the tail from the file so it stays full-length.
            tail_ = readAt(fd.get(), consumed_ - std::min(consumed_, kTailSize),
                           std::min(consumed_, kTailSize));
        }
        // The session is rebuilt only when commands were added, or when there is none yet.
        if (used > 0 || !session_)
            session_ = replay_->session();
    } else if (!session_) {
        // Reached with no new bytes or with a stopped replay; it still gives a first session.
        session_ = replay_->session();
    }
    return session_;
}

SharedSessionLog::Snapshot SharedSessionLog::read(const QString& profileDirectory) {
    // Counted before the lock, so a main-thread call that then waits is counted too.
    if (isMainThread())
        ++mainThreadReads_;
    // The locks are always taken in the order `readLock_`, then `latestLock_`. `latestLock_` is
    // held only for the copy, so `latest()` never waits through a whole read.
    std::lock_guard reading(readLock_);
    Snapshot snapshot;
    snapshot.session = file_.read(profileDirectory);
    snapshot.stamp = file_.stamp();
    std::lock_guard guard(latestLock_);
    latest_ = snapshot;
    return snapshot;
}

std::optional<SharedSessionLog::Snapshot> SharedSessionLog::latest() const {
    std::lock_guard guard(latestLock_);
    return latest_;
}

void SharedSessionLog::readInBackground(const QString& profileDirectory) {
    // `exchange` returns the previous value. True means a queued read has not started yet and will
    // see these writes anyway.
    if (backgroundRead_.exchange(true))
        return; // that read takes whatever was written until it starts
    userInteractiveQueue().start([self = shared_from_this(), profileDirectory] {
        // The flag is cleared before reading, so a request that arrives during this read queues
        // another one. `shared_from_this` keeps the object alive until the task runs, which
        // requires it to be owned by a `shared_ptr`.
        self->backgroundRead_ = false;
        self->read(profileDirectory);
    });
}

} // namespace corvane::platform::linux_impl

#pragma once

#include "ChromiumSession.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane::platform::linux_impl {

/// What tells one write of a session log from another: the file's path, size
/// and modification time (ms since the epoch). The empty stamp (no path)
/// stands for no log.
struct SessionLogStamp {
    QString path;
    qint64 size = -1;
    qint64 modifiedMs = -1;

    bool operator==(const SessionLogStamp&) const = default;
    /// The stamp of the file at `path` as it is now; the empty stamp when it
    /// cannot be looked at.
    static SessionLogStamp of(const QString& path);
};

/// The newest session log of one Chromium-like profile, read incrementally.
///
/// The browser only appends to its log until it rewrites it, so the replayed
/// state is kept with the file's identity (device and inode), size and
/// modification time, and a later read replays only the bytes appended since.
/// A different file, one shorter than at the last read, one whose bytes before
/// the appended part changed, or a changed file whose replay had stopped at a
/// damaged command is read again from the start. A file larger than the cap is
/// refused. Not thread-safe: one reader per profile, used under its owner's
/// lock.
class ChromiumSessionFile final {
public:
    /// Logs over this size are refused (a long-running browser's log stays far
    /// below it; the browser rewrites it now and then).
    static constexpr qint64 defaultSizeCap = 32 * 1024 * 1024;

    explicit ChromiumSessionFile(qint64 sizeCap = defaultSizeCap)
        : sizeCap_(sizeCap) {}

    /// The session of the newest "Sessions/Session_*" file in `profileDirectory`;
    /// none when there is none or it cannot be read.
    std::optional<ChromiumSession> read(const QString& profileDirectory);

    /// The session of the log at `path`, reading only what was appended since
    /// the last call for the same file; none when it cannot be read.
    std::optional<ChromiumSession> readFile(const QString& path);

    /// How many bytes the last call read from disk (for tests).
    qint64 lastBytesRead() const { return lastBytesRead_; }

    /// The stamp of the file as the last call read it (its size and time as
    /// they were when it was opened: nothing written later was read); the
    /// empty stamp when it read none.
    SessionLogStamp stamp() const { return stamp_; }

    /// The newest session log in `profileDirectory`: the "Session_<number>"
    /// file with the largest number; none when there is none.
    static std::optional<QString> newestSessionFile(const QString& profileDirectory);

private:
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };

    void reset();

    qint64 sizeCap_;
    QString path_;
    Identity identity_;
    std::optional<ChromiumSessionReplay> replay_;
    qint64 consumed_ = 0;
    QByteArray tail_; ///< the last bytes before `consumed_`, to notice a rewrite
    std::optional<ChromiumSession> session_;
    qint64 lastBytesRead_ = 0;
    SessionLogStamp stamp_;
};

/// One profile's session log shared by the threads that read it: one read at
/// a time, on whichever thread asks, and the session the last read gave,
/// which the main thread takes without reading. Replaying a large log, or
/// rebuilding its windows after a write, can take far longer than the main
/// thread may be held; the main thread has a read made on a worker instead
/// (`readInBackground`) and looks again later. Thread-safe.
class SharedSessionLog final : public std::enable_shared_from_this<SharedSessionLog> {
public:
    /// A read's result: the log as written at `stamp`.
    struct Snapshot {
        SessionLogStamp stamp;
        std::optional<ChromiumSession> session; ///< none when it could not be read
    };

    explicit SharedSessionLog(qint64 sizeCap = ChromiumSessionFile::defaultSizeCap)
        : file_(sizeCap) {}

    /// Reads the newest log in `profileDirectory` on the calling thread (only
    /// what was appended since the last read), keeps it as the latest, and
    /// gives it. Waits while another thread reads.
    Snapshot read(const QString& profileDirectory);
    /// The latest read's result; none before the first read. Never reads.
    std::optional<Snapshot> latest() const;
    /// Starts a `read` on the user-interactive pool unless one is already
    /// waiting or under way there; returns at once.
    void readInBackground(const QString& profileDirectory);
    /// How many reads ran on the main thread (for tests).
    int readsOnTheMainThread() const { return mainThreadReads_; }

private:
    std::mutex readLock_; ///< held through a read; guards `file_`
    ChromiumSessionFile file_;
    mutable std::mutex latestLock_; ///< held only to copy `latest_`
    std::optional<Snapshot> latest_;
    std::atomic<bool> backgroundRead_ = false;
    std::atomic<int> mainThreadReads_ = 0;
};

} // namespace corvane::platform::linux_impl

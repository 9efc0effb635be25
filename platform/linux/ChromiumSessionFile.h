#pragma once

#include "ChromiumSession.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace corvane::platform::linux_impl {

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
};

} // namespace corvane::platform::linux_impl

#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::platform {

/// Files only the user may read and write (mode 0600): the values and lists the
/// application stores, and the copies it keeps of them.
class PrivateFile final {
public:
    PrivateFile() = delete;

    /// Replaces the file at `path` with `bytes` atomically: they go to a
    /// temporary file beside it, made 0600 before anything is written, flushed
    /// to disk and renamed over `path`. On failure `path` is left as it was,
    /// `*error` (when given) holds the reason, and false is returned.
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    /// Copies the regular file `from` to `to`, which must not exist yet, and
    /// makes the copy 0600. On failure no copy is left behind.
    static bool copy(const QString& from, const QString& to);

    /// Makes a new 0600 file at `path` holding `bytes`: created exclusively,
    /// so nothing already there (a file, a symbolic link planted at the name)
    /// is written over or followed. On failure nothing is left behind, `*error`
    /// (when given) holds the reason, and false is returned.
    static bool createNew(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    /// Makes a new private file holding `bytes` in `folder`, named as
    /// `unusedTimestampedPath` would, each name created exclusively (a name
    /// taken meanwhile, or planted as a link, is passed over). Its path, or
    /// empty when none could be made.
    static QString createTimestamped(const QString& folder, const QString& prefix,
                                     const QString& extension, const QByteArray& bytes);

    /// A path in `folder` named "<prefix><time>.<extension>" that nothing has
    /// yet (not even a dangling symbolic link), the time the current UTC time as
    /// "yyyyMMddTHHmmssZ"; while the name is taken "-2", "-3", ... go before the extension. Empty
    /// when 999 names are taken.
    static QString unusedTimestampedPath(const QString& folder, const QString& prefix,
                                         const QString& extension);

    /// Moves the unreadable file at `path` out of the way, keeping its bytes, to
    /// "<base name>.broken-<time>.<extension>" beside it (see
    /// `unusedTimestampedPath`): renamed, which needs no read access, or
    /// copied privately when renaming fails; never over anything at that
    /// name. The backup's path, or empty when none could be made.
    static QString moveAside(const QString& path, const QString& extension);
};

} // namespace corvane::platform

#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::platform {

/// Reads files that other programs (or the user) may have put in place: a
/// FIFO, a device or a folder where a file is expected must neither block the
/// caller nor fill its memory. The file is opened without blocking, only a
/// regular file is read, and never more than a cap.
class RegularFile final {
public:
    RegularFile() = delete;

    struct Contents {
        enum class Outcome {
            Read,
            /// Nothing at the path.
            Missing,
            /// Something is there that is no regular file, or is larger than the cap.
            Refused,
            /// A regular file that could not be opened or read (permissions, I/O).
            Failed,
        };
        Outcome outcome = Outcome::Missing;
        QByteArray bytes;
        /// Why the file was refused or failed, worded for one printed line
        /// after the path (for example "is not a regular file").
        QString problem;

        bool isRead() const { return outcome == Outcome::Read; }
    };

    /// The whole file at `path` (a symbolic link: the file it names), when it is
    /// a regular file of at most `maxBytes` bytes.
    static Contents read(const QString& path, qint64 maxBytes);

    /// At most `count` bytes from the start of the regular file at `path` (a
    /// symbolic link: the file it names), opened the same way; fewer when the
    /// file is shorter. For the head of a file too large to read whole (a
    /// browser's database and its journal or log).
    static Contents readHead(const QString& path, qint64 count);
};

} // namespace corvane::platform

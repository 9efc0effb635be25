#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::platform {

/// Replaces a whole file so that readers and later starts see either all of
/// the new bytes or the file as it was. Buffered writers (QSaveFile among them)
/// may report success although the flush at close failed on a full disk; here
/// every write is checked, the data is synced to disk and the size of the
/// temporary file is checked before it is renamed over the target.
class AtomicFile final {
public:
    AtomicFile() = delete;

    enum class Access {
        /// 0600, whatever the file had before.
        Private,
        /// The permissions the file had, or the usual ones (umask) for a new file.
        Shared,
    };

    /// Replaces the file at `path` (a symbolic link: the file it names) with
    /// `bytes`. On failure `path` is left as it was, no temporary file stays
    /// behind, `*error` (when given) holds the reason (such as "No space left on
    /// device"), and false is returned.
    static bool replace(const QString& path, const QByteArray& bytes, Access access,
                        QString* error = nullptr);
};

} // namespace corvane::platform

#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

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

    /// A new version of the file at a path, written whole and synced to disk
    /// beside it, that takes the file's place only when `swapIn` says so, for
    /// a writer that checks the file is still the one it read, and what it
    /// replaced. Until then, and when dropped, the file is left as it was and
    /// the new version is removed. A file the swap took out of place stays on
    /// disk under the temporary name until `removeDisplaced` (also when this
    /// object is dropped, or the process is killed): it may hold another
    /// writer's change that only a merge of it keeps (see `leftovers`).
    class Replacement {
    public:
        /// Writes `bytes` beside `path` (a symbolic link: the file it names)
        /// and syncs them, so a check made after this and the swap that
        /// follows it have no wait between them; none, with the reason in
        /// `*error`, when that fails.
        static std::optional<Replacement> prepare(const QString& path, const QByteArray& bytes,
                                                  Access access, QString* error);
        Replacement(Replacement&&) noexcept;
        Replacement& operator=(Replacement&&) noexcept;
        ~Replacement();

        enum class Swap {
            /// The new version is in place.
            Done,
            /// The file came or went since the caller looked (`fileExists`
            /// was wrong): nothing was changed.
            Raced,
            /// Nothing was changed; the reason is in `*error`.
            Failed,
        };
        /// Whether a swap may write over the file where it cannot exchange.
        enum class Overwrite { WhereNoExchange, Never };
        /// Puts the new version in place in one step: in exchange for the file
        /// when `fileExists`, else only while there is still none. Where the
        /// file system cannot exchange two files, an ordinary rename writes
        /// over the file (nothing runs between the caller's last check and
        /// it), unless `Overwrite::Never`: then nothing is changed and the
        /// swap counts as raced. The file it took the place of stays at
        /// `displacedPath()`.
        Swap swapIn(bool fileExists, QString* error,
                    Overwrite overwrite = Overwrite::WhereNoExchange);
        /// Makes the swap last (the folder is synced). False, with the
        /// reason, when the new version could not be closed cleanly.
        bool keep(QString* error);
        /// Where the replaced file can still be read after `swapIn`; empty when
        /// none was replaced, or when the file system cannot swap two files
        /// and the old one was simply written over.
        QString displacedPath() const;
        /// Removes the displaced file once what it holds is merged.
        void removeDisplaced();

    private:
        friend class AtomicFile;
        struct Parts;
        explicit Replacement(std::unique_ptr<Parts> parts);
        std::unique_ptr<Parts> parts_;
    };

    /// Makes `swapIn` behave as on a file system that cannot exchange two
    /// files (for tests and measurements of that path). Process-wide.
    static void setExchangeRefused(bool refused);

    /// The temporary files beside `path` that writes to it made (names only
    /// this class gives, checked, so a file of the user's that looks alike is
    /// never one) and that no running writer holds any more: versions never
    /// swapped in, or files a swap took out of place before a kill. Regular
    /// files only; a symbolic link is never one.
    static QStringList leftovers(const QString& path);

    /// Removes `leftovers(path)`, for a file replaced by `replace` only (which
    /// never displaces a file). How many were removed.
    static int removeLeftovers(const QString& path);
};

} // namespace corvane::platform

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

    /// A new version of the file at a path, written whole beside it, that takes
    /// the file's place only when `swapIn` says so and is synced to disk when
    /// `keep` says so, for a writer that checks the file is still the one it
    /// read, and what it replaced. Until then,
    /// and when dropped, the file is left as it was; whatever temporary file
    /// remains is removed when the object is dropped.
    class Replacement {
    public:
        /// When the new version reaches the disk.
        enum class Sync {
            /// As it is written, before it can take the file's place: a
            /// machine that stops right after the swap finds the whole new
            /// version, never a short one.
            BeforeSwap,
            /// Only in `keep`: for a writer that lost a race with another and
            /// tries again at once, which must not wait for the disk each time.
            OnKeep,
        };
        /// Writes `bytes` beside `path` (a symbolic link: the file it names);
        /// none, with the reason in `*error`, when that fails.
        static std::optional<Replacement> prepare(const QString& path, const QByteArray& bytes,
                                                  Access access, QString* error,
                                                  Sync sync = Sync::BeforeSwap);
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
        /// Puts the new version in place in one step: in exchange for the file
        /// when `fileExists`, else only while there is still none. The file it
        /// took the place of stays readable at `displacedPath()` until this
        /// object is dropped. Call `keep` once the new version is to stay.
        Swap swapIn(bool fileExists, QString* error);
        /// Syncs the swapped-in version to disk. When that reports a failed
        /// write, the swap is undone and false returned with the reason.
        bool keep(QString* error);
        /// Where the replaced file can still be read after `swapIn`; empty when
        /// none was replaced, or when the file system cannot swap two files
        /// and the old one was simply written over.
        QString displacedPath() const;

    private:
        friend class AtomicFile;
        struct Parts;
        explicit Replacement(std::unique_ptr<Parts> parts);
        /// Flushes the new version to disk and closes it; false, with the
        /// reason in `*error`, when either reports a failed write.
        bool syncAndClose(QString* error);
        std::unique_ptr<Parts> parts_;
    };

    /// Removes temporary files that writes to `path` left behind when they
    /// were cut short (the process was killed): files named
    /// ".<name>.<random>.tmp" beside it that no write has touched for a
    /// minute, which no write in progress still needs. How many were removed.
    static int removeLeftovers(const QString& path);
};

} // namespace corvane::platform

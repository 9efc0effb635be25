#pragma once

#include <QLockFile>
#include <QString>
#include <chrono>
#include <sys/types.h>

namespace corvane::platform::linux_impl {

/// The lock file that keeps one program per runtime folder: `QLockFile`'s
/// format (process id, program name, host), held until the program ends.
///
/// A lock is taken over when no live program stands behind it: when its
/// owner is gone (what `QLockFile` itself judges), and also when it cannot be
/// read at all (empty, cut short, garbage) and nobody holds the file's
/// advisory lock, which every live holder keeps on it. An empty lock is also
/// what a starting program leaves for a moment between creating and writing
/// it, so an unreadable one is only taken over once it is `grace` old.
class InstanceLock final {
public:
    explicit InstanceLock(QString path);

    enum class Outcome {
        Taken,       ///< this process holds the lock now
        HeldByOwner, ///< a live program holds it; `ownerPid` names it
        HeldUnnamed, ///< a live program holds it without saying which
        NotWritable, ///< the lock cannot be made here; `problem` says why
    };
    struct Result {
        Outcome outcome = Outcome::Taken;
        qint64 ownerPid = 0;
        QString problem;
    };

    /// Takes the lock, waiting at most about `grace` for a lock that is being
    /// written by another start. Meant for start-up, before the event loop.
    Result take(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    QString path() const { return lock_.fileName(); }

    /// The folder the lock goes in: one private to the user, so that no other
    /// user can keep the program from starting nor share its lock. That is
    /// `runtimeFolder` (the session's runtime folder; empty when there is
    /// none) when it is private: a folder itself (the system makes it, so a
    /// link at its name is not taken), owned by `owner`, that nobody else may
    /// read, write or enter. Else it is `ownFolder` (a folder of the program's
    /// own among the user's files, which may be the user's link to a folder
    /// of theirs), made when missing and closed to others when they could
    /// enter it (see `Paths::ensurePrivateDirectory`). Never a folder that
    /// others share, such as the temporary folder, nor another user's: when
    /// neither folder will do, the result is empty, `problem` says why and
    /// nothing was changed.
    static QString privateFolder(const QString& runtimeFolder, const QString& ownFolder,
                                 uid_t owner, QString* problem = nullptr);

private:
    QLockFile lock_;
};

} // namespace corvane::platform::linux_impl

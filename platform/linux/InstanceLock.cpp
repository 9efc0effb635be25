#include "platform/linux/InstanceLock.h"

#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {

namespace {

using std::chrono::milliseconds;

/// How often a lock that is being written is looked at again.
constexpr milliseconds kPollInterval(50);

/// Whether a process holds the advisory lock on the file at `path`, as every
/// live holder of a `QLockFile` does from just after creating it.
enum class AdvisoryLock { Held, Free, Gone, Unopenable };

AdvisoryLock advisoryLockOf(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? AdvisoryLock::Gone : AdvisoryLock::Unopenable;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held ? AdvisoryLock::Held : AdvisoryLock::Free;
}

/// Removes the lock at `path` that nobody holds, holding its advisory lock
/// meanwhile so that no other start removes it too; a file that was
/// replaced in between (a new holder's) is left alone.
void removeAbandoned(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::stat(path.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev)
        ::unlink(path.constData());
    ::close(fd);
}

/// How long ago the file at `path` was last written; negative when its time
/// lies in the future (a clock that was set back), which counts as just made.
milliseconds ageOf(const QString& path) {
    const QDateTime written = QFileInfo(path).lastModified();
    return milliseconds(written.isValid() ? written.msecsTo(QDateTime::currentDateTime()) : 0);
}

/// Whether the runtime folder at `path` is private to `owner`: a folder
/// itself (a link at the name is not, wherever it points), of that user, that
/// nobody else may read, write or enter.
bool isPrivateRuntimeFolder(const QByteArray& path, uid_t owner) {
    struct stat facts {};
    return ::lstat(path.constData(), &facts) == 0 && S_ISDIR(facts.st_mode) &&
           facts.st_uid == owner && (facts.st_mode & 077) == 0;
}

} // namespace

QString InstanceLock::privateFolder(const QString& runtimeFolder, const QString& ownFolder,
                                    uid_t owner, QString* problem) {
    if (!runtimeFolder.isEmpty() &&
        isPrivateRuntimeFolder(QFile::encodeName(QDir::cleanPath(runtimeFolder)), owner))
        return runtimeFolder;
    auto fail = [&](const QString& why) {
        if (problem)
            *problem = QStringLiteral("no folder private to this user holds it: %1").arg(why);
        return QString();
    };
    if (ownFolder.isEmpty())
        return fail(QStringLiteral("the session has no runtime folder, and no home is known"));
    QString why;
    if (!Paths::ensurePrivateDirectory(ownFolder, uint(owner), &why))
        return fail(why);
    return ownFolder;
}

InstanceLock::InstanceLock(QString path)
    : lock_(std::move(path)) {
    // Only a holder that is gone makes a readable lock stale, however long it ran.
    lock_.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::take(milliseconds grace) {
    const QByteArray nativePath = QFile::encodeName(lock_.fileName());
    QElapsedTimer waited;
    waited.start();
    // A start that keeps losing a race for the file gives up after a while.
    const milliseconds limit = 3 * grace + milliseconds(1000);
    for (;;) {
        if (lock_.tryLock(0))
            return {Outcome::Taken, 0, {}};
        if (lock_.error() == QLockFile::PermissionError)
            return {Outcome::NotWritable, 0, QStringLiteral("permission denied")};
        if (lock_.error() != QLockFile::LockFailedError)
            return {Outcome::NotWritable, 0, QStringLiteral("it cannot be created or written")};
        qint64 pid = 0;
        QString host;
        QString application;
        // A readable lock that `tryLock` left in place has a live owner.
        if (lock_.getLockInfo(&pid, &host, &application))
            return {Outcome::HeldByOwner, pid, {}};
        const milliseconds elapsed(waited.elapsed());
        const bool mayWait = elapsed < grace;
        switch (advisoryLockOf(nativePath)) {
        case AdvisoryLock::Gone:
            break;
        case AdvisoryLock::Unopenable:
            return {Outcome::NotWritable, 0, QStringLiteral("it cannot be opened")};
        case AdvisoryLock::Held:
            // Its holder is still writing it, or keeps it unreadable.
            if (!mayWait)
                return {Outcome::HeldUnnamed, 0, {}};
            QThread::msleep(kPollInterval.count());
            break;
        case AdvisoryLock::Free: {
            // Nobody holds it; one just made may still get its holder.
            const milliseconds age = ageOf(lock_.fileName());
            if (mayWait && age < grace) {
                QThread::msleep(kPollInterval.count());
                break;
            }
            removeAbandoned(nativePath);
            break;
        }
        }
        if (elapsed > limit)
            return {Outcome::HeldUnnamed, 0, {}};
    }
}

} // namespace corvane::platform::linux_impl

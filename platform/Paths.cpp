#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace corvane::platform {
namespace {

QString privateSubfolder(const QString& root) {
    if (root.isEmpty())
        return {};
    const QString path = QDir(root).filePath(QStringLiteral("Corvane"));
    return Paths::ensurePrivateDirectory(path) ? path : QString();
}

/// A folder of the program's own, opened once so that what is looked at and
/// changed is the very folder that was opened, not one swapped in for it at
/// its name. A link at the name is followed: a dotfile manager or a sync
/// folder puts one there on purpose, and what decides is the folder it leads
/// to, not the name.
class OwnFolder {
public:
    /// The folder at `name`; nothing, with errno set, when nothing is there
    /// (ENOENT, also for a link that leads nowhere), something else is
    /// (ENOTDIR) or it cannot be opened.
    static std::optional<OwnFolder> open(const QByteArray& name) {
        int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder of the user's that even they may not read is still theirs
        // to change.
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        OwnFolder folder(fd);
        if (::fstat(fd, &folder.facts) != 0)
            return std::nullopt;
        return folder;
    }
    OwnFolder(OwnFolder&& other) noexcept
        : facts(other.facts)
        , fd_(std::exchange(other.fd_, -1)) {}
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    OwnFolder& operator=(OwnFolder&&) = delete;
    ~OwnFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    /// Sets the folder's permission bits; false, with errno set, on failure.
    bool setMode(mode_t mode) const {
        if (::fchmod(fd_, mode) == 0)
            return true;
        if (errno != EBADF)
            return false;
        // Opened only as a path: changed through the process's own name for it.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        return ::chmod(self.constData(), mode) == 0;
    }

    struct stat facts {};

private:
    explicit OwnFolder(int fd)
        : fd_(fd) {}
    int fd_ = -1;
};

/// What stands at a folder's name, for the reason a refusal gives.
struct NameFacts {
    bool isLink = false;
    QString target; ///< where a link leads, as an absolute path
};

NameFacts factsOfName(const QString& clean) {
    NameFacts facts;
    struct stat own {};
    facts.isLink = ::lstat(QFile::encodeName(clean).constData(), &own) == 0 && S_ISLNK(own.st_mode);
    if (facts.isLink)
        facts.target = QFileInfo(clean).symLinkTarget();
    return facts;
}

/// The folder at `clean` when it may serve as the program's own folder for
/// `owner`: a folder, reached directly or through links, that belongs to
/// that user. Otherwise nothing, and `*why` says what stands there instead
/// (`*code` the system's error, 0 for a refusal of ours).
std::optional<OwnFolder> openOwnFolder(const QString& clean, uint owner, QString* why, int* code) {
    const QByteArray name = QFile::encodeName(clean);
    std::optional<OwnFolder> folder = OwnFolder::open(name);
    *code = folder ? 0 : errno;
    const NameFacts at = factsOfName(clean);
    if (!folder) {
        if (at.isLink && (*code == ENOENT || *code == ELOOP)) {
            *why = *code == ENOENT ? QStringLiteral("is a symbolic link to %1, which does not "
                                                    "exist")
                                         .arg(at.target)
                                   : QStringLiteral("is a symbolic link that leads round in a "
                                                    "loop");
            *code = 0;
        } else if (*code == ENOTDIR) {
            *why = at.isLink ? QStringLiteral("is a symbolic link to %1, which is not a folder")
                                   .arg(at.target)
                             : QStringLiteral("is not a folder");
            *code = 0;
        } else {
            *why = QStringLiteral("cannot be opened");
        }
        return std::nullopt;
    }
    if (folder->facts.st_uid != owner) {
        *why = at.isLink ? QStringLiteral("is a symbolic link to %1, a folder that belongs to "
                                          "another user")
                               .arg(at.target)
                         : QStringLiteral("belongs to another user");
        return std::nullopt;
    }
    return folder;
}

/// One line of the refusal or failure for the folder at `path`.
QString folderProblem(const QString& path, int code, const QString& what) {
    if (code == EROFS)
        return QStringLiteral("the folder %1 is on a read-only file system").arg(path);
    if (code == 0)
        return QStringLiteral("the folder %1 %2").arg(path, what);
    return QStringLiteral("the folder %1 %2: %3")
        .arg(path, what, QString::fromLocal8Bit(std::strerror(code)));
}

QStringList splitDirs(const QString& value, const QStringList& fallback) {
    QStringList dirs = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs.isEmpty() ? fallback : dirs;
}

} // namespace

Paths::Paths(Roots roots)
    : roots_(std::move(roots)) {}

Paths Paths::fromEnvironment() {
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString home = env.value(QStringLiteral("HOME"), QDir::homePath());
    auto orDefault = [&](const char* name, const QString& fallback) {
        const QString value = env.value(QString::fromLatin1(name));
        return value.isEmpty() ? fallback : value;
    };
    Roots roots;
    roots.home = home;
    roots.dataHome = orDefault("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    roots.cacheHome = orDefault("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    roots.configHome = orDefault("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    roots.dataDirs = splitDirs(env.value(QStringLiteral("XDG_DATA_DIRS")),
                               {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    roots.configDirs =
        splitDirs(env.value(QStringLiteral("XDG_CONFIG_DIRS")), {QStringLiteral("/etc/xdg")});
    return Paths(std::move(roots));
}

QString Paths::appDataDirectory() const {
    return privateSubfolder(roots_.dataHome);
}
QString Paths::appCacheDirectory() const {
    return privateSubfolder(roots_.cacheHome);
}
QString Paths::appConfigDirectory() const {
    return privateSubfolder(roots_.configHome);
}

QStringList Paths::dataSearchDirectories() const {
    return QStringList{roots_.dataHome} + roots_.dataDirs;
}

QStringList Paths::configSearchDirectories() const {
    return QStringList{roots_.configHome} + roots_.configDirs;
}

bool Paths::ensurePrivateDirectory(const QString& path, QString* error) {
    return ensurePrivateDirectory(path, uint(::geteuid()), error);
}

bool Paths::ensurePrivateDirectory(const QString& path, uint owner, QString* error) {
    auto fail = [&](int code, const QString& what) {
        if (error)
            *error = folderProblem(path, code, what);
        return false;
    };
    // Without a trailing slash, so that the name itself is looked at.
    const QString clean = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(clean);
    std::error_code made;
    std::filesystem::create_directories(
        std::filesystem::path(QFileInfo(clean).absolutePath().toStdU16String()), made);
    // A link that leads nowhere counts as something there (EEXIST): nothing
    // is made where it points.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return fail(made ? made.value() : errno, QStringLiteral("cannot be made"));
    QString why;
    int code = 0;
    const std::optional<OwnFolder> folder = openOwnFolder(clean, owner, &why, &code);
    if (!folder)
        return fail(code, why);
    // A folder that is private already needs no change, which a read-only
    // file system would refuse.
    if ((folder->facts.st_mode & 07777) == 0700)
        return true;
    if (!folder->setMode(0700))
        return fail(errno, QStringLiteral("cannot be made private"));
    return true;
}

QString Paths::ownDirectoryProblem(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    struct stat facts {};
    if (::lstat(QFile::encodeName(clean).constData(), &facts) != 0 && errno == ENOENT)
        return {}; // nothing there yet: nothing to read
    QString why;
    int code = 0;
    if (openOwnFolder(clean, uint(::geteuid()), &why, &code))
        return {};
    return folderProblem(path, code, why);
}

} // namespace corvane::platform

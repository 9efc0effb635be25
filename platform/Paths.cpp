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

/// A folder opened without following a link at its name, to look at and
/// change the very folder that was looked at (not one swapped in for it).
class PrivateFolder {
public:
    /// The folder at `name`; nothing, with errno set, when the name holds a
    /// link (ELOOP), something else (ENOTDIR) or cannot be opened.
    static std::optional<PrivateFolder> open(const QByteArray& name) {
        int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A folder of the user's that even they may not read is still theirs
        // to change.
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        PrivateFolder folder(fd);
        if (::fstat(fd, &folder.facts) != 0)
            return std::nullopt;
        return folder;
    }
    PrivateFolder(PrivateFolder&& other) noexcept
        : facts(other.facts)
        , fd_(std::exchange(other.fd_, -1)) {}
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    ~PrivateFolder() {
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
    explicit PrivateFolder(int fd)
        : fd_(fd) {}
    int fd_ = -1;
};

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
            *error = code == EROFS
                         ? QStringLiteral("the folder %1 is on a read-only file system").arg(path)
                         : QStringLiteral("the folder %1 %2: %3")
                               .arg(path, what, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("the folder %1 %2").arg(path, why);
        return false;
    };
    // Without a trailing slash, which would have a link at the name followed.
    const QString clean = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(clean);
    std::error_code made;
    std::filesystem::create_directories(
        std::filesystem::path(QFileInfo(clean).absolutePath().toStdU16String()), made);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return fail(made ? made.value() : errno, QStringLiteral("cannot be made"));
    const std::optional<PrivateFolder> folder = PrivateFolder::open(name);
    if (!folder) {
        const int code = errno;
        struct stat facts {};
        if (::lstat(name.constData(), &facts) == 0 && S_ISLNK(facts.st_mode))
            return refuse(QStringLiteral("is a symbolic link, which a private folder is never "
                                         "reached through"));
        if (code == ENOTDIR)
            return refuse(QStringLiteral("is not a folder"));
        return fail(code, QStringLiteral("cannot be opened"));
    }
    if (folder->facts.st_uid != owner)
        return refuse(QStringLiteral("belongs to another user"));
    // A folder that is private already needs no change, which a read-only
    // file system would refuse.
    if ((folder->facts.st_mode & 07777) == 0700)
        return true;
    if (!folder->setMode(0700))
        return fail(errno, QStringLiteral("cannot be made private"));
    return true;
}

} // namespace corvane::platform

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace corvane::platform {
namespace {

QString privateSubfolder(const QString& root) {
    if (root.isEmpty())
        return {};
    const QString path = QDir(root).filePath(QStringLiteral("Corvane"));
    return Paths::ensurePrivateDirectory(path) ? path : QString();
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
    auto fail = [&](int code, const QString& what) {
        if (error)
            *error = code == EROFS
                         ? QStringLiteral("the folder %1 is on a read-only file system").arg(path)
                         : QStringLiteral("the folder %1 %2: %3")
                               .arg(path, what, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), made);
    const QByteArray name = QFile::encodeName(path);
    struct stat facts {};
    if (::stat(name.constData(), &facts) != 0)
        return fail(made ? made.value() : errno, QStringLiteral("cannot be made"));
    if (!S_ISDIR(facts.st_mode))
        return fail(ENOTDIR, QStringLiteral("cannot be made"));
    // A folder that is private already needs no change, which a read-only
    // file system would refuse.
    if ((facts.st_mode & 07777) == 0700)
        return true;
    if (::chmod(name.constData(), 0700) != 0)
        return fail(errno, QStringLiteral("cannot be made private"));
    return true;
}

} // namespace corvane::platform

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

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

bool Paths::ensurePrivateDirectory(const QString& path) {
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

} // namespace corvane::platform

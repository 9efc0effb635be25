#include "MimeAppsDefaults.h"

#include <QDir>
#include <QFile>

namespace corvane::platform::linux_impl {
namespace {

constexpr qint64 kMaxListSize = 1024 * 1024;

/// The ids listed for `mimeType` in the "[Default Applications]" group of one file.
QStringList idsInFile(const QString& path, const QString& mimeType) {
    QFile file(path);
    if (file.size() > kMaxListSize || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.read(kMaxListSize));
    bool inDefaults = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inDefaults = line == QLatin1String("[Default Applications]");
            continue;
        }
        if (!inDefaults)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || line.left(equals).trimmed() != mimeType)
            continue;
        QStringList ids;
        for (const QString& id : line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!id.trimmed().isEmpty())
                ids.append(id.trimmed());
        }
        return ids;
    }
    return {};
}

} // namespace

MimeAppsDefaults::MimeAppsDefaults(QStringList configDirectories, QStringList dataDirectories,
                                   QStringList desktopNames)
    : configDirectories_(std::move(configDirectories))
    , dataDirectories_(std::move(dataDirectories))
    , desktopNames_(std::move(desktopNames)) {}

QStringList MimeAppsDefaults::listFiles() const {
    QStringList files;
    auto addFolder = [&](const QString& folder) {
        if (folder.isEmpty())
            return;
        const QDir dir(folder);
        for (const QString& desktop : desktopNames_) {
            if (!desktop.isEmpty() && !desktop.contains(QLatin1Char('/')))
                files.append(dir.filePath(desktop.toLower() + QStringLiteral("-mimeapps.list")));
        }
        files.append(dir.filePath(QStringLiteral("mimeapps.list")));
    };
    for (const QString& config : configDirectories_)
        addFolder(config);
    for (const QString& data : dataDirectories_)
        addFolder(data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("applications")));
    return files;
}

QStringList MimeAppsDefaults::defaultApplications(const QString& mimeType) const {
    QStringList ids;
    for (const QString& file : listFiles()) {
        for (const QString& id : idsInFile(file, mimeType)) {
            if (!ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

} // namespace corvane::platform::linux_impl

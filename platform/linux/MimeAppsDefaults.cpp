#include "MimeAppsDefaults.h"

#include "KeyFileGroup.h"

#include <QDir>

namespace corvane::platform::linux_impl {
namespace {

/// The ids listed for `mimeType` in the "[Default Applications]" group of one file.
QStringList idsInFile(const QString& path, const QString& mimeType) {
    const std::optional<KeyFileGroup> defaults =
        readKeyFileGroup(path, QStringLiteral("Default Applications"));
    if (!defaults)
        return {};
    QStringList ids;
    for (const QString& id :
         defaults->value(mimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    }
    return ids;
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

#include "MimeAppsDefaults.h"

#include "KeyFileGroup.h"

#include <QDir>
#include <QSet>

namespace corvane::platform::linux_impl {
namespace {

/// The ids listed for `mimeType` in one "[Default Applications]" group.
QStringList idsFor(const KeyFileGroup& defaults, const QString& mimeType) {
    QStringList ids;
    for (const QString& id : defaults.value(mimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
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
    return defaultApplications(QStringList{mimeType});
}

QStringList MimeAppsDefaults::defaultApplications(const QStringList& mimeTypes) const {
    QList<QStringList> idsByType(mimeTypes.size());
    for (const QString& file : listFiles()) {
        const std::optional<KeyFileGroup> defaults =
            readKeyFileGroup(file, QStringLiteral("Default Applications"));
        if (!defaults)
            continue;
        for (qsizetype type = 0; type < mimeTypes.size(); ++type)
            idsByType[type] += idsFor(*defaults, mimeTypes.at(type));
    }
    // A file may list an id many times over; the set keeps this linear.
    QStringList ids;
    QSet<QString> seen;
    for (const QStringList& listed : std::as_const(idsByType)) {
        for (const QString& id : listed) {
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    return ids;
}

} // namespace corvane::platform::linux_impl

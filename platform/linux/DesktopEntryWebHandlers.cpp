/*
 * Builds the list of https-capable applications in two passes. The first pass scans each data
 * folder's "applications" tree and derives each file's desktop id from its relative path. It keeps
 * one file per id. The second pass reads each kept file and keeps only available applications
 * whose MimeType list names the https scheme handler. Each survivor gets an identifier from the
 * alias table, or its bare id if the table has no entry, and a display name.
 */
#include "DesktopEntryWebHandlers.h"

#include "DesktopEntry.h"
#include "DesktopIdAliases.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <algorithm>

namespace corvane::platform::linux_impl {
namespace {

struct EntryFile {
    QString desktopId; ///< e.g. "google-chrome.desktop", "kde4-konqueror.desktop"
    QString path;
};

/// The desktop entries of every data folder, each id once: the first folder
/// that has an id wins. Folder order is kept; ids are sorted within a folder.
QList<EntryFile> visibleEntryFiles(const QStringList& dataDirectories) {
    QList<EntryFile> result;
    QSet<QString> seen;
    for (const QString& dataDirectory : dataDirectories) {
        if (dataDirectory.isEmpty())
            continue;
        const QDir applications(QDir(dataDirectory).filePath(QStringLiteral("applications")));
        if (!applications.exists())
            continue;
        QList<EntryFile> inFolder;
        QDirIterator files(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (files.hasNext()) {
            const QString path = files.next();
            // The relative path becomes the id, so "kde4/konqueror.desktop" turns into
            // "kde4-konqueror.desktop".
            QString id = applications.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            inFolder.append({id, path});
        }
        // Sorting by id fixes the order within a folder, whatever order the file system lists its
        // files in.
        std::sort(inFolder.begin(), inFolder.end(),
                  [](const EntryFile& a, const EntryFile& b) { return a.desktopId < b.desktopId; });
        for (const EntryFile& entry : std::as_const(inFolder)) {
            // `seen` spans all folders, so this one check does the shadowing across folders. It
            // also collapses two paths in one folder that map to the same id, such as
            // "a-b.desktop" and "a/b.desktop".
            if (seen.contains(entry.desktopId))
                continue;
            seen.insert(entry.desktopId);
            result.append(entry);
        }
    }
    return result;
}

bool opensHttps(const DesktopEntry& entry) {
    return std::any_of(entry.mimeTypes.begin(), entry.mimeTypes.end(), [](const QString& type) {
        // Items are trimmed and compared without case, so " X-Scheme-Handler/HTTPS" still counts.
        return type.trimmed().compare(QLatin1String("x-scheme-handler/https"),
                                      Qt::CaseInsensitive) == 0;
    });
}

} // namespace

DesktopEntryWebHandlers::DesktopEntryWebHandlers(QStringList dataDirectories)
    : dataDirectories_(std::move(dataDirectories)) {}

QList<WebHandlerApplication> DesktopEntryWebHandlers::applicationsOpeningHttps() const {
    QList<WebHandlerApplication> applications;
    for (const EntryFile& file : visibleEntryFiles(dataDirectories_)) {
        // No locale: the unlocalised Name is the one shown.
        const std::optional<DesktopEntry> entry = DesktopEntry::read(file.path, QString());
        if (!entry || !entry->isAvailableApplication() || !opensHttps(*entry))
            continue;

        const QString id = DesktopIdAliases::withoutDesktopSuffix(file.desktopId);
        WebHandlerApplication application;
        application.location = file.path;
        // A known id maps through the table ("google-chrome.desktop" gives "com.google.Chrome").
        // An unknown "foo.desktop" falls back to "foo".
        application.bundleIdentifier =
            DesktopIdAliases::bundleIdentifierForDesktopId(file.desktopId).value_or(id);
        application.displayName = entry->name.isEmpty() ? id : entry->name;
        applications.append(application);
    }
    return applications;
}

} // namespace corvane::platform::linux_impl

/*
 * Looks up applications through desktop entries. It turns an entry file into an identifier and a
 * localised name, finds a name from a bundle identifier through the workspace and the data
 * folders, and picks the folder that applications live in. The workspace supplies the mapping
 * between identifiers and desktop ids.
 */
#include "DesktopApplicationDirectory.h"

#include "../Workspace.h"
#include "DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::platform::linux_impl {

DesktopApplicationDirectory::DesktopApplicationDirectory(const Workspace& workspace,
                                                         QStringList dataDirectories,
                                                         QString localeName)
    : workspace_(workspace)
    , dataDirectories_(std::move(dataDirectories))
    , localeName_(std::move(localeName)) {}

std::optional<ApplicationDirectory::Application>
DesktopApplicationDirectory::applicationAt(const QString& path) const {
    const QFileInfo file(path);
    // The suffix check is case-sensitive, so "App.DESKTOP" is refused.
    if (!file.isFile() || file.suffix() != QStringLiteral("desktop"))
        return std::nullopt;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path, localeName_);
    // Entries of other types, such as "Link", and entries with an empty name are refused.
    if (!entry || entry->type != QStringLiteral("Application") || entry->name.isEmpty())
        return std::nullopt;
    const QString desktopId = file.fileName();
    // When the workspace gives no identifier, ".desktop" is cut from the file name, so
    // "org.example.App.desktop" becomes "org.example.App".
    QString identifier = workspace_.bundleIdentifierOfApplication(desktopId).value_or(QString());
    if (identifier.isEmpty())
        identifier = desktopId.chopped(QStringLiteral(".desktop").size());
    return Application{identifier, entry->name};
}

std::optional<QString> DesktopApplicationDirectory::nameOf(const QString& bundleIdentifier) const {
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    const std::optional<QString> desktopId =
        workspace_.applicationForBundleIdentifier(bundleIdentifier);
    if (!desktopId)
        return std::nullopt;
    // The data folders are searched in order, and the first folder holding the id wins.
    const std::optional<QString> path = DesktopEntryFinder(dataDirectories_).pathForId(*desktopId);
    if (!path)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(*path, localeName_);
    if (!entry || entry->name.isEmpty())
        return std::nullopt;
    return entry->name;
}

QString DesktopApplicationDirectory::applicationsFolder() const {
    // The first data folder that has an "applications" subfolder wins. The fixed fallback is
    // returned even when it does not exist.
    for (const QString& folder : dataDirectories_) {
        const QString applications = QDir(folder).filePath(QStringLiteral("applications"));
        if (QFileInfo(applications).isDir())
            return applications;
    }
    return QStringLiteral("/usr/share/applications");
}

} // namespace corvane::platform::linux_impl

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform::linux_impl {

/// The "[Desktop Entry]" group of one desktop file: what the desktop needs to
/// name, show and start an application, and to know which links it opens.
///
/// String values have their general escapes (\s \n \t \r \\) resolved;
/// Booleans are true when written "true" or "1".
struct DesktopEntry {
    QString type; ///< "Application", "Link", ...
    QString name; ///< Name, localised for the user's language when the entry has it
    QString exec; ///< the Exec value with its general escapes resolved
    QString tryExec;
    QString icon;
    /// The MimeType list: items end at ";", "\;" stands for a ";" inside an
    /// item, empty items are dropped.
    QStringList mimeTypes;
    bool hidden = false;    ///< the entry counts as deleted
    bool noDisplay = false; ///< kept out of menus; still an installed application

    /// Reads the desktop file at `path`; none when it cannot be read or has no
    /// "[Desktop Entry]" group. `localeName` ("de_DE", "pt_BR@x") chooses the
    /// localised Name; an empty one keeps the unlocalised Name.
    static std::optional<DesktopEntry> read(const QString& path, const QString& localeName);

    /// Whether the desktop offers this entry as an installed application: of
    /// type "Application", not hidden, and its TryExec program (if any) exists
    /// as an executable file (an absolute path, or a name found on PATH).
    bool isAvailableApplication() const;

    /// Whether the Exec line takes a URL or file: it holds one of the field
    /// codes "%u", "%U", "%f" or "%F" ("%%" is a literal percent sign).
    bool takesURLArgument() const;

    /// Whether the MimeType list holds `mimeType`, compared without case.
    bool handlesMimeType(const QString& mimeType) const;

    /// The program and arguments for opening `url`, from `exec` (the Desktop
    /// Entry rules: space-separated arguments, double quotes with backslash
    /// escapes inside them). Field codes are filled in as whole arguments:
    /// "%u" and "%U" become `url`, one argument however many characters it has;
    /// "%%" a percent sign; every other field code is dropped, and an argument
    /// that held only a dropped code goes away. An empty `url` (starting the
    /// application on nothing) drops "%u" and "%U" too. None when the line is empty or
    /// its quoting is broken. Nothing here runs through a shell.
    static std::optional<QStringList> commandLine(const QString& exec, const QString& url);
};

/// Finds desktop files by their desktop-file id in the "applications" folders
/// of the data folders, earlier folders first ("kde4-app.desktop" may also lie
/// at "applications/kde4/app.desktop").
class DesktopEntryFinder final {
public:
    /// `dataDirectories` in lookup order, normally `Paths::dataSearchDirectories()`.
    explicit DesktopEntryFinder(QStringList dataDirectories);

    /// The file of `desktopId` in the first data folder that has one; none for
    /// an id that holds "/", does not end in ".desktop", or is found nowhere.
    std::optional<QString> pathForId(const QString& desktopId) const;

    /// The entry of an installed application: found, readable, and available
    /// (see `DesktopEntry::isAvailableApplication`).
    std::optional<DesktopEntry> applicationEntry(const QString& desktopId) const;

    /// Whether `desktopId` names an installed application (see `applicationEntry`).
    bool isInstalled(const QString& desktopId) const {
        return applicationEntry(desktopId).has_value();
    }

    /// The entry of `desktopId` that can be started, the way the desktop
    /// picks a default application: the first of the id's files, in folder
    /// order, that is an available application whose Exec program exists (a
    /// later folder's file stands in for one that cannot start). An entry
    /// marked hidden counts as deleted: none.
    std::optional<DesktopEntry> startableEntry(const QString& desktopId) const;

private:
    QStringList dataDirectories_;
};

/// The desktop file of `desktopId` directly in `applicationsFolder` or one
/// folder level down ("vendor-app.desktop" at "vendor/app.desktop"); none for
/// an id that holds "/", does not end in ".desktop", or is not there.
std::optional<QString> desktopFileIn(const QString& applicationsFolder, const QString& desktopId);

/// Whether the program an Exec line starts exists: an executable file at an
/// absolute path, or a name found on PATH.
bool execProgramExists(const QString& exec);

} // namespace corvane::platform::linux_impl

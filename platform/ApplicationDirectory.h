#pragma once

#include <QString>
#include <optional>

namespace corvane::platform {

/// The installed applications as the chooser names them: desktop entries,
/// each known by its desktop-file id and shown by its localised Name.
class ApplicationDirectory {
public:
    /// What a chosen desktop file stands for.
    struct Application {
        /// The identifier a script command keeps and the command bar compares
        /// with the frontmost application's.
        QString bundleIdentifier;
        /// The entry's Name, localised for the user's language.
        QString name;
    };
    virtual ~ApplicationDirectory() = default;
    /// The application of the desktop file at `path`; none when the file is no
    /// application entry.
    virtual std::optional<Application> applicationAt(const QString& path) const = 0;
    /// The shown name of the installed application with this identifier; none
    /// when none is installed.
    virtual std::optional<QString> nameOf(const QString& bundleIdentifier) const = 0;
    /// The folder the chooser's panel starts in.
    virtual QString applicationsFolder() const = 0;
};

} // namespace corvane::platform

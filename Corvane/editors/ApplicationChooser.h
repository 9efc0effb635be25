#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace corvane {

struct AppleScriptCommand;
class SelectApp;

namespace platform {
class Workspace;
}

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

/// Desktop entries found through the workspace and the data folders'
/// "applications" folders; Names are localised for `localeName`.
class DesktopApplicationDirectory final : public ApplicationDirectory {
public:
    DesktopApplicationDirectory(const platform::Workspace& workspace, QStringList dataDirectories,
                                QString localeName);
    std::optional<Application> applicationAt(const QString& path) const override;
    std::optional<QString> nameOf(const QString& bundleIdentifier) const override;
    QString applicationsFolder() const override;

private:
    const platform::Workspace& workspace_;
    QStringList dataDirectories_;
    QString localeName_;
};

/// The operations of the script form on the chosen application (`SelectApp`):
/// take a chosen desktop file, load a command's application, reset, and reset
/// later. One per settings window, shared by the forms it shows. Main thread.
class ApplicationChooser final : public QObject {
    Q_OBJECT
public:
    ApplicationChooser(SelectApp& chosen, const ApplicationDirectory& directory,
                       QObject* parent = nullptr);

    SelectApp& chosen() const { return chosen_; }
    const ApplicationDirectory& directory() const { return directory_; }

    /// Takes the file the user picked in the panel: an application entry sets
    /// the identifier, then the name; anything else changes nothing. False
    /// when nothing changed.
    bool choose(const QString& path);

    /// Shows `command`'s application: its identifier, whatever it holds, and
    /// its name; an identifier with no installed application clears the name,
    /// so no earlier application's name stays beside it.
    void load(const AppleScriptCommand& command);

    /// Back to no application: empty identifier, no name.
    void reset();

    /// Resets after `seconds`, unless the chooser was loaded or chosen in the
    /// meantime: a form closing must not wipe what a newer form put there.
    void resetLater(double seconds);

private:
    SelectApp& chosen_;
    const ApplicationDirectory& directory_;
    quint64 generation_ = 0; // counts loads and choices
};

} // namespace corvane

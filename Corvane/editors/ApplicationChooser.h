#pragma once

#include "platform/ApplicationDirectory.h"

#include <QObject>
#include <QString>
#include <optional>

namespace corvane {

struct AppleScriptCommand;
class SelectApp;

/// The operations of the script form on the chosen application (`SelectApp`):
/// take a chosen desktop file, load a command's application, reset, and reset
/// later. One per settings window, shared by the forms it shows. Main thread.
class ApplicationChooser final : public QObject {
    Q_OBJECT
public:
    ApplicationChooser(SelectApp& chosen, const platform::ApplicationDirectory& directory,
                       QObject* parent = nullptr);

    SelectApp& chosen() const { return chosen_; }
    const platform::ApplicationDirectory& directory() const { return directory_; }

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
    const platform::ApplicationDirectory& directory_;
    quint64 generation_ = 0; // counts loads and choices
};

} // namespace corvane

#pragma once

#include "model/AppleScriptCommand.h"
#include "model/CommandIconColor.h"
#include "model/ScriptAvailability.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace corvane {

class ApplicationChooser;
class ScriptCommandStore;

namespace platform {
class AppleScriptHost;
}

/// The values and actions of the script command form, without any view. It
/// edits the store's editing command (row menu's slot first, then the
/// toolbar's), chosen once when it is made, or makes a new command; an edited
/// command's application is loaded into the chooser. Save compiles the script
/// first and stores nothing while it does not compile. Main thread only.
class ScriptCommandFormModel final : public QObject {
    Q_OBJECT
public:
    /// The three lines a new command's script starts with.
    static QString scriptTemplate();
    /// What the form shows when the compiler rejects a script without a message.
    static QString genericCompileError();

    /// `close` is called when Save or Cancel ends the form (the sheet hides).
    ScriptCommandFormModel(ScriptCommandStore& store, ApplicationChooser& chooser,
                           platform::AppleScriptHost& compiler, std::function<void()> close,
                           QObject* parent = nullptr);

    QString commandName;
    QString commandDescription;
    QString commandIcon = QStringLiteral("applescript.fill");
    CommandIconColor commandIconColor = CommandIconColor::AccentColor;
    bool acceptInput = false;
    QString keyword;

    bool isUpdate() const { return isUpdate_; }

    const QString& script() const { return script_; }
    /// Any edit of the script clears the compile message.
    void setScript(const QString& script);
    /// The compiler's message after a failed Save; empty otherwise.
    const QString& scriptError() const { return scriptError_; }

    ScriptAvailability availability() const { return availability_; }
    void setAvailability(ScriptAvailability availability);
    /// The availability's description, naming the chosen application for App.
    QString availabilityDescription() const;

    /// Save is off while the trimmed name or the icon is empty.
    bool isSaveDisabled() const;

    /// Compiles the script and builds the record with a fresh identity; none
    /// (with `scriptError` set) when it does not compile.
    std::optional<AppleScriptCommand> makeCommand();

    /// Stores the record (append, or replace the edited command), then closes.
    /// False, leaving the form open, when the script does not compile.
    bool save();
    /// Closes without storing.
    void cancel();
    /// Empties both editing slots and resets the chooser 0.3 s later; run on
    /// every close, however it happens.
    void clearEditingCommand();

signals:
    void scriptErrorChanged();
    void availabilityDescriptionChanged();

private:
    ScriptCommandStore& store_;
    ApplicationChooser& chooser_;
    platform::AppleScriptHost& compiler_;
    std::function<void()> close_;
    bool isUpdate_ = false;
    QString script_ = scriptTemplate();
    QString scriptError_;
    ScriptAvailability availability_ = ScriptAvailability::All;
};

} // namespace corvane

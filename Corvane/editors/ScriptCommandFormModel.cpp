/*
 * Holds the script form's state and runs Save and Cancel. The constructor relays the chooser's app
 * changes as availabilityDescriptionChanged. When the store has an editing command, it copies that
 * command's fields and loads its app into the chooser. save checks the name and icon, compiles
 * through makeCommand, stores, closes and then clears the editing slots. A failed compile sets
 * scriptError_, and the next setScript clears it.
 */
#include "editors/ScriptCommandFormModel.h"

#include "base/Localization.h"
#include "editors/ApplicationChooser.h"
#include "editors/CommandEditing.h"
#include "model/ScriptCommandStore.h"
#include "model/SelectApp.h"
#include "platform/AppleScriptHost.h"
#include "platform/Queues.h"

namespace corvane {

QString ScriptCommandFormModel::scriptTemplate() {
    return QStringLiteral("on CorvaneScript(input, link, title)\n\nend CorvaneScript");
}

QString ScriptCommandFormModel::genericCompileError() {
    return Corvane::tr("The script could not be compiled.");
}

ScriptCommandFormModel::ScriptCommandFormModel(ScriptCommandStore& store,
                                               ApplicationChooser& chooser,
                                               platform::AppleScriptHost& compiler,
                                               std::function<void()> close, QObject* parent)
    : QObject(parent)
    , store_(store)
    , chooser_(chooser)
    , compiler_(compiler)
    , close_(std::move(close)) {
    platform::assertMainThread("ScriptCommandFormModel");
    // These connections are made before the early return, so they hold for new commands as well as
    // edited ones.
    connect(&chooser_.chosen(), &SelectApp::bundleIdentifierChanged, this,
            &ScriptCommandFormModel::availabilityDescriptionChanged);
    connect(&chooser_.chosen(), &SelectApp::appNameChanged, this,
            &ScriptCommandFormModel::availabilityDescriptionChanged);
    // The editing command is read only here, so later changes to the store's slots do not reach
    // this form.
    const std::optional<AppleScriptCommand> editing = editingCommand(store_);
    if (!editing)
        return;
    isUpdate_ = true;
    chooser_.load(*editing);
    commandName = editing->name;
    commandDescription = editing->description;
    commandIcon = editing->icon;
    commandIconColor = editing->iconColor;
    acceptInput = editing->acceptInput;
    keyword = editing->keyword;
    script_ = editing->script;
    availability_ = editing->availablity;
}

void ScriptCommandFormModel::setScript(const QString& script) {
    script_ = script;
    // The signal is sent only when a message was showing, so ordinary typing emits nothing.
    if (!scriptError_.isEmpty()) {
        scriptError_.clear();
        emit scriptErrorChanged();
    }
}

void ScriptCommandFormModel::setAvailability(ScriptAvailability availability) {
    if (availability_ == availability)
        return;
    availability_ = availability;
    emit availabilityDescriptionChanged();
}

QString ScriptCommandFormModel::availabilityDescription() const {
    if (availability_ == ScriptAvailability::App) {
        // App with no chosen app name falls back to the generic sentence.
        if (const std::optional<QString> name = chooser_.chosen().appName())
            return fillFormat(Corvane::tr("Only available when the frontmost app is “%@”."),
                              {*name});
        return Corvane::tr("Only available when the frontmost app is the selected one.");
    }
    if (availability_ == ScriptAvailability::Browsers)
        return Corvane::tr(
            "The script is only available when the frontmost app is a supported browser.");
    return Corvane::tr("The script is available for all apps.");
}

bool ScriptCommandFormModel::isSaveDisabled() const {
    // Neither the description nor the script is checked here.
    return trimmedText(commandName).isEmpty() || commandIcon.isEmpty();
}

std::optional<AppleScriptCommand> ScriptCommandFormModel::makeCommand() {
    // A value from compile means the script was rejected. For example, a message of only spaces is
    // replaced by the generic text.
    if (const std::optional<QString> problem = compiler_.compile(script_)) {
        // A rejection must never pass for success, even without the compiler's words.
        scriptError_ = problem->trimmed().isEmpty() ? genericCompileError() : *problem;
        emit scriptErrorChanged();
        return std::nullopt;
    }
    AppleScriptCommand command;
    command.name = trimmedText(commandName);
    // Unlike the name, the description is stored untrimmed.
    command.description = commandDescription;
    command.icon = commandIcon;
    command.iconColor = commandIconColor;
    command.acceptInput = acceptInput;
    command.keyword = normalizedKeyword(keyword);
    command.script = script_;
    command.availablity = availability_;
    // The app identifier is recorded whatever the availability is.
    command.requiredAppIdentifier = chooser_.chosen().bundleIdentifier();
    // Each call gives the record a new identity.
    command.assignNewIdentity();
    return command;
}

bool ScriptCommandFormModel::save() {
    platform::assertMainThread("ScriptCommandFormModel::save");
    if (isSaveDisabled())
        return false;
    const std::optional<AppleScriptCommand> record = makeCommand();
    if (!record)
        return false;
    storeFormRecord<AppleScriptCommand>(store_, *record);
    if (close_)
        close_();
    clearEditingCommand();
    return true;
}

void ScriptCommandFormModel::cancel() {
    platform::assertMainThread("ScriptCommandFormModel::cancel");
    if (close_)
        close_();
    clearEditingCommand();
}

void ScriptCommandFormModel::clearEditingCommand() {
    clearEditingSlots<AppleScriptCommand>(store_);
    // The chooser is reset 0.3 s later rather than at once.
    chooser_.resetLater(0.3);
}

} // namespace corvane

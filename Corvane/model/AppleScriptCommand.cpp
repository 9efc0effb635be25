/*
 * Turns a user's script command into ordered JSON and back through one table of lenient members,
 * and gives commands their identity. Reading fills each member from the table, then settles `id`
 * from the stored identifier or makes a fresh one, so every command read has a usable id. Writing
 * emits the members in the table's order.
 */
#include "AppleScriptCommand.h"

#include "model/CustomCommand.h"
#include "model/JsonFields.h"
#include "model/UUIDText.h"

namespace corvane {

// Stops the build if the type no longer satisfies the CustomCommand concept.
static_assert(CustomCommand<AppleScriptCommand>);

namespace {

/// The members of a script command, in the order they are written.
constexpr JsonFields kFields{
    lenientMember("name", &AppleScriptCommand::name),
    lenientMember("description", &AppleScriptCommand::description),
    lenientMember("script", &AppleScriptCommand::script),
    lenientMember("icon", &AppleScriptCommand::icon),
    lenientMember("iconColor", &AppleScriptCommand::iconColor),
    lenientMember("acceptInput", &AppleScriptCommand::acceptInput),
    lenientMember("keyword", &AppleScriptCommand::keyword),
    lenientMember("availablity", &AppleScriptCommand::availablity),
    lenientMember("requiredAppIdentifier", &AppleScriptCommand::requiredAppIdentifier),
    lenientMember("identifier", &AppleScriptCommand::identifier),
};

} // namespace

// Sets `id` first and derives `identifier` from it, so both name the same UUID.
void AppleScriptCommand::assignNewIdentity() {
    id = makeRandomUuid();
    identifier = uuidText(id);
}

nlohmann::ordered_json AppleScriptCommand::toJson() const {
    return kFields.write(*this);
}

std::optional<AppleScriptCommand> AppleScriptCommand::fromJson(const nlohmann::ordered_json& json,
                                                               QString* error) {
    AppleScriptCommand command;
    JsonRecordReader reader(json, QStringLiteral("script command"));
    kFields.read(reader, command);
    // A stored identifier that is no UUID's text gets a new identity.
    if (const std::optional<QUuid> id = uuidFromText(command.identifier))
        command.id = *id;
    else
        command.assignNewIdentity();
    return reader.result(std::move(command), error);
}

QString newScriptTemplate() {
    // The handler here has the same name as `scriptHandlerName`.
    return QStringLiteral("on CorvaneScript(input, link, title)\n\nend CorvaneScript");
}

} // namespace corvane

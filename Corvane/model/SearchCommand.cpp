/*
 * Gives search commands their identity and their JSON form through one field table used for both
 * writing and reading, so a change to that table changes both directions and the stored order.
 * Reading starts from a default command, fills it field by field, and then derives the in-memory
 * id from the stored identifier text.
 */
#include "SearchCommand.h"

#include "model/CustomCommand.h"
#include "model/JsonFields.h"
#include "model/UUIDText.h"

namespace corvane {

// Stops the build if SearchCommand no longer satisfies CustomCommand.
static_assert(CustomCommand<SearchCommand>);

namespace {

/// The members of a search command, in the order they are written.
constexpr JsonFields kFields{
    lenientMember("name", &SearchCommand::name),
    lenientMember("template", &SearchCommand::templateText),
    lenientMember("icon", &SearchCommand::icon),
    lenientMember("iconColor", &SearchCommand::iconColor),
    lenientMember("acceptInput", &SearchCommand::acceptInput),
    lenientMember("keyword", &SearchCommand::keyword),
    lenientMember("isFallbackSearchEngine", &SearchCommand::isFallbackSearchEngine),
    lenientMember("actionType", &SearchCommand::actionType),
    lenientMember("identifier", &SearchCommand::identifier),
};

} // namespace

void SearchCommand::assignNewIdentity() {
    id = makeRandomUuid();
    identifier = uuidText(id);
}

nlohmann::ordered_json SearchCommand::toJson() const {
    return kFields.write(*this);
}

std::optional<SearchCommand> SearchCommand::fromJson(const nlohmann::ordered_json& json,
                                                     QString* error) {
    SearchCommand command;
    JsonRecordReader reader(json, QStringLiteral("search command"));
    // Problems are recorded in the reader rather than stopping the read here; reader.result
    // decides success below.
    kFields.read(reader, command);
    // A stored identifier that is no UUID's text gets a new identity.
    if (const std::optional<QUuid> id = uuidFromText(command.identifier))
        command.id = *id;
    else
        command.assignNewIdentity();
    // Gives none, with the problem written to *error, when the reader recorded a problem;
    // otherwise gives the command.
    return reader.result(std::move(command), error);
}

} // namespace corvane

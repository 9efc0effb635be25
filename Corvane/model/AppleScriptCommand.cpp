#include "AppleScriptCommand.h"

#include "model/CustomCommand.h"
#include "model/JsonRecordReader.h"
#include "model/UUIDText.h"

namespace corvane {

static_assert(CustomCommand<AppleScriptCommand>);

void AppleScriptCommand::assignNewIdentity() {
    id = makeRandomUuid();
    identifier = uuidText(id);
}

nlohmann::ordered_json AppleScriptCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = name.toStdString();
    json["description"] = description.toStdString();
    json["script"] = script.toStdString();
    json["icon"] = icon.toStdString();
    json["iconColor"] = rawValue(iconColor).toStdString();
    json["acceptInput"] = acceptInput;
    json["keyword"] = keyword.toStdString();
    json["availablity"] = rawValue(availablity).toStdString();
    json["requiredAppIdentifier"] = requiredAppIdentifier.toStdString();
    json["identifier"] = identifier.toStdString();
    return json;
}

std::optional<AppleScriptCommand> AppleScriptCommand::fromJson(const nlohmann::ordered_json& json,
                                                               QString* error) {
    AppleScriptCommand command;
    JsonRecordReader reader(json, QStringLiteral("script command"));
    reader.read("name", command.name);
    reader.read("description", command.description);
    reader.read("icon", command.icon);
    reader.read("iconColor", command.iconColor);
    reader.read("acceptInput", command.acceptInput);
    reader.read("keyword", command.keyword);
    reader.read("script", command.script);
    reader.read("availablity", command.availablity);
    reader.read("requiredAppIdentifier", command.requiredAppIdentifier);
    reader.read("identifier", command.identifier);
    // A stored identifier that is no UUID's text gets a new identity.
    if (const std::optional<QUuid> id = uuidFromText(command.identifier))
        command.id = *id;
    else
        command.assignNewIdentity();
    return reader.result(std::move(command), error);
}

QString newScriptTemplate() {
    return QStringLiteral("on CorvaneScript(input, link, title)\n\nend CorvaneScript");
}

} // namespace corvane

#include "SearchCommand.h"

#include "model/CustomCommand.h"
#include "model/JsonRecordReader.h"
#include "model/UUIDText.h"

namespace corvane {

static_assert(CustomCommand<SearchCommand>);

void SearchCommand::assignNewIdentity() {
    id = makeRandomUuid();
    identifier = uuidText(id);
}

nlohmann::ordered_json SearchCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = name.toStdString();
    json["template"] = templateText.toStdString();
    json["icon"] = icon.toStdString();
    json["iconColor"] = rawValue(iconColor).toStdString();
    json["acceptInput"] = acceptInput;
    json["keyword"] = keyword.toStdString();
    json["isFallbackSearchEngine"] = isFallbackSearchEngine;
    json["actionType"] = rawValue(actionType).toStdString();
    json["identifier"] = identifier.toStdString();
    return json;
}

std::optional<SearchCommand> SearchCommand::fromJson(const nlohmann::ordered_json& json,
                                                     QString* error) {
    SearchCommand command;
    JsonRecordReader reader(json, QStringLiteral("search command"));
    reader.read("name", command.name);
    reader.read("template", command.templateText);
    reader.read("icon", command.icon);
    reader.read("iconColor", command.iconColor);
    reader.read("acceptInput", command.acceptInput);
    reader.read("keyword", command.keyword);
    reader.read("actionType", command.actionType);
    reader.read("identifier", command.identifier);
    reader.read("isFallbackSearchEngine", command.isFallbackSearchEngine);
    // A stored identifier that is no UUID's text gets a new identity.
    if (const std::optional<QUuid> id = uuidFromText(command.identifier))
        command.id = *id;
    else
        command.assignNewIdentity();
    return reader.result(std::move(command), error);
}

} // namespace corvane

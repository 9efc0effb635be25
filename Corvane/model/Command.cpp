#include "Command.h"

#include "model/JsonRecordReader.h"

namespace corvane {

nlohmann::ordered_json Command::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = name.toStdString();
    json["description"] = description.toStdString();
    json["identifier"] = identifier.toStdString();
    return json;
}

std::optional<Command> Command::fromJson(const nlohmann::ordered_json& json, QString* error) {
    Command command;
    command.type = CommandType::MenuItem;
    JsonRecordReader reader(json, QStringLiteral("command"));
    reader.require("name", command.name);
    reader.require("description", command.description);
    reader.require("identifier", command.identifier);
    return reader.result(std::move(command), error);
}

} // namespace corvane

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
    JsonRecordReader reader(json, QStringLiteral("command"));
    const auto name = reader.requiredString("name");
    const auto description = reader.requiredString("description");
    const auto identifier = reader.requiredString("identifier");
    if (reader.failed()) {
        reader.reportTo(error);
        return std::nullopt;
    }
    Command command;
    command.name = *name;
    command.description = *description;
    command.identifier = *identifier;
    command.type = CommandType::MenuItem;
    return command;
}

} // namespace corvane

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
    JsonRecordReader reader(json, QStringLiteral("script command"));
    const auto name = reader.optionalString("name");
    const auto description = reader.optionalString("description");
    const auto icon = reader.optionalString("icon");
    const auto iconColor = reader.optionalString("iconColor");
    const auto acceptInput = reader.optionalBool("acceptInput");
    const auto keyword = reader.optionalString("keyword");
    const auto script = reader.optionalString("script");
    const auto availablity = reader.optionalString("availablity");
    const auto requiredAppIdentifier = reader.optionalString("requiredAppIdentifier");
    const auto identifier = reader.optionalString("identifier");
    if (reader.failed()) {
        reader.reportTo(error);
        return std::nullopt;
    }

    AppleScriptCommand command;
    command.name = name.value_or(QString());
    command.description = description.value_or(QString());
    command.icon = icon.value_or(QString());
    if (iconColor)
        command.iconColor =
            fromRawValue<CommandIconColor>(*iconColor).value_or(CommandIconColor::AccentColor);
    command.acceptInput = acceptInput.value_or(false);
    command.keyword = keyword.value_or(QString());
    command.script = script.value_or(QString());
    if (availablity)
        command.availablity =
            fromRawValue<ScriptAvailability>(*availablity).value_or(ScriptAvailability::All);
    command.requiredAppIdentifier = requiredAppIdentifier.value_or(QString());
    const std::optional<QUuid> readId = identifier ? uuidFromText(*identifier) : std::nullopt;
    if (readId) {
        command.id = *readId;
        command.identifier = *identifier;
    } else {
        command.assignNewIdentity();
    }
    return command;
}

QString newScriptTemplate() {
    return QStringLiteral("on CorvaneScript(input, link, title)\n\nend CorvaneScript");
}

} // namespace corvane

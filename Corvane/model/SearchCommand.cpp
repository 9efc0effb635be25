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
    JsonRecordReader reader(json, QStringLiteral("search command"));
    const auto name = reader.optionalString("name");
    const auto templateText = reader.optionalString("template");
    const auto icon = reader.optionalString("icon");
    const auto iconColor = reader.optionalString("iconColor");
    const auto acceptInput = reader.optionalBool("acceptInput");
    const auto keyword = reader.optionalString("keyword");
    const auto actionType = reader.optionalString("actionType");
    const auto identifier = reader.optionalString("identifier");
    const auto isFallbackSearchEngine = reader.optionalBool("isFallbackSearchEngine");
    if (reader.failed()) {
        reader.reportTo(error);
        return std::nullopt;
    }

    SearchCommand command;
    command.name = name.value_or(QString());
    command.templateText = templateText.value_or(QString());
    command.icon = icon.value_or(QString());
    if (iconColor)
        command.iconColor =
            fromRawValue<CommandIconColor>(*iconColor).value_or(CommandIconColor::AccentColor);
    command.acceptInput = acceptInput.value_or(false);
    command.keyword = keyword.value_or(QString());
    command.actionType = actionType && *actionType == rawValue(TemplateActionType::Copy)
                             ? TemplateActionType::Copy
                             : TemplateActionType::OpenLink;
    command.isFallbackSearchEngine = isFallbackSearchEngine.value_or(false);
    const std::optional<QUuid> readId = identifier ? uuidFromText(*identifier) : std::nullopt;
    if (readId) {
        command.id = *readId;
        command.identifier = *identifier;
    } else {
        command.assignNewIdentity();
    }
    return command;
}

} // namespace corvane

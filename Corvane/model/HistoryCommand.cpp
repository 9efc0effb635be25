#include "HistoryCommand.h"

#include "model/JsonRecordReader.h"
#include "model/URLCommand.h"

namespace corvane {

static_assert(URLCommand<HistoryCommand>);

std::optional<QString> HistoryCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json HistoryCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = static_cast<std::int64_t>(id);
    json["name"] = name.toStdString();
    json["url"] = url.toStdString();
    return json;
}

std::optional<HistoryCommand> HistoryCommand::fromJson(const nlohmann::ordered_json& json,
                                                       QString* error) {
    JsonRecordReader reader(json, QStringLiteral("history entry"));
    const auto id = reader.requiredInteger("id");
    const auto name = reader.requiredString("name");
    const auto url = reader.requiredString("url");
    if (reader.failed()) {
        reader.reportTo(error);
        return std::nullopt;
    }
    return HistoryCommand{*id, *name, *url};
}

} // namespace corvane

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
    HistoryCommand entry;
    JsonRecordReader reader(json, QStringLiteral("history entry"));
    reader.require("id", entry.id);
    reader.require("name", entry.name);
    reader.require("url", entry.url);
    return reader.result(std::move(entry), error);
}

} // namespace corvane

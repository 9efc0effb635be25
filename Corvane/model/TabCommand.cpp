#include "model/TabCommand.h"

#include "model/JsonRecordReader.h"
#include "model/URLCommand.h"

namespace corvane {

static_assert(URLCommand<TabCommand>);

std::optional<QString> TabCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json TabCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["identifier"] = static_cast<std::int64_t>(identifier);
    json["name"] = name.toStdString();
    json["url"] = url.toStdString();
    return json;
}

std::optional<TabCommand> TabCommand::fromJson(const nlohmann::ordered_json& json, QString* error) {
    TabCommand tab;
    JsonRecordReader reader(json, QStringLiteral("tab"));
    reader.require("identifier", tab.identifier);
    reader.require("name", tab.name);
    reader.require("url", tab.url);
    return reader.result(std::move(tab), error);
}

} // namespace corvane

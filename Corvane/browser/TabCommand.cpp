/*
 * Gives a browser tab command its link host and a JSON form, and reads back only records that have
 * an identifier, a name and a url.
 */
#include "TabCommand.h"

#include "model/JsonRecordReader.h"
#include "model/URLCommand.h"

namespace corvane {

// The build fails if `TabCommand` stops meeting the `URLCommand` requirements.
static_assert(URLCommand<TabCommand>);

std::optional<QString> TabCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json TabCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // The identifier is written as a 64-bit integer whatever its own type.
    json["identifier"] = static_cast<std::int64_t>(identifier);
    json["name"] = name.toStdString();
    json["url"] = url.toStdString();
    return json;
}

std::optional<TabCommand> TabCommand::fromJson(const nlohmann::ordered_json& json, QString* error) {
    JsonRecordReader reader(json, QStringLiteral("tab"));
    const auto identifier = reader.requiredInteger("identifier");
    const auto name = reader.requiredString("name");
    const auto url = reader.requiredString("url");
    // The reader is checked once after all three reads, so a missing identifier does not stop the
    // name and url from being read.
    if (reader.failed()) {
        reader.reportTo(error);
        return std::nullopt;
    }
    return TabCommand{*identifier, *name, *url};
}

} // namespace corvane

#include "BookmarkCommand.h"

#include "model/JsonRecordReader.h"
#include "model/URLCommand.h"

namespace corvane {

static_assert(URLCommand<BookmarkCommand>);

std::optional<QString> BookmarkCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json BookmarkCommand::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = name.toStdString();
    json["url"] = url.toStdString();
    return json;
}

std::optional<BookmarkCommand> BookmarkCommand::fromJson(const nlohmann::ordered_json& json,
                                                         QString* error) {
    BookmarkCommand bookmark;
    JsonRecordReader reader(json, QStringLiteral("bookmark"));
    reader.require("name", bookmark.name);
    reader.require("url", bookmark.url);
    return reader.result(std::move(bookmark), error);
}

} // namespace corvane

#include "BookmarkCommand.h"

#include "model/JsonFields.h"
#include "model/URLCommand.h"

namespace corvane {

static_assert(URLCommand<BookmarkCommand>);

namespace {

/// The members of a bookmark, in the order they are written; all are required.
constexpr JsonFields kFields{
    requiredMember("name", &BookmarkCommand::name),
    requiredMember("url", &BookmarkCommand::url),
};

} // namespace

std::optional<QString> BookmarkCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json BookmarkCommand::toJson() const {
    return kFields.write(*this);
}

std::optional<BookmarkCommand> BookmarkCommand::fromJson(const nlohmann::ordered_json& json,
                                                         QString* error) {
    BookmarkCommand bookmark;
    JsonRecordReader reader(json, QStringLiteral("bookmark"));
    kFields.read(reader, bookmark);
    return reader.result(std::move(bookmark), error);
}

} // namespace corvane

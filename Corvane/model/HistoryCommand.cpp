#include "HistoryCommand.h"

#include "model/JsonFields.h"
#include "model/URLCommand.h"

namespace corvane {

static_assert(URLCommand<HistoryCommand>);

namespace {

/// The members of a history entry, in the order they are written; all are required.
constexpr JsonFields kFields{
    requiredMember("id", &HistoryCommand::id),
    requiredMember("name", &HistoryCommand::name),
    requiredMember("url", &HistoryCommand::url),
};

} // namespace

std::optional<QString> HistoryCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json HistoryCommand::toJson() const {
    return kFields.write(*this);
}

std::optional<HistoryCommand> HistoryCommand::fromJson(const nlohmann::ordered_json& json,
                                                       QString* error) {
    HistoryCommand entry;
    JsonRecordReader reader(json, QStringLiteral("history entry"));
    kFields.read(reader, entry);
    return reader.result(std::move(entry), error);
}

} // namespace corvane

#include "Command.h"

#include "model/JsonFields.h"

namespace corvane {
namespace {

/// The members of a command, in the order they are written; all are required.
constexpr JsonFields kFields{
    requiredMember("name", &Command::name),
    requiredMember("description", &Command::description),
    requiredMember("identifier", &Command::identifier),
};

} // namespace

nlohmann::ordered_json Command::toJson() const {
    return kFields.write(*this);
}

std::optional<Command> Command::fromJson(const nlohmann::ordered_json& json, QString* error) {
    Command command;
    command.type = CommandType::MenuItem;
    JsonRecordReader reader(json, QStringLiteral("command"));
    kFields.read(reader, command);
    return reader.result(std::move(command), error);
}

} // namespace corvane

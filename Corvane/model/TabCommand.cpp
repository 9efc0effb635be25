#include "model/TabCommand.h"

#include "model/JsonFields.h"
#include "model/URLCommand.h"

namespace corvane {

static_assert(URLCommand<TabCommand>);

namespace {

/// The members of a tab, in the order they are written; all are required.
constexpr JsonFields kFields{
    requiredMember("identifier", &TabCommand::identifier),
    requiredMember("name", &TabCommand::name),
    requiredMember("url", &TabCommand::url),
};

} // namespace

std::optional<QString> TabCommand::host() const {
    return linkHost(url);
}

nlohmann::ordered_json TabCommand::toJson() const {
    return kFields.write(*this);
}

std::optional<TabCommand> TabCommand::fromJson(const nlohmann::ordered_json& json, QString* error) {
    TabCommand tab;
    JsonRecordReader reader(json, QStringLiteral("tab"));
    kFields.read(reader, tab);
    return reader.result(std::move(tab), error);
}

} // namespace corvane

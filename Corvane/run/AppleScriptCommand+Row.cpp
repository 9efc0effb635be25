#include "model/Command+Usage.h"
#include "platform/AppleScriptHost.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "run/AppleScriptCommand+Row.h"

namespace corvane {
namespace {

bool isOffered(const AppleScriptCommand& command, const std::optional<BrowserTab>& page,
               const std::optional<QString>& frontmostBundleIdentifier) {
    switch (command.availablity) {
    case ScriptAvailability::All:
        return true;
    case ScriptAvailability::Browsers:
        return page.has_value();
    case ScriptAvailability::App:
        return frontmostBundleIdentifier &&
               (command.requiredAppIdentifier.isEmpty() ||
                command.requiredAppIdentifier == *frontmostBundleIdentifier);
    }
    return false;
}

} // namespace

std::optional<Command>
commandFromScriptCommand(const AppleScriptCommand& command, const std::optional<BrowserTab>& page,
                         const std::optional<QString>& frontmostBundleIdentifier,
                         LastRunDates& lastRun) {
    if (!isOffered(command, page, frontmostBundleIdentifier))
        return std::nullopt;
    Command row;
    row.name = command.name;
    row.keyword = command.keyword;
    row.identifier = command.identifier;
    row.acceptInput = command.acceptInput;
    row.description = command.description.isEmpty() ? QStringLiteral("N/A") : command.description;
    row.type = CommandType::AppleScript;
    row.representedObject = command;
    lastRun.apply(row);
    return row;
}

void runScriptHandler(const AppleScriptCommand& command, const QString& input,
                      const std::optional<BrowserTab>& page) {
    platform::assertMainThread("runScriptHandler");
    const QString link = page ? page->url : QString();
    const QString title = page ? page->title : QString();
    platform::appleScript().callHandler(command.script, scriptHandlerName.toString(),
                                        {input, link, title});
}

} // namespace corvane

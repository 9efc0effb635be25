#include "Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/Queues.h"

namespace corvane {
namespace {

std::optional<QMap<QString, double>>& table() {
    static std::optional<QMap<QString, double>> dates;
    return dates;
}

} // namespace

std::optional<QString> usageKey(const Command& command) {
    switch (command.type) {
    case CommandType::BuiltIn:
        if (const auto* builtIn = command.representedAs<BuiltInCommand>())
            return rawValue(*builtIn);
        return std::nullopt;
    case CommandType::Utility:
        return std::nullopt;
    case CommandType::MenuItem:
        if (const auto* menuItem = command.representedAs<menuloom::AppCommand>())
            return menuItem->identifier;
        return std::nullopt;
    case CommandType::History:
        if (const auto* history = command.representedAs<HistoryCommand>())
            return QStringLiteral("history:") + history->url;
        return std::nullopt;
    case CommandType::Bookmark:
        if (const auto* bookmark = command.representedAs<BookmarkCommand>())
            return QStringLiteral("bookmark:") + bookmark->url;
        return std::nullopt;
    case CommandType::Tab:
    case CommandType::Search:
    case CommandType::AppleScript:
        return command.identifier;
    }
    return std::nullopt;
}

const QMap<QString, double>& lastRunDates() {
    platform::assertMainThread("lastRunDates");
    std::optional<QMap<QString, double>>& dates = table();
    if (!dates)
        dates = Settings::commandsLastRunDates().read();
    return *dates;
}

void setLastRunDates(QMap<QString, double> dates) {
    platform::assertMainThread("setLastRunDates");
    table() = std::move(dates);
}

void applyLastRun(Command& command) {
    const std::optional<QString> key = usageKey(command);
    if (!key)
        return;
    const QMap<QString, double>& dates = lastRunDates();
    const auto found = dates.constFind(*key);
    if (found != dates.constEnd())
        command.lastRunTimeInterval = *found;
}

} // namespace corvane

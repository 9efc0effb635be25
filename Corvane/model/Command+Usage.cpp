/*
 * Derives a row's usage key from its kind and source record. It also keeps the last-run table that
 * `apply` stamps rows from; the table is read lazily from settings and cached for later calls.
 */
#include "Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/Queues.h"

namespace corvane {

std::optional<QString> usageKey(const Command& command) {
    switch (command.type) {
    case CommandType::BuiltIn:
        // `representedAs` gives null when the variant holds another kind, so a mismatched record
        // yields no key.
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
        // These kinds use the row's own identifier without looking at the source record.
        return command.identifier;
    }
    return std::nullopt;
}

const QMap<QString, double>& LastRunDates::dates() {
    platform::assertMainThread("LastRunDates::dates");
    // Only the first call reads the setting. After a `replace`, the replaced table is returned
    // without any read.
    if (!dates_)
        dates_ = Settings::commandsLastRunDates().read();
    return *dates_;
}

void LastRunDates::replace(QMap<QString, double> dates) {
    platform::assertMainThread("LastRunDates::replace");
    dates_ = std::move(dates);
}

void LastRunDates::apply(Command& command) {
    const std::optional<QString> key = usageKey(command);
    if (!key)
        return;
    const QMap<QString, double>& dates = this->dates();
    const auto found = dates.constFind(*key);
    // A missing key leaves any earlier value of the row in place.
    if (found != dates.constEnd())
        command.lastRunTimeInterval = *found;
}

} // namespace corvane

#pragma once

#include "model/Command.h"

#include <QMap>
#include <QString>
#include <optional>

namespace corvane {

/// The key under which a row's runs are remembered, by its kind:
/// - built-in: the English raw value of its `BuiltInCommand` ("Copy Page URL"),
///   so the history does not depend on the user's language;
/// - utility: none;
/// - menu item: the identifier of its menu item, none when that has none;
/// - history: "history:" + the entry's url; bookmark: "bookmark:" + its url;
/// - tab, search, script: the row's own `identifier`.
/// None as well when the row's source record is missing or of another kind.
std::optional<QString> usageKey(const Command& command);

/// The last-run times by usage key, in seconds since 2001-01-01 00:00 UTC,
/// that stamp the rows. The application context holds the table the program
/// uses. Main thread only.
class LastRunDates final {
public:
    LastRunDates() = default;
    LastRunDates(const LastRunDates&) = delete;
    LastRunDates& operator=(const LastRunDates&) = delete;

    /// The table: read on first use from the setting "commandsLastRunDates"
    /// and never from it again; only `replace` changes it.
    const QMap<QString, double>& dates();

    /// Replaces the whole table (after a run has been recorded).
    void replace(QMap<QString, double> dates);

    /// Sets `command.lastRunTimeInterval` from `dates` when the table holds
    /// the row's usage key; otherwise leaves the row unchanged.
    void apply(Command& command);

private:
    std::optional<QMap<QString, double>> dates_;
};

} // namespace corvane

#pragma once

#include "menureader/AppCommand.h"
#include "model/AppleScriptCommand.h"
#include "model/BookmarkCommand.h"
#include "model/BuiltInCommand.h"
#include "model/CommandType.h"
#include "model/HistoryCommand.h"
#include "model/SearchCommand.h"
#include "model/TabCommand.h"
#include "model/UtilityCommand.h"

#include <QHashFunctions>
#include <QImage>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace corvane {

/// The source record a row stands for, by kind: the `BuiltInCommand` or
/// `UtilityCommand` case, the menu item (`menuloom::AppCommand`), the
/// `HistoryCommand`, the `BookmarkCommand`, the open tab (`TabCommand`), or a
/// copy of the `SearchCommand` or `AppleScriptCommand`. `std::monostate` when a
/// row has none.
using RepresentedObject =
    std::variant<std::monostate, BuiltInCommand, UtilityCommand, menuloom::AppCommand,
                 HistoryCommand, BookmarkCommand, TabCommand, SearchCommand, AppleScriptCommand>;

/// One row of the command bar, whatever its source. Rows are made afresh for
/// every list; every field can be changed after the row is made.
///
/// Two rows are the same row exactly when their `identifier`s are equal; no
/// other field takes part in equality or hashing.
struct Command {
    /// The row's title.
    QString name;
    /// The row's second line: a URL, a Markdown link, a filled template, a
    /// script's description.
    QString description;
    /// An image for the row; none for every row the program makes itself.
    std::optional<QImage> icon;
    CommandType type = CommandType::BuiltIn;
    /// Choosing the row first switches the command bar into input mode for it.
    bool acceptInput = false;
    /// The row's identity.
    QString identifier;
    /// The keyword that selects the row directly from the search field.
    QString keyword;
    /// The source record (see `RepresentedObject`).
    RepresentedObject representedObject;
    /// When the row's command last ran, in seconds since 2001-01-01 00:00 UTC.
    std::optional<double> lastRunTimeInterval;

    /// The source record when it is a `T`, else null.
    template <typename T> const T* representedAs() const {
        return std::get_if<T>(&representedObject);
    }

    /// {"name", "description", "identifier"}, in this order; nothing else.
    nlohmann::ordered_json toJson() const;

    /// Reads {"name", "description", "identifier"}, all required texts; a
    /// missing or mistyped member fails the read (the problem goes to `*error`).
    /// The row is a `MenuItem` row with nothing else set.
    static std::optional<Command> fromJson(const nlohmann::ordered_json& json,
                                           QString* error = nullptr);

    friend bool operator==(const Command& a, const Command& b) {
        return a.identifier == b.identifier;
    }
};

inline size_t qHash(const Command& command, size_t seed = 0) noexcept {
    return qHash(command.identifier, seed);
}

} // namespace corvane

template <> struct std::hash<corvane::Command> {
    size_t operator()(const corvane::Command& command) const noexcept {
        return qHash(command.identifier);
    }
};

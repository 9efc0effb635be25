#pragma once

#include "model/CommandIconColor.h"
#include "model/ScriptAvailability.h"

#include <QString>
#include <QStringView>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// A user's AppleScript command. Its source defines the handler
/// `on CorvaneScript(input, link, title)`, which running the command calls with
/// the typed input and the current page's address and title.
struct AppleScriptCommand {
    /// Shown as the row's title.
    QString name;
    /// The row's second line; an empty one is listed as "N/A".
    QString description;
    /// Name of the symbol icon.
    QString icon;
    CommandIconColor iconColor = CommandIconColor::AccentColor;
    /// Choosing the command first switches the command bar into input mode.
    bool acceptInput = false;
    /// Typed keyword that picks the command directly.
    QString keyword;
    /// The AppleScript source.
    QString script;
    /// Where the command is offered (the stored member keeps the spelling
    /// "availablity").
    ScriptAvailability availablity = ScriptAvailability::All;
    /// For `App` availability: the bundle identifier of the application in front
    /// of which the command is offered; empty means any application.
    QString requiredAppIdentifier;
    /// The stored identity: the text form of `id`, kept as it was read.
    QString identifier;
    /// The in-memory identity the stores use; never written to JSON.
    QUuid id;

    /// Gives the command a new random `id` and its upper-case text as `identifier`.
    void assignNewIdentity();

    /// All ten members in the stored order: "name", "description", "script",
    /// "icon", "iconColor", "acceptInput", "keyword", "availablity",
    /// "requiredAppIdentifier", "identifier".
    nlohmann::ordered_json toJson() const;

    /// Reads the stored form. Every member may be missing or null and then takes
    /// its default; a present member of the wrong JSON type fails the whole read
    /// (the problem goes to `*error`). An unknown colour reads as `AccentColor`,
    /// an unknown availability (case matters) as `All`. An "identifier" that is
    /// a UUID text is kept exactly as written; otherwise the command gets a new
    /// identity.
    static std::optional<AppleScriptCommand> fromJson(const nlohmann::ordered_json& json,
                                                      QString* error = nullptr);

    bool operator==(const AppleScriptCommand&) const = default;
};

/// The handler every script command defines.
inline constexpr QStringView scriptHandlerName = u"CorvaneScript";

/// The source a new script command starts from.
QString newScriptTemplate();

} // namespace corvane

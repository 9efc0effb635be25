#pragma once

#include "model/CommandIconColor.h"
#include "model/TemplateActionType.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// A user's search command: a URL template with placeholders (`TemplateChunk`)
/// that is filled with the current page and the typed input, then opened or
/// copied.
struct SearchCommand {
    /// Shown as the row's title.
    QString name;
    /// The URL template (the stored member "template").
    QString templateText;
    /// Name of the symbol icon.
    QString icon;
    CommandIconColor iconColor = CommandIconColor::AccentColor;
    /// Choosing the command first switches the command bar into input mode.
    bool acceptInput = false;
    /// Typed keyword that picks the command directly.
    QString keyword;
    /// Open the filled template, or copy it.
    TemplateActionType actionType = TemplateActionType::OpenLink;
    /// Offered as a fallback search when nothing matches the query.
    bool isFallbackSearchEngine = false;
    /// The stored identity: the text form of `id`, kept as it was read.
    QString identifier;
    /// The in-memory identity the stores use; never written to JSON.
    QUuid id;

    /// Gives the command a new random `id` and its upper-case text as `identifier`.
    void assignNewIdentity();

    /// All nine members in the stored order: "name", "template", "icon",
    /// "iconColor", "acceptInput", "keyword", "isFallbackSearchEngine",
    /// "actionType", "identifier".
    nlohmann::ordered_json toJson() const;

    /// Reads the stored form. Every member may be missing or null and then takes
    /// its default; a present member of the wrong JSON type fails the whole read
    /// (the problem goes to `*error`). An unknown colour reads as `AccentColor`,
    /// any action but "Copy" as `OpenLink`. An "identifier" that is a UUID text
    /// is kept exactly as written; otherwise the command gets a new identity.
    static std::optional<SearchCommand> fromJson(const nlohmann::ordered_json& json,
                                                 QString* error = nullptr);

    bool operator==(const SearchCommand&) const = default;
};

} // namespace corvane

/*
 * Turns a menu item read from another application into actions and JSON. The raw identifier and
 * the press both go through the shared element; without an element the identifier is none and the
 * press does nothing. toJson writes the item and, recursively, its children.
 */
#include "AppCommand.h"

#include "platform/Accessibility.h"
#include "platform/Services.h"

namespace menuloom {

std::optional<QString> AppCommand::rawIdentifier() const {
    if (!rawValue)
        return std::nullopt;
    return rawValue->rawIdentifier();
}

void AppCommand::pressMenuItem() const {
    if (!rawValue)
        return;
    corvane::platform::accessibility().press(rawValue->element());
}

nlohmann::ordered_json AppCommand::toJson() const {
    nlohmann::ordered_json nested = nlohmann::ordered_json::array();
    for (const AppCommand& child : children)
        nested.push_back(child.toJson());

    // ordered_json keeps insertion order, so the order of these assignments is the member order of
    // the output.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["title"] = title.toStdString();
    json["isEnabled"] = isEnabled;
    json["isAlternate"] = isAlternate;
    json["withCheckmark"] = withCheckmark;
    json["children"] = std::move(nested);
    json["keyboardShortcut"] = keyboardShortcut.toStdString();
    if (identifier)
        json["identifier"] = identifier->toStdString();
    return json;
}

} // namespace menuloom

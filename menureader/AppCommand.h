#pragma once

#include "menureader/CommandElement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace menuloom {

/// One menu item of another application, as read from its menu bar.
struct AppCommand final {
    /// The item's element, used to press it.
    std::shared_ptr<CommandElement> rawValue;
    /// The item's title.
    QString title;
    /// The item's shortcut text ("⇧ ⌘ N"); empty when it has none.
    QString keyboardShortcut;
    /// The titles of the enclosing menus, outermost first.
    QStringList parentTitles;
    bool isEnabled = false;
    /// The item is shown in place of another item while a modifier key is held.
    bool isAlternate = false;
    /// The item shows a mark.
    bool withCheckmark = false;
    /// The composed identifier (bundle identifier, raw identifier and title);
    /// none when the item has neither raw identifier nor title.
    std::optional<QString> identifier;
    /// The nested items in the tree form; always empty in the flat list.
    QList<AppCommand> children;

    /// The raw identifier of the item's element (`CommandElement::rawIdentifier`).
    std::optional<QString> rawIdentifier() const;

    /// Presses the item (runs its element's default action). What the
    /// application then does, or whether the press arrives, is not reported.
    void pressMenuItem() const;

    /// The JSON form, members in this order: "title", "isEnabled",
    /// "isAlternate", "withCheckmark", "children" (the same form),
    /// "keyboardShortcut", and "identifier" only when present. The element and
    /// the parent titles are not written.
    nlohmann::ordered_json toJson() const;
};

} // namespace menuloom

#pragma once

#include "AccessibilityElement.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <Qt>
#include <optional>

namespace corvane::platform {

/// What an element is, as far as reading menus goes.
enum class AccessibilityRole {
    Other,
    Application,
    Window,
    MenuBar,
    /// A menu: a menu-bar entry or item that opens one, or the list it opens.
    Menu,
    MenuItem,
    CheckMenuItem,
    RadioMenuItem,
    Separator,
};

/// A keyboard shortcut in Linux terms: a key and the modifiers held with it
/// (Ctrl, Shift, Alt, Meta).
struct KeyShortcut final {
    /// The key's character ("N", "+", "Ins" for a key known only by name),
    /// letters upper-cased; empty when `key` names the key instead.
    QString character;
    /// A key without a character of its own (Qt::Key_Return, Qt::Key_F5,
    /// Qt::Key_Left ...); Qt::Key_unknown when `character` is set.
    Qt::Key key = Qt::Key_unknown;
    /// The held modifiers; Qt::KeypadModifier is never set.
    Qt::KeyboardModifiers modifiers;

    friend bool operator==(const KeyShortcut&, const KeyShortcut&) = default;
};

/// One fact a request can ask of an element.
enum class AccessibilityFact : unsigned {
    Role = 1u << 0,
    Title = 1u << 1,
    Enabled = 1u << 2,
    Visible = 1u << 3,
    Checked = 1u << 4,
    Identifier = 1u << 5,
    Shortcut = 1u << 6,
    Children = 1u << 7,
    PrimaryItem = 1u << 8,
};
Q_DECLARE_FLAGS(AccessibilityFactSet, AccessibilityFact)
Q_DECLARE_OPERATORS_FOR_FLAGS(AccessibilityFactSet)

/// The facts one request read of one element. A fact that was not asked for,
/// that the element does not have, or whose answer could not be read is none.
struct AccessibilityFacts final {
    std::optional<AccessibilityRole> role;
    /// The element's name as shown (a menu item's title, without mnemonic marks).
    std::optional<QString> title;
    std::optional<bool> enabled;
    /// False when the application hides the element (it is then not on screen
    /// whatever its menu does).
    std::optional<bool> visible;
    /// True while the item shows a check mark or a selected radio mark.
    std::optional<bool> checked;
    /// The application's own identifier of the element; none when it gives none.
    std::optional<QString> identifier;
    /// The item's keyboard shortcut; none when it has none (items that open a
    /// submenu have none).
    std::optional<KeyShortcut> shortcut;
    /// The child elements, in order.
    std::optional<QList<AccessibilityElement>> children;
    /// The item this item stands in for while a modifier is held; none for
    /// an item that stands for itself.
    std::optional<AccessibilityElement> primaryItem;

    friend bool operator==(const AccessibilityFacts&, const AccessibilityFacts&) = default;
};

} // namespace corvane::platform

#pragma once

// Builds menu trees in the fake accessibility service for the menu-reader tests.

#include "platform/testing/FakeAccessibility.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace menutest {

using corvane::platform::AccessibilityElement;
using corvane::platform::AccessibilityValue;
using corvane::platform::testing::FakeAccessibility;

/// One element of a fake menu tree: a menu-bar entry, a menu or an item.
struct Item {
    std::optional<QString> title;
    std::optional<bool> enabled = true;
    std::optional<QString> identifier;
    QList<Item> children;
    std::optional<QString> commandChar;
    std::optional<qint64> modifiers;
    std::optional<qint64> virtualKey;
    std::optional<QString> mark;
    /// The item is an alternate of the earlier sibling at this index.
    std::optional<int> alternateOf;
    /// The item names itself as its primary item.
    bool primaryIsSelf = false;
};

inline Item item(const QString& title) {
    Item made;
    made.title = title;
    return made;
}
inline Item menu(const QString& title, QList<Item> children) {
    Item made = item(title);
    made.children = std::move(children);
    return made;
}
inline Item disabled(Item made) {
    made.enabled = false;
    return made;
}
inline Item withIdentifier(Item made, const QString& identifier) {
    made.identifier = identifier;
    return made;
}
inline Item alternateOf(int sibling, Item made) {
    made.alternateOf = sibling;
    return made;
}

/// Makes `made` and everything below it in `fake`; gives its element.
inline AccessibilityElement build(FakeAccessibility& fake, const Item& made) {
    const AccessibilityElement element = fake.makeElement();
    if (made.title)
        fake.setAttribute(element, QStringLiteral("AXTitle"), *made.title);
    if (made.enabled)
        fake.setAttribute(element, QStringLiteral("AXEnabled"), *made.enabled);
    if (made.identifier)
        fake.setAttribute(element, QStringLiteral("AXIdentifier"), *made.identifier);
    if (made.commandChar)
        fake.setAttribute(element, QStringLiteral("AXMenuItemCmdChar"), *made.commandChar);
    if (made.modifiers)
        fake.setAttribute(element, QStringLiteral("AXMenuItemCmdModifiers"), *made.modifiers);
    if (made.virtualKey)
        fake.setAttribute(element, QStringLiteral("AXMenuItemCmdVirtualKey"), *made.virtualKey);
    if (made.mark)
        fake.setAttribute(element, QStringLiteral("AXMenuItemMarkChar"), *made.mark);
    if (made.primaryIsSelf)
        fake.setAttribute(element, QStringLiteral("AXMenuItemPrimaryUIElement"), element);
    QList<AccessibilityElement> built;
    for (const Item& child : made.children) {
        const AccessibilityElement childElement = build(fake, child);
        if (child.alternateOf)
            fake.setAttribute(childElement, QStringLiteral("AXMenuItemPrimaryUIElement"),
                              built.at(*child.alternateOf));
        built.append(childElement);
    }
    if (!made.children.isEmpty())
        fake.setAttribute(element, QStringLiteral("AXChildren"), built);
    return element;
}

/// Makes an application with process identifier `pid` whose menu bar holds
/// `menus`; gives the menu bar's element.
inline AccessibilityElement buildApplication(FakeAccessibility& fake, qint64 pid,
                                             const QList<Item>& menus) {
    const AccessibilityElement menuBar = build(fake, menu(QString(), menus));
    fake.removeAttribute(menuBar, QStringLiteral("AXTitle"));
    const AccessibilityElement application = fake.makeElement();
    fake.setAttribute(application, QStringLiteral("AXMenuBar"), menuBar);
    fake.setApplication(pid, application);
    return menuBar;
}

} // namespace menutest

Q_DECLARE_METATYPE(menutest::Item)

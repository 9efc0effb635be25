#pragma once

// Builds menu trees in the fake accessibility service for the menu-reader tests.

#include "platform/testing/FakeAccessibility.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace menutest {

using corvane::platform::AccessibilityElement;
using corvane::platform::AccessibilityFacts;
using corvane::platform::KeyShortcut;
using corvane::platform::testing::FakeAccessibility;

/// One element of a fake menu tree: a menu-bar entry, a menu or an item.
struct Item {
    std::optional<QString> title;
    std::optional<bool> enabled = true;
    std::optional<QString> identifier;
    QList<Item> children;
    std::optional<KeyShortcut> shortcut;
    bool checked = false;
    /// The application hides the element.
    bool hidden = false;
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
inline Item hidden(Item made) {
    made.hidden = true;
    return made;
}
inline Item withShortcut(Item made, const QString& character,
                         Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    made.shortcut = KeyShortcut{character, Qt::Key_unknown, modifiers};
    return made;
}
inline Item alternateOf(int sibling, Item made) {
    made.alternateOf = sibling;
    return made;
}

/// Makes `made` and everything below it in `fake`; gives its element.
inline AccessibilityElement build(FakeAccessibility& fake, const Item& made) {
    AccessibilityFacts facts;
    facts.title = made.title;
    facts.enabled = made.enabled;
    facts.visible = !made.hidden;
    facts.checked = made.checked;
    facts.identifier = made.identifier;
    facts.shortcut = made.shortcut;
    const AccessibilityElement element = fake.makeElement(facts);
    if (made.primaryIsSelf)
        fake.facts(element).primaryItem = element;
    QList<AccessibilityElement> built;
    for (const Item& child : made.children) {
        const AccessibilityElement childElement = build(fake, child);
        if (child.alternateOf)
            fake.facts(childElement).primaryItem = built.at(*child.alternateOf);
        built.append(childElement);
    }
    if (!made.children.isEmpty())
        fake.facts(element).children = built;
    return element;
}

/// Makes an application with process identifier `pid` whose menu bar holds
/// `menus`; gives the menu bar's element.
inline AccessibilityElement buildApplication(FakeAccessibility& fake, qint64 pid,
                                             const QList<Item>& menus) {
    const AccessibilityElement menuBar = build(fake, menu(QString(), menus));
    fake.facts(menuBar).title.reset();
    const AccessibilityElement application = fake.makeElement();
    fake.setMenuBar(application, menuBar);
    fake.setApplication(pid, application);
    return menuBar;
}

} // namespace menutest

Q_DECLARE_METATYPE(menutest::Item)

#pragma once

#include "platform/AccessibilityElement.h"
#include "platform/AccessibilityFacts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace menuloom {

/// One accessibility element of another application (the application itself,
/// its menu bar, a menu or a menu item) together with the bundle identifier of
/// that application.
///
/// Each attribute is read on its first use and kept, an absent answer included,
/// so no attribute of an element is ever requested twice. The nine attributes
/// the menu walks use come with one batch read; listing an element's children
/// reads the batches of all of them in one round, so a menu costs one round
/// trip however many items it holds. On top of the raw attributes it composes
/// the item's identifier and its shortcut text.
///
/// The attributes keep the names and number codes the menu reader was
/// designed with ("AXTitle", modifier bit 0x01 for Shift, virtual key 36 for
/// Return); this class alone turns the accessibility service's facts into
/// them. Requests go to the installed accessibility service. Main thread only.
class CommandElement final {
public:
    /// The accessibility attributes the reader asks for, by their names.
    enum class AXAttributeKey {
        mainMenu,                  ///< "AXMenuBar"
        menuItemChildren,          ///< "AXChildren"
        menuItemTitle,             ///< "AXTitle"
        menuItemIsEnabled,         ///< "AXEnabled"
        menuItemIsSelected,        ///< "AXMenuItemMarkChar"
        menuItemIdentifier,        ///< "AXIdentifier"
        menuItemCommandChar,       ///< "AXMenuItemCmdChar"
        menuItemCommandGlyph,      ///< "AXMenuItemCmdGlyph"
        menuItemCommandModifiers,  ///< "AXMenuItemCmdModifiers"
        menuItemCommandVirtualKey, ///< "AXMenuItemCmdVirtualKey"
        menuItemPrimaryMenuItem,   ///< "AXMenuItemPrimaryUIElement"
    };

    /// The value of one attribute: an element, a list of elements (children),
    /// a text, a Boolean or a number.
    using AttributeValue =
        std::variant<corvane::platform::AccessibilityElement,
                     QList<corvane::platform::AccessibilityElement>, QString, bool, qint64>;
    /// The answer of the batch read: the value of each attribute that could be
    /// read, by key; attributes without a value are left out.
    using MenuItemValues = QHash<AXAttributeKey, AttributeValue>;

    /// The nine keys of the batch read, in request order: every key but
    /// `mainMenu` and `menuItemCommandGlyph`.
    static const QList<AXAttributeKey>& batchKeys();

    /// Wraps `element` of the application `bundleIdentifier`; nothing is read yet.
    CommandElement(corvane::platform::AccessibilityElement element, QString bundleIdentifier);
    CommandElement(const CommandElement&) = delete;
    CommandElement& operator=(const CommandElement&) = delete;

    /// The wrapped element.
    const corvane::platform::AccessibilityElement& element() const { return element_; }
    /// The bundle identifier of the element's application.
    const QString& bundleIdentifier() const { return bundleIdentifier_; }

    // ---- Cached attributes (read on first use) -----------------------------

    /// The application's menu bar ("AXMenuBar"), with the same bundle
    /// identifier; null when absent. Always a single request.
    std::shared_ptr<CommandElement> mainMenu();
    /// The child elements ("AXChildren") in order, each wrapped with the same
    /// bundle identifier; empty when absent. The batches of all children are
    /// read together on the way. A child its application hides is left out.
    const QList<std::shared_ptr<CommandElement>>& children();
    /// Reads the children of each of `parents` whose children are unread, and
    /// the batches of all those children, in one round: what `children` does
    /// for one element, done for a whole level of a menu tree at once.
    static void readChildren(const QList<CommandElement*>& parents);
    /// "AXTitle".
    std::optional<QString> title();
    /// "AXEnabled"; absent when it cannot be read as a Boolean.
    std::optional<bool> isEnabled();
    /// True when "AXMenuItemMarkChar" reads as text, whatever the text (an
    /// empty text counts).
    bool withCheckmark();
    /// The item's identifier: bundle identifier "|" raw identifier "|" title
    /// when both are present; bundle identifier "|" whichever one is present
    /// otherwise; absent when neither is.
    std::optional<QString> identifier();
    /// "AXIdentifier".
    std::optional<QString> rawIdentifier();
    /// "AXMenuItemCmdChar": the shortcut's character.
    std::optional<QString> commandChar();
    /// "AXMenuItemCmdModifiers": the shortcut's modifier flags.
    std::optional<qint64> commandModifiers();
    /// "AXMenuItemCmdVirtualKey": the shortcut's virtual key code.
    std::optional<qint64> commandVirtualKey();
    /// "AXMenuItemPrimaryUIElement": the item this item is an alternate of.
    std::optional<corvane::platform::AccessibilityElement> primaryMenuItem();
    /// The shortcut text, `shortcutText` of the character, modifiers and
    /// virtual key (a missing number counts as 0); empty when there is none.
    QString keyboardShortcut();
    /// The batch answer; absent when the batch request failed, gave no answer
    /// or gave a list of the wrong length. Never retried.
    const std::optional<MenuItemValues>& menuItemValues();

    // ---- Readers -----------------------------------------------------------

    /// The attribute as text; absent when unreadable or of another type.
    std::optional<QString> readStringAttribute(AXAttributeKey key);
    /// The attribute as a list of elements.
    std::optional<QList<corvane::platform::AccessibilityElement>>
    readArrayAttribute(AXAttributeKey key);
    /// The attribute as a Boolean.
    std::optional<bool> readBoolAttribute(AXAttributeKey key);
    /// The attribute as an object of kind `T`: an element
    /// (`corvane::platform::AccessibilityElement`) or a number (`qint64`).
    template <typename T> std::optional<T> readObjectAttribute(AXAttributeKey key) {
        static_assert(std::is_same_v<T, corvane::platform::AccessibilityElement> ||
                      std::is_same_v<T, qint64>);
        const std::optional<AttributeValue> value = readAttribute(key);
        if (!value)
            return std::nullopt;
        if (const T* typed = std::get_if<T>(&*value))
            return *typed;
        return std::nullopt;
    }
    /// One batch request for the nine batch keys. Absent when the request
    /// fails; attributes without a value are left out of the result.
    std::optional<MenuItemValues> readMenuItemValues();

    // ---- Shortcut text -----------------------------------------------------

    /// The modifier symbols of the lowest byte of `modifiers`, joined by single
    /// spaces, in this order: "fn" (0x10), "⌃" (0x04), "⌥" (0x02), "⇧" (0x01),
    /// and "⌘" unless 0x08 is set.
    static QString modifierSymbols(qint64 modifiers);
    /// The text shown for a shortcut: the modifier symbols, a space and the key
    /// text, or the key text alone without symbols; empty when no key text can
    /// be found.
    static QString shortcutText(const std::optional<QString>& commandChar, qint64 modifiers,
                                qint64 virtualKey);
    /// Key texts by virtual key code (Return "↩", F1 "F1", Left Arrow "◀︎" ...).
    static const QHash<qint64, QString>& virtualKeyNames();

    // ---- From the accessibility service's words ----------------------------

    /// The modifier flags of `modifiers`: 0x01 Shift, 0x02 Option (Alt), 0x04
    /// Control (Meta), and 0x08 when the Command key (Ctrl) is not held.
    static qint64 modifierFlags(Qt::KeyboardModifiers modifiers);
    /// The virtual key code of `key` (Qt::Key_Return 36, Qt::Key_F1 122 ...);
    /// none for a key outside `virtualKeyNames`.
    static std::optional<qint64> virtualKeyCode(Qt::Key key);

private:
    template <typename T> using Cached = std::optional<T>; // empty while unread

    std::optional<AttributeValue> readAttribute(AXAttributeKey key);
    /// Takes the batch of each child from `answers` (one per child, in order)
    /// and gives the children the application does not hide.
    static QList<std::shared_ptr<CommandElement>>
    takeBatches(const QList<std::shared_ptr<CommandElement>>& children,
                const QList<std::optional<corvane::platform::AccessibilityFacts>>& answers);

    corvane::platform::AccessibilityElement element_;
    QString bundleIdentifier_;

    Cached<std::shared_ptr<CommandElement>> mainMenu_;
    Cached<QList<std::shared_ptr<CommandElement>>> children_;
    Cached<std::optional<QString>> title_;
    Cached<std::optional<bool>> isEnabled_;
    Cached<bool> withCheckmark_;
    Cached<std::optional<QString>> identifier_;
    Cached<std::optional<QString>> rawIdentifier_;
    Cached<std::optional<QString>> commandChar_;
    Cached<std::optional<qint64>> commandModifiers_;
    Cached<std::optional<qint64>> commandVirtualKey_;
    Cached<std::optional<corvane::platform::AccessibilityElement>> primaryMenuItem_;
    Cached<QString> keyboardShortcut_;
    Cached<std::optional<MenuItemValues>> menuItemValues_;
};

/// The attribute name of `key` ("AXTitle" for `menuItemTitle` ...).
QString rawValue(CommandElement::AXAttributeKey key);

/// Enumerations of this module with text raw values specialise this: the case
/// whose raw value equals `text` exactly, else none.
template <typename Enum> std::optional<Enum> fromRawValue(const QString& text);

template <>
std::optional<CommandElement::AXAttributeKey>
fromRawValue<CommandElement::AXAttributeKey>(const QString& text);

/// Keys hash by their raw value.
size_t qHash(CommandElement::AXAttributeKey key, size_t seed = 0);

} // namespace menuloom

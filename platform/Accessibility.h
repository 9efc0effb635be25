#pragma once

#include "AccessibilityElement.h"
#include "AccessibilityValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform {

/// Reading and pressing the menus of other applications through the desktop's
/// accessibility interface.
///
/// Attributes are named by text. The names a menu reader uses are:
/// "AXMenuBar" (element: the application's menu bar), "AXChildren" (list of
/// elements), "AXTitle" (text), "AXEnabled" (Boolean), "AXMenuItemMarkChar"
/// (text, present only while the item shows a mark), "AXIdentifier" (text),
/// "AXMenuItemCmdChar" (text: the shortcut's character), "AXMenuItemCmdGlyph"
/// (number), "AXMenuItemCmdModifiers" (number: bit 0x01 Shift, 0x02 Option,
/// 0x04 Control, 0x08 no Command key, 0x10 Function), "AXMenuItemCmdVirtualKey"
/// (number: the key's virtual key code) and "AXMenuItemPrimaryUIElement"
/// (element: the item this item is an alternate of). An implementation answers
/// the names it cannot supply with an `AttributeUnsupported` error.
///
/// Every request is synchronous and answered by the other application; an
/// implementation bounds how long it waits. Main thread only.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// Whether this process may use the accessibility interface. With `prompt`
    /// the desktop may ask the user for access when it is missing; without it
    /// nothing is shown.
    virtual bool isProcessTrusted(bool prompt) = 0;

    /// The element of the application with this process identifier. The null
    /// element when no such application can be reached; requests on it fail.
    virtual AccessibilityElement applicationElement(qint64 processIdentifier) = 0;

    /// One attribute of `element`; an `AccessibilityError` when the request
    /// fails or the attribute has no value.
    virtual AccessibilityValue copyAttributeValue(const AccessibilityElement& element,
                                                  const QString& attribute) = 0;

    /// Several attributes of `element` in one request: one value per name, in
    /// the order asked, where an attribute that cannot be read is an error
    /// entry and does not stop the others. None when the request as a whole
    /// fails or no answer comes back.
    virtual std::optional<QList<AccessibilityValue>>
    copyMultipleAttributeValues(const AccessibilityElement& element,
                                const QStringList& attributes) = 0;

    /// Performs the action `action` ("AXPress" for a menu item's default
    /// action) on `element`. True when the request was accepted for delivery;
    /// it does not wait for what the other application then does.
    virtual bool performAction(const AccessibilityElement& element, const QString& action) = 0;
};

} // namespace corvane::platform

#pragma once

#include "AccessibilityElement.h"
#include "AccessibilityFacts.h"

#include <QList>
#include <optional>

namespace corvane::platform {

/// Reading and pressing the menus of other applications through the desktop's
/// accessibility interface.
///
/// Every request is answered by the other application; an implementation
/// bounds how long it waits. Main thread only.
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

    /// The menu bar of `application`'s windows, the active window's first;
    /// none when it has none or cannot be read.
    virtual std::optional<AccessibilityElement>
    menuBar(const AccessibilityElement& application) = 0;

    /// The facts `wanted` of each of `elements`. All requests go out before the
    /// first answer is awaited, so reading a whole menu costs one round trip.
    /// One entry per element, in order; an entry is none when its element is
    /// gone or its application does not answer.
    virtual QList<std::optional<AccessibilityFacts>>
    readFacts(const QList<AccessibilityElement>& elements, AccessibilityFactSet wanted) = 0;

    /// The facts `wanted` of one element (see the list form).
    std::optional<AccessibilityFacts> readFacts(const AccessibilityElement& element,
                                                AccessibilityFactSet wanted) {
        return readFacts(QList<AccessibilityElement>{element}, wanted).value(0);
    }

    /// Runs the element's default action (a menu item's press). True when the
    /// request was sent; it does not wait for what the application then does.
    virtual bool press(const AccessibilityElement& element) = 0;
};

} // namespace corvane::platform

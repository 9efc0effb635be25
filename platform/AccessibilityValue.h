#pragma once

#include "AccessibilityElement.h"

#include <QList>
#include <QString>
#include <variant>

namespace corvane::platform {

/// Why a request for an attribute gave no value.
enum class AccessibilityErrorKind {
    /// The element has the attribute but no value for it now.
    NoValue,
    /// The element does not have this attribute.
    AttributeUnsupported,
    /// The element no longer exists, or its reference is null.
    InvalidElement,
    /// The application did not answer in time, or could not be reached.
    CannotComplete,
    /// The process may not use the accessibility interface.
    NotTrusted,
};

/// The error of a failed single request, or the error entry that a batch
/// answer holds in the place of an attribute that could not be read.
struct AccessibilityError final {
    AccessibilityErrorKind kind = AccessibilityErrorKind::NoValue;
    friend bool operator==(const AccessibilityError&, const AccessibilityError&) = default;
};

/// The value of one attribute as the other application reported it: an error,
/// an element, a list of elements (children), a text, a Boolean or a number.
/// Readers take the alternative they expect and treat any other as absent.
using AccessibilityValue = std::variant<AccessibilityError, AccessibilityElement,
                                        QList<AccessibilityElement>, QString, bool, qint64>;

/// True when `value` is an error (a failed request or a batch's error entry).
inline bool isAccessibilityError(const AccessibilityValue& value) {
    return std::holds_alternative<AccessibilityError>(value);
}

} // namespace corvane::platform

#pragma once

#include <QString>
#include <optional>

namespace corvane::platform {

/// Whether the program starts when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    /// Whether the program is registered to start at login.
    virtual bool isEnabled() const = 0;
    /// Registers or unregisters the program. Gives the reason on failure, and
    /// leaves the registration as it was then.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};

} // namespace corvane::platform

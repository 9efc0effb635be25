#pragma once

#include "platform/AccessibilitySwitch.h"

#include <QDBusConnection>
#include <optional>

namespace corvane::platform::linux_impl {

/// Sets the accessibility bus's "IsEnabled" status on the session bus
/// (org.a11y.Bus at /org/a11y/bus, interface org.a11y.Status), which tells the
/// desktop's toolkits to expose their interfaces to programs like this one.
class A11yStatusSwitch final : public AccessibilitySwitch {
public:
    /// Uses the session bus of the process.
    A11yStatusSwitch() = default;
    explicit A11yStatusSwitch(QDBusConnection sessionBus);
    bool enable() override;

private:
    QDBusConnection& session();
    std::optional<QDBusConnection> session_;
};

} // namespace corvane::platform::linux_impl

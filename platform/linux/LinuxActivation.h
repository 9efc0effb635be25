#pragma once

#include "platform/ActivationPolicy.h"

namespace corvane::platform::linux_impl {

/// The activation policy on a Linux desktop, which has no per-application
/// menu bar or dock: the policy is recorded, the settings window carries the
/// main-menu actions itself, and activation raises the program's active window.
/// A window is brought to the front through the window manager as a user's
/// own request (a pager's), since a request from the program itself carries no
/// recent user time and a window manager that prevents focus stealing (openbox)
/// would only mark it as wanting attention.
class LinuxActivation final : public ApplicationActivation {
public:
    void setPolicy(ActivationPolicy policy) override { policy_ = policy; }
    ActivationPolicy policy() const override { return policy_; }
    void activateIgnoringOtherApps() override;
    void bringToFront(QWidget& window) override;

private:
    ActivationPolicy policy_ = ActivationPolicy::Accessory;
};

} // namespace corvane::platform::linux_impl

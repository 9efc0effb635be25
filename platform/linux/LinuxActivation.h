#pragma once

#include "platform/ActivationPolicy.h"

namespace corvane::platform::linux_impl {

/// The activation policy on a Linux desktop, which has no per-application
/// menu bar or dock: the policy is recorded, the settings window carries the
/// main-menu actions itself, and activation raises the program's active window.
class LinuxActivation final : public ApplicationActivation {
public:
    void setPolicy(ActivationPolicy policy) override { policy_ = policy; }
    ActivationPolicy policy() const override { return policy_; }
    void activateIgnoringOtherApps() override;

private:
    ActivationPolicy policy_ = ActivationPolicy::Accessory;
};

} // namespace corvane::platform::linux_impl

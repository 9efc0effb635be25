#pragma once

namespace corvane::platform {

/// Whether the program presents itself as a regular application (with the
/// desktop's task-bar entry and main menu) or as an accessory that lives only
/// in its palette and notices.
enum class ActivationPolicy { Accessory, Regular };

/// The desktop side of the activation policy.
class ApplicationActivation {
public:
    virtual ~ApplicationActivation() = default;
    /// Switches the policy. Main thread only.
    virtual void setPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy policy() const = 0;
    /// Brings the program to the front, ignoring other applications.
    virtual void activateIgnoringOtherApps() = 0;
};

} // namespace corvane::platform

#pragma once

class QWidget;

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
    /// Shows `window` above every other window and gives it the keyboard, also
    /// when it is already shown behind another program's window.
    virtual void bringToFront(QWidget& window) = 0;
};

} // namespace corvane::platform

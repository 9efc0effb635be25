#pragma once

namespace corvane::platform {

/// The desktop's switch that lets programs read other programs' interfaces (on
/// Linux the accessibility bus's "IsEnabled" status). The trust monitor reads
/// the state through `Accessibility`; this turns it on.
class AccessibilitySwitch {
public:
    virtual ~AccessibilitySwitch() = default;
    /// Turns access on; false when the desktop refused or did not answer.
    virtual bool enable() = 0;
};

} // namespace corvane::platform

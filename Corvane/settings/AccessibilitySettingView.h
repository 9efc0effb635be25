#pragma once

#include "settings/PermissionRow.h"

class QPushButton;

namespace menuloom {
class AccessibilityHelper;
}

namespace corvane {

namespace platform {
class AccessibilitySwitch;
}

/// Whether the program may read other programs' menus through the desktop's
/// accessibility interface, following the shared trust monitor. While it may
/// not, a busy indicator and "Allow Access" show; the
/// button opens the desktop's own accessibility settings, and where the
/// desktop has none it turns the desktop's accessibility switch on itself
/// (the button is then that offer). Either way the monitor checks at once.
class AccessibilitySettingView final : public PermissionRow {
    Q_OBJECT
public:
    AccessibilitySettingView(bool alwaysShowDescription, menuloom::AccessibilityHelper& helper,
                             platform::AccessibilitySwitch& accessibilitySwitch,
                             QWidget* parent = nullptr);

    QPushButton* allowButton() const { return allow_; }

private:
    static QWidget* makeMissingElement();
    QPushButton* allow_;
};

} // namespace corvane

/*
 * Builds the accessibility permission row and keeps it in step with the helper's enabled state.
 * While access is missing, the row shows a busy indicator and an "Allow Access" button, built as
 * one element and handed to PermissionRow. The constructor finds that button again by its object
 * name. Clicking it first tries the desktop's settings, and switches accessibility on only when
 * they cannot be opened. Either way, it then asks the helper to check again.
 */
#include "settings/AccessibilitySettingView.h"

#include "base/Localization.h"
#include "menureader/AccessibilityHelper.h"
#include "platform/AccessibilitySwitch.h"
#include "settings/BusyIndicator.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace corvane {

// Static because it runs inside the base-class initializer, before the view exists. The button's
// object name is the only link the constructor has to it afterwards.
QWidget* AccessibilitySettingView::makeMissingElement() {
    auto* element = new QWidget;
    auto* row = new QHBoxLayout(element);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new BusyIndicator(element)); // spins while the row waits for access
    // The desktop has no "Privacy & security" page to name: the button opens
    // its accessibility settings, or switches accessibility on.
    auto* allow = new QPushButton(Corvane::tr("Allow Access"), element);
    allow->setObjectName(QStringLiteral("allowButton"));
    row->addWidget(allow);
    return element;
}

AccessibilitySettingView::AccessibilitySettingView(
    bool alwaysShowDescription, menuloom::AccessibilityHelper& helper,
    platform::AccessibilitySwitch& accessibilitySwitch, QWidget* parent)
    : PermissionRow(Corvane::tr("Accessibility"),
                    Corvane::tr("For Corvane to search the active app’s menu items, you need to "
                                "enable “Accessibility” for Corvane."),
                    alwaysShowDescription, makeMissingElement(), parent)
    , allow_(findChild<QPushButton*>(QStringLiteral("allowButton"))) {
    setObjectName(QStringLiteral("accessibilitySettingView"));
    // Sets the current state before connecting, so the row is right even if no change signal ever
    // arrives.
    showGranted(helper.isEnabled());
    connect(&helper, &menuloom::AccessibilityHelper::isEnabledChanged, this,
            [this](bool enabled) { showGranted(enabled); });
    // The lambda keeps references to helper and accessibilitySwitch, so both must outlive this
    // view.
    connect(allow_, &QPushButton::clicked, this, [&helper, &accessibilitySwitch] {
        if (!helper.openAccessibilitySettings())
            accessibilitySwitch.enable();
        helper.checkNow();
    });
}

} // namespace corvane

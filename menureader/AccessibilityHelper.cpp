#include "AccessibilityHelper.h"

#include "platform/Accessibility.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QUrl>
#include <utility>

namespace menuloom {
namespace {

bool checkTrustWithoutPrompt() {
    return corvane::platform::accessibility().isProcessTrusted(false);
}

} // namespace

QString AccessibilityHelper::accessibilitySettingsURL() {
    return QStringLiteral(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

AccessibilityHelper::AccessibilityHelper(std::unique_ptr<RepeatingTimer> timer, QObject* parent)
    : QObject(parent)
    , timer_(std::move(timer)) {
    publish(checkTrustWithoutPrompt());
    if (isEnabled_)
        return;
    timer_->schedule(checkInterval, [this] { accessibilityTimerFired(); });
}

AccessibilityHelper::~AccessibilityHelper() = default;

void AccessibilityHelper::accessibilityTimerFired() {
    corvane::platform::assertMainThread("AccessibilityHelper::accessibilityTimerFired");
    if (pollAccessibilityTrust())
        timer_->invalidate();
}

bool AccessibilityHelper::pollAccessibilityTrust() {
    publish(checkTrustWithoutPrompt());
    ++queryCount_;
    return isEnabled_ || queryCount_ > maximumQueryCount;
}

void AccessibilityHelper::publish(bool trusted) {
    isEnabled_ = trusted;
    emit isEnabledChanged(isEnabled_);
}

void AccessibilityHelper::checkNow() {
    corvane::platform::assertMainThread("AccessibilityHelper::checkNow");
    publish(checkTrustWithoutPrompt());
    if (isEnabled_)
        timer_->invalidate();
}

void AccessibilityHelper::openAccessibilitySettings() const {
    const QUrl url(accessibilitySettingsURL(), QUrl::StrictMode);
    if (!url.isValid())
        return;
    corvane::platform::workspace().openURL(url.toString());
}

} // namespace menuloom

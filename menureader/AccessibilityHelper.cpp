/*
 * Keeps the process's accessibility-trust answer current. The constructor checks once and, only
 * when untrusted, schedules timer ticks that re-check until trust arrives or the tick count passes
 * maximumQueryCount. Every check goes through publish, which stores the answer and emits
 * isEnabledChanged even when the answer did not change. checkNow makes an extra check that is not
 * counted and stops the timer once trusted. openAccessibilitySettings tries the desktops' settings
 * entries in order until the workspace starts one.
 */
#include "AccessibilityHelper.h"

#include "platform/Accessibility.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <utility>

namespace menuloom {
namespace {

// The false argument asks without showing the desktop's prompt. The constructor, each tick and
// checkNow all check through this one call.
bool checkTrustWithoutPrompt() {
    return corvane::platform::accessibility().isProcessTrusted(false);
}

} // namespace

QStringList
AccessibilityHelper::accessibilitySettingsApplications(const QStringList& desktopNames) {
    // Each desktop's accessibility page, by the names $XDG_CURRENT_DESKTOP uses.
    static const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("GNOME"), QStringLiteral("gnome-universal-access-panel.desktop")},
        {QStringLiteral("KDE"), QStringLiteral("kcm_access.desktop")},
        {QStringLiteral("XFCE"), QStringLiteral("xfce4-accessibility-settings.desktop")},
        {QStringLiteral("MATE"), QStringLiteral("mate-at-properties.desktop")},
        {QStringLiteral("X-Cinnamon"),
         QStringLiteral("cinnamon-settings-universal-access.desktop")},
        {QStringLiteral("Unity"), QStringLiteral("unity-universal-access-panel.desktop")},
    };
    // Entries of the named desktops come first, in the order the names are given, and then every
    // remaining entry in table order. For example, {"ubuntu", "GNOME"} gives the GNOME entry first
    // ("ubuntu" matches nothing), followed by the KDE, XFCE, MATE, X-Cinnamon and Unity entries.
    // The contains checks keep an entry from appearing twice when a desktop is named twice.
    QStringList ordered;
    for (const QString& desktop : desktopNames) {
        for (const auto& [name, entry] : pages) {
            if (name.compare(desktop, Qt::CaseInsensitive) == 0 && !ordered.contains(entry))
                ordered.append(entry);
        }
    }
    for (const auto& page : pages) {
        if (!ordered.contains(page.second))
            ordered.append(page.second);
    }
    return ordered;
}

AccessibilityHelper::AccessibilityHelper(std::unique_ptr<RepeatingTimer> timer, QObject* parent)
    : QObject(parent)
    , timer_(std::move(timer)) {
    // The first answer is published before anything is scheduled, so an already-trusted process
    // never starts the timer.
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
    // The count rises after the publish and the stop test uses ">", so the 61st tick still
    // publishes its answer and then stops the timer.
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
    // Only a trusted answer stops the timer. An untrusted answer leaves the timer as it was,
    // running or stopped.
    if (isEnabled_)
        timer_->invalidate();
}

bool AccessibilityHelper::openAccessibilitySettings() const {
    // SkipEmptyParts drops empty segments, so an unset variable gives no names and every entry is
    // tried in the fixed order.
    const QStringList desktopNames =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    corvane::platform::Workspace& workspace = corvane::platform::workspace();
    for (const QString& entry : accessibilitySettingsApplications(desktopNames)) {
        if (workspace.launchApplication(entry))
            return true;
    }
    return false;
}

} // namespace menuloom

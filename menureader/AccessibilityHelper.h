#pragma once

#include "menureader/RepeatingTimer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace menuloom {

/// Whether this process may use the accessibility interface, kept up to date.
///
/// The shared instance checks once when it is made, without the desktop's
/// prompt. While the answer is no it checks again every 4 seconds, and gives up
/// after its 61st check; once trusted it stops. Each check publishes its answer
/// through `isEnabledChanged`, also when it did not change, so a grant made in
/// the desktop's settings meanwhile shows up without a restart. Code that sends
/// keystrokes to other applications reads `isEnabled` first; the settings and
/// the quick-start window observe it. Main thread only.
class AccessibilityHelper final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)

public:
    /// Time between two checks while untrusted.
    static constexpr std::chrono::milliseconds checkInterval{4000};
    /// The checks stop once more than this many have been made.
    static constexpr qint64 maximumQueryCount = 60;
    /// The desktop entries of the desktops' own accessibility settings, those
    /// of the running desktop (`desktopNames`, as $XDG_CURRENT_DESKTOP names
    /// it: "GNOME", "KDE", ...) first, then every other one in a fixed order.
    static QStringList accessibilitySettingsApplications(const QStringList& desktopNames);

    /// A monitor whose re-checks run on `timer` (the event loop's by default).
    /// Checks trust at once, without prompt; schedules the re-checks only when
    /// the process is not trusted.
    explicit AccessibilityHelper(std::unique_ptr<RepeatingTimer> timer = makeEventLoopTimer(),
                                 QObject* parent = nullptr);
    ~AccessibilityHelper() override;

    /// The answer of the last check; false until the first check has run.
    bool isEnabled() const { return isEnabled_; }
    /// The number of timer checks made so far (the first check is not counted).
    qint64 queryCount() const { return queryCount_; }

    /// Starts the desktop's own accessibility settings: the first of
    /// `accessibilitySettingsApplications` for the running desktop that the
    /// workspace can start. False when none is installed; the caller then
    /// offers the desktop's accessibility switch instead. It neither asks for
    /// trust nor changes `isEnabled`.
    bool openAccessibilitySettings() const;

    /// Checks trust once now and publishes the answer, whether or not the
    /// timer is still running (after the desktop's switch was turned from
    /// here). Not counted as a timer check.
    void checkNow();

signals:
    /// A check has published its answer `isEnabled` (sent on every check).
    void isEnabledChanged(bool isEnabled);

private:
    /// One timer tick: checks, and invalidates the timer when it is time to stop.
    void accessibilityTimerFired();
    /// Checks trust without prompt, publishes the answer, counts the check and
    /// says whether to stop: trusted, or more than `maximumQueryCount` checks.
    bool pollAccessibilityTrust();
    void publish(bool trusted);

    bool isEnabled_ = false;
    qint64 queryCount_ = 0;
    std::unique_ptr<RepeatingTimer> timer_;
};

} // namespace menuloom

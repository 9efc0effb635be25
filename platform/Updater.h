#pragma once

#include <QString>
#include <functional>

namespace corvane::platform {

/// What a software-update check found: the display version ("1.4.2") and the
/// version ("142") of the update.
struct UpdateItem {
    QString displayVersion;
    QString version;
};

/// How one check ended.
struct UpdateCheckOutcome {
    enum class Kind {
        /// The check completed and found nothing newer.
        UpToDate,
        /// The check found `update`.
        UpdateAvailable,
        /// The check did not complete (no answer, a timeout, a feed that is
        /// too large or cannot be read); `error` says why, in English.
        Failed,
    };
    Kind kind = Kind::UpToDate;
    UpdateItem update;
    QString error;
};

/// Receives the outcome of a check the user asked for.
using UpdateCheckFinished = std::function<void(const UpdateCheckOutcome&)>;

/// The answers of the software updater to its delegate. A check that fails
/// calls neither: what was known about an update stays known.
struct UpdaterDelegate {
    /// A valid update was found.
    std::function<void(const UpdateItem&)> didFindValidUpdate;
    /// A check completed and found no update.
    std::function<void()> didNotFindUpdate;
};

/// The software updater: it checks, and reports what it found; it never
/// downloads or runs anything.
class Updater {
public:
    virtual ~Updater() = default;
    /// Names the delegate and starts the updater (an automatic check when
    /// that setting is on). Called once, at launch.
    virtual void start(UpdaterDelegate delegate) = 0;
    /// A check the user asked for. `finished`, when given, receives its
    /// outcome once on the main thread, after the delegate has been told; it
    /// is not called when no check can start (`canCheckForUpdates`).
    virtual void checkForUpdates(UpdateCheckFinished finished = {}) = 0;
    /// Whether a check can start now. The one rule for every control that
    /// starts a check: the menu item and the settings pane's button.
    virtual bool canCheckForUpdates() const = 0;
    /// The automatic-check setting.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
};

} // namespace corvane::platform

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

/// The answers of the software updater to its delegate.
struct UpdaterDelegate {
    /// A valid update was found.
    std::function<void(const UpdateItem&)> didFindValidUpdate;
    /// A check found no update.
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
    /// A check the user asked for.
    virtual void checkForUpdates() = 0;
    /// Whether a check can start now.
    virtual bool canCheckForUpdates() const = 0;
    /// The automatic-check setting.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
};

} // namespace corvane::platform

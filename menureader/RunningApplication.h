#pragma once

#include "platform/Workspace.h"

#include <QString>
#include <optional>

namespace menuloom {

/// The application whose menu bar is read, as the caller found it.
struct RunningApplication final {
    RunningApplication() = default;
    RunningApplication(qint64 processIdentifier, std::optional<QString> bundleIdentifier,
                       bool isTerminated = false)
        : processIdentifier(processIdentifier)
        , bundleIdentifier(std::move(bundleIdentifier))
        , isTerminated(isTerminated) {}
    /// The workspace's record of a running application (the frontmost one).
    RunningApplication(const corvane::platform::RunningApplication& application) // NOLINT
        : RunningApplication(application.processIdentifier, application.bundleIdentifier) {}

    /// The process to read; the accessibility service finds the application's
    /// element from it.
    qint64 processIdentifier = 0;
    /// The application's bundle identifier; none when it has none.
    std::optional<QString> bundleIdentifier;
    /// True once the application has quit.
    bool isTerminated = false;
};

} // namespace menuloom

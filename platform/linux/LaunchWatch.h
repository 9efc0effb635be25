#pragma once

#include "../Workspace.h"

#include <QStringList>
#include <chrono>
#include <functional>

namespace corvane::platform::linux_impl {

/// Starts a program for the workspace and watches its first moments, so that
/// an application that could not start, or that quit at once with a failure
/// (Chromium run as root without --no-sandbox), is reported instead of
/// passing for an open that worked. A program that quits at once with
/// success (a browser that hands the URL to its running instance) is no
/// failure; its reason is the line of its error stream that says why (without
/// Chromium's log prefix). The program gets no shell, runs in a session of its
/// own, reads nothing, writes its output to nowhere and has no descriptor
/// open above 2 (none of this process's, none its parent left open to it).
/// Its error stream is a pipe whose reader is a process of its own (`tee`,
/// to /dev/null), started before the program and living as long as anything
/// can write to the stream: it hands what it reads on to this process while
/// the program is watched, which keeps only the last bytes, and throws it
/// away once the watch ends. So nothing of the program's output stays with
/// this process or on disk, and the program never finds its error stream
/// closed: not after the watch, and not when this process quits, crashes or
/// is killed during it. A program still running when the watch ends is left
/// running, also when this process quits. Main thread only.
class LaunchWatch final {
public:
    using Failed = std::function<void(const LaunchFailure&)>;

    /// How long a started program is watched.
    static constexpr std::chrono::milliseconds kWatchTime{5000};

    /// Starts `argv` (the program, looked up on the PATH, then its arguments)
    /// for `application` (the name shown for it). False when it cannot be
    /// started; `failed` is then called on a later turn of the main queue, as
    /// it is when the program quits with a failure within `watchTime`.
    static bool start(const QStringList& argv, const QString& application, Failed failed,
                      std::chrono::milliseconds watchTime = kWatchTime);

    /// How many started programs are still being watched.
    static int watching();
};

} // namespace corvane::platform::linux_impl

#pragma once

#include <csignal>

namespace corvane::platform::linux_impl {

/// Makes a write past the file-size limit (`ulimit -f`) fail with "File too
/// large" instead of ending the process: by default the kernel kills a
/// process that writes past it with SIGXFSZ, before anything is printed. A
/// failed write is then reported like a full disk. Called once at start.
inline void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace corvane::platform::linux_impl

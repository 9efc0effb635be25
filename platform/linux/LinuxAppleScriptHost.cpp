/*
 * Implements the script host without running scripts: compiling defers to the block checker, and
 * running or calling a handler only reports, once, that scripts are unavailable.
 */
#include "LinuxAppleScriptHost.h"

#include "../OutputSink.h"
#include "../Services.h"
#include "AppleScriptBlockChecker.h"

#include <atomic>

namespace corvane::platform::linux_impl {

std::optional<QString> LinuxAppleScriptHost::compile(const QString& source) {
    return AppleScriptBlockChecker::check(source);
}

AppleScriptOutcome LinuxAppleScriptHost::run(const QString&) {
    reportUnavailableOnce();
    return {};
}

void LinuxAppleScriptHost::callHandler(const QString&, const QString&, const QStringList&) {
    reportUnavailableOnce();
}

void LinuxAppleScriptHost::reportUnavailableOnce() {
    static std::atomic_bool reported{false};
    // The atomic exchange lets exactly one caller, on any thread, see false and print.
    if (reported.exchange(true))
        return;
    output().printLine(
        QStringLiteral("AppleScript is not available on this system: scripts are not run"));
}

} // namespace corvane::platform::linux_impl

/*
 * Keeps one process-wide AppShell behind a mutex. installAppShell replaces it, and appShell
 * returns it or aborts with a message when none is installed. ScopedAppShell installs one for its
 * lifetime.
 */
#include "AppShell.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace corvane {
namespace {

std::mutex& shellLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<AppShell>& installed() {
    static std::shared_ptr<AppShell> shell;
    return shell;
}

} // namespace

AppShell& appShell() {
    std::lock_guard guard(shellLock());
    AppShell* shell = installed().get();
    if (!shell) {
        std::fprintf(stderr, "The application shell is not installed\n");
        std::abort();
    }
    return *shell;
}

void installAppShell(std::shared_ptr<AppShell> shell) {
    std::lock_guard guard(shellLock());
    installed() = std::move(shell);
}

ScopedAppShell::ScopedAppShell(std::shared_ptr<AppShell> shell) {
    std::lock_guard guard(shellLock());
    // The previous shell is kept so that the destructor restores exactly it; nested scopes unwind
    // correctly when they end in reverse order.
    previous_ = std::exchange(installed(), std::move(shell));
}

ScopedAppShell::~ScopedAppShell() {
    installAppShell(std::move(previous_));
}

} // namespace corvane

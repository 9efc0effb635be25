#include "AppShell.h"

#include <QStringList>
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

const QStringList& appURLs() {
    static const QStringList urls{QStringLiteral("corvane://settings"),
                                  QStringLiteral("corvane://toogle-bookmarks"),
                                  QStringLiteral("corvane://toogle-menu-items"),
                                  QStringLiteral("corvane://tabs"),
                                  QStringLiteral("cv://settings"),
                                  QStringLiteral("cv://toogle-bookmarks"),
                                  QStringLiteral("cv://toogle-menu-items"),
                                  QStringLiteral("cv://tabs")};
    return urls;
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
    previous_ = std::exchange(installed(), std::move(shell));
}

ScopedAppShell::~ScopedAppShell() {
    installAppShell(std::move(previous_));
}

int appURLKind(const QString& text) {
    const qsizetype index = appURLs().indexOf(text);
    return index < 0 ? 8 : static_cast<int>(index);
}

bool isTabsURL(const SearchCommand& command) {
    const int kind = appURLKind(command.templateText);
    return kind == 3 || kind == 7;
}

bool isTabsSearchCommand(const Command& command) {
    const auto* search = command.representedAs<SearchCommand>();
    return search && isTabsURL(*search);
}

} // namespace corvane

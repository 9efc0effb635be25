#pragma once

#include "../BrowserPages.h"
#include "BrowserWindowSystem.h"
#include "ChromiumSessionFile.h"
#include "SessionFrontWindow.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane::platform {
class BrowserProfileLayout;
class KeyEvents;
} // namespace corvane::platform

namespace corvane::platform::linux_impl {

/// Browser pages on Linux for the Chromium-like browsers, which answer no
/// scripts: the tabs come from the profile's session log
/// (`ChromiumSessionFile`, read incrementally), the front window and the
/// current page's title from the browser's desktop window
/// (`chooseFrontWindow`), and a tab is brought forward by raising that window
/// and selecting the tab with the keyboard: Ctrl+1 ... Ctrl+8 for the first
/// eight tabs, Ctrl+8 then Ctrl+Page Down for each further one.
///
/// Browsers not in the served set, and browsers without a window on this
/// desktop (not running: their log is what they left when they quit), give no
/// page and no tabs. Safe to call
/// from any thread; activation runs on the main thread.
class SessionBrowserPages final : public BrowserPages {
public:
    /// The title the browser's history holds for a URL; empty when none.
    using HistoryTitles =
        std::function<QString(const QString& bundleIdentifier, const QString& url)>;

    SessionBrowserPages(std::shared_ptr<const BrowserProfileLayout> profiles,
                        QSet<QString> servedBundleIdentifiers,
                        std::shared_ptr<BrowserWindowSystem> windows,
                        std::shared_ptr<KeyEvents> keyEvents, HistoryTitles historyTitles);

    std::optional<PageAnswer> currentPage(const QString& bundleIdentifier) override;
    QList<TabAnswer> frontWindowTabs(const QString& bundleIdentifier) override;
    void activateTab(qint64 position, const QString& bundleIdentifier) override;

private:
    struct Front {
        ChromiumSession session;
        SessionFrontWindow choice;
        BrowserWindowSystem::Window desktopWindow;
    };

    /// The session, its front window and the browser's desktop window; none
    /// when the browser is not served, has no window or no readable log.
    std::optional<Front> front(const QString& bundleIdentifier);

    std::shared_ptr<const BrowserProfileLayout> profiles_;
    QSet<QString> served_;
    std::shared_ptr<BrowserWindowSystem> windows_;
    std::shared_ptr<KeyEvents> keyEvents_;
    HistoryTitles historyTitles_;

    std::mutex lock_; ///< guards `files_`
    QHash<QString, std::shared_ptr<ChromiumSessionFile>> files_;
};

} // namespace corvane::platform::linux_impl

#pragma once

#include "../BrowserPages.h"
#include "BrowserWindowSystem.h"
#include "ChromiumSessionFile.h"
#include "SessionFrontWindow.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>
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
/// eight tabs, Ctrl+8 then Ctrl+Page Down for each further one. The keys are
/// typed only once the window holds the input focus, and each Page Down only
/// once the tab before it is in front: the window title shows it, or when
/// titles cannot tell, a selection the session log records after the keys.
/// A step whose keys were lost (the window keeps showing the tab from
/// before) is typed once more; a window that shows another tab than asked
/// gets the whole activation once more.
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

    /// How long an activation waits for the asked tab to come forward after
    /// its keys were typed, and how often it looks.
    static constexpr qint64 kConfirmWaitMs = 3000;
    static constexpr int kConfirmIntervalMs = 25;

private:
    /// Keys typed in one go (with Ctrl held), and the tab they bring forward.
    struct Stage {
        QList<std::uint32_t> keys;
        qint64 position = 0;     ///< 1-based
        bool typedAgain = false; ///< its keys were lost once and typed again
    };
    /// One tab activation in progress.
    struct Activation {
        QString bundleIdentifier;
        qint64 position = 0;                    ///< 1-based
        std::uint32_t desktopWindow = 0;        ///< the browser window raised
        std::int32_t sessionWindow = 0;         ///< its window in the session log
        QList<Stage> stages;                    ///< Ctrl+digit, then the Page Downs
        qsizetype stage = 0;                    ///< the stage being typed or confirmed
        std::optional<QString> titleBeforeKeys; ///< the window title when the stage began
        std::uint64_t selectionsBeforeKeys = 0; ///< the log's selections then
        QStringList tabTitles;                  ///< the window's tab titles, by position
        int attempts = 0;
        QElapsedTimer sinceKeys;
        std::uint64_t generation = 0; ///< only the latest activation goes on
    };
    enum class Outcome { Forward, Elsewhere, Unknown };

    void attempt(std::shared_ptr<Activation> activation);
    void typeStage(std::shared_ptr<Activation> activation);
    void confirm(std::shared_ptr<Activation> activation);
    void retryOrGiveUp(std::shared_ptr<Activation> activation);
    /// Whether tab `position` is in front, another tab is, or neither can tell yet.
    Outcome outcome(const Activation& activation, qint64 position);
    /// The activation's window as the session log records it now; none when
    /// the log cannot be read or no longer holds the window.
    std::optional<SessionWindow> loggedWindow(const Activation& activation);
    HistoryTitleLookup historyLookup(const QString& bundleIdentifier) const;
    bool isCurrent(const Activation& activation) const;
    /// Whether the window still shows the tab it showed before the stage's
    /// keys, and that tab is known by its title.
    bool showsKnownTabBeforeKeys(const Activation& activation) const;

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
    /// Pending activations hold it weakly: none acts after the service is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t activations_ = 0; ///< activations asked for so far; main thread
};

} // namespace corvane::platform::linux_impl

#include "SessionBrowserPages.h"

#include "../BrowserProfileLayout.h"
#include "../CurrentEvent.h"
#include "../KeyEvents.h"

namespace corvane::platform::linux_impl {
namespace {

// X keysyms (X11/keysymdef.h).
constexpr std::uint32_t kDigitOne = 0x0031;
constexpr std::uint32_t kPageDown = 0xff56;
constexpr qint64 kDirectTabKeys = 8; ///< Ctrl+1 ... Ctrl+8

} // namespace

SessionBrowserPages::SessionBrowserPages(std::shared_ptr<const BrowserProfileLayout> profiles,
                                         QSet<QString> servedBundleIdentifiers,
                                         std::shared_ptr<BrowserWindowSystem> windows,
                                         std::shared_ptr<KeyEvents> keyEvents,
                                         HistoryTitles historyTitles)
    : profiles_(std::move(profiles))
    , served_(std::move(servedBundleIdentifiers))
    , windows_(std::move(windows))
    , keyEvents_(std::move(keyEvents))
    , historyTitles_(std::move(historyTitles)) {}

std::optional<SessionBrowserPages::Front>
SessionBrowserPages::front(const QString& bundleIdentifier) {
    if (!served_.contains(bundleIdentifier))
        return std::nullopt;
    const std::optional<QString> profile = profiles_->profileDirectory(bundleIdentifier);
    if (!profile)
        return std::nullopt;

    // A browser without a window on this desktop is not running here: its log
    // is what it left behind when it quit.
    const std::optional<BrowserWindowSystem::Window> desktopWindow =
        windows_->frontWindowOf(bundleIdentifier);
    if (!desktopWindow)
        return std::nullopt;

    std::optional<ChromiumSession> session;
    {
        std::lock_guard guard(lock_);
        std::shared_ptr<ChromiumSessionFile>& file = files_[bundleIdentifier];
        if (!file)
            file = std::make_shared<ChromiumSessionFile>();
        session = file->read(*profile);
    }
    if (!session)
        return std::nullopt;

    const HistoryTitleLookup historyTitle = [this, &bundleIdentifier](const QString& url) {
        return historyTitles_ ? historyTitles_(bundleIdentifier, url) : QString();
    };
    const std::optional<SessionFrontWindow> choice =
        chooseFrontWindow(*session, desktopWindow->title, historyTitle);
    if (!choice)
        return std::nullopt;
    return Front{std::move(*session), *choice, *desktopWindow};
}

std::optional<PageAnswer> SessionBrowserPages::currentPage(const QString& bundleIdentifier) {
    const std::optional<Front> found = front(bundleIdentifier);
    if (!found)
        return std::nullopt;
    const SessionTab& tab =
        found->session.windows.at(found->choice.window).tabs.at(found->choice.currentTab);
    return PageAnswer{found->choice.currentTitle, tab.url};
}

QList<TabAnswer> SessionBrowserPages::frontWindowTabs(const QString& bundleIdentifier) {
    const std::optional<Front> found = front(bundleIdentifier);
    if (!found)
        return {};
    const SessionWindow& window = found->session.windows.at(found->choice.window);
    QList<TabAnswer> tabs;
    tabs.reserve(window.tabs.size());
    for (qsizetype i = 0; i < window.tabs.size(); ++i) {
        const SessionTab& tab = window.tabs.at(i);
        // The current tab takes the title its desktop window shows.
        const QString title =
            i == found->choice.currentTab
                ? found->choice.currentTitle
                : sessionTabTitle(tab, [this, &bundleIdentifier](const QString& url) {
                      return historyTitles_ ? historyTitles_(bundleIdentifier, url) : QString();
                  });
        tabs.append(TabAnswer{i + 1, title, tab.url});
    }
    return tabs;
}

void SessionBrowserPages::activateTab(qint64 position, const QString& bundleIdentifier) {
    if (position < 1)
        return;
    const std::optional<Front> found = front(bundleIdentifier);
    if (!found)
        return;
    if (position > found->session.windows.at(found->choice.window).tabs.size())
        return; // Ctrl+Page Down would wrap round to another tab

    QList<std::uint32_t> keys;
    keys.append(
        windows_->keyCodeFor(kDigitOne + std::uint32_t(std::min(position, kDirectTabKeys) - 1)));
    const std::uint32_t pageDown = windows_->keyCodeFor(kPageDown);
    for (qint64 n = kDirectTabKeys; n < position; ++n)
        keys.append(pageDown);
    if (keys.contains(0u))
        return; // the keyboard cannot type one of them

    windows_->raise(found->desktopWindow.id, [keyEvents = keyEvents_, keys] {
        for (std::uint32_t key : keys)
            keyEvents->postKeyEvent(key, EventFlags::Command);
    });
}

} // namespace corvane::platform::linux_impl

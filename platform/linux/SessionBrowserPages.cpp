#include "SessionBrowserPages.h"

#include "../BrowserProfileLayout.h"
#include "../CurrentEvent.h"
#include "../KeyEvents.h"
#include "../Queues.h"

#include <algorithm>

namespace corvane::platform::linux_impl {
namespace {

// X keysyms (X11/keysymdef.h).
constexpr std::uint32_t kDigitOne = 0x0031;
constexpr std::uint32_t kPageDown = 0xff56;
constexpr qint64 kDirectTabKeys = 8; ///< Ctrl+1 ... Ctrl+8
/// An activation is tried once more when the asked tab did not come forward.
constexpr int kAttempts = 2;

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
    assertMainThread("SessionBrowserPages::activateTab");
    if (position < 1)
        return;
    const std::optional<Front> found = front(bundleIdentifier);
    if (!found)
        return;
    const SessionWindow& window = found->session.windows.at(found->choice.window);
    if (position > window.tabs.size())
        return; // Ctrl+Page Down would wrap round to another tab

    auto activation = std::make_shared<Activation>();
    activation->generation = ++activations_; // a new request ends any earlier one
    activation->bundleIdentifier = bundleIdentifier;
    activation->position = position;
    activation->desktopWindow = found->desktopWindow.id;
    activation->sessionWindow = window.id;
    // Ctrl+8 first, then one Ctrl+Page Down at a time, each once the tab
    // before it is in front: a browser that is still switching tabs may drop
    // a key, and only a confirmed step can safely be typed again.
    const qint64 direct = std::min(position, kDirectTabKeys);
    const std::uint32_t digit = windows_->keyCodeFor(kDigitOne + std::uint32_t(direct - 1));
    activation->stages.append(Stage{{digit}, direct});
    const std::uint32_t pageDown = windows_->keyCodeFor(kPageDown);
    for (qint64 next = kDirectTabKeys + 1; next <= position; ++next)
        activation->stages.append(Stage{{pageDown}, next});
    for (const Stage& stage : std::as_const(activation->stages))
        if (stage.keys.contains(0u))
            return; // the keyboard cannot type one of them
    // The tabs' own titles only: a window title given to an untitled tab is
    // a guess, and a guess cannot confirm anything.
    const HistoryTitleLookup history = historyLookup(bundleIdentifier);
    for (const SessionTab& tab : window.tabs)
        activation->tabTitles.append(sessionTabTitle(tab, history));
    attempt(std::move(activation));
}

HistoryTitleLookup SessionBrowserPages::historyLookup(const QString& bundleIdentifier) const {
    return [titles = historyTitles_, bundleIdentifier](const QString& url) {
        return titles ? titles(bundleIdentifier, url) : QString();
    };
}

void SessionBrowserPages::attempt(std::shared_ptr<Activation> activation) {
    ++activation->attempts;
    activation->stage = 0;
    for (Stage& stage : activation->stages)
        stage.typedAgain = false;
    const std::weak_ptr<bool> alive = alive_;
    windows_->raise(activation->desktopWindow, [this, alive, activation](bool focused) {
        if (!alive.lock() || !isCurrent(*activation))
            return;
        if (!focused) {
            // Keys typed now would reach another window.
            retryOrGiveUp(activation);
            return;
        }
        typeStage(activation);
    });
}

void SessionBrowserPages::typeStage(std::shared_ptr<Activation> activation) {
    // The title before the keys: while the window still shows it, the browser
    // has not switched yet (or lost the keys, which only the wait tells).
    const std::optional<BrowserWindowSystem::Window> before =
        windows_->frontWindowOf(activation->bundleIdentifier);
    activation->titleBeforeKeys = before ? std::optional(before->title) : std::nullopt;
    const std::optional<SessionWindow> logged = loggedWindow(*activation);
    activation->selectionsBeforeKeys = logged ? logged->selectionsLogged : 0;
    const std::weak_ptr<bool> alive = alive_;
    const QList<std::uint32_t>& keys = activation->stages.at(activation->stage).keys;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        KeyEvents::Delivery delivered;
        if (i == keys.size() - 1)
            delivered = [this, alive, activation](bool posted) {
                if (!alive.lock() || !isCurrent(*activation))
                    return;
                if (!posted) {
                    retryOrGiveUp(activation);
                    return;
                }
                activation->sinceKeys.start();
                confirm(activation);
            };
        keyEvents_->postKeyEvent(keys.at(i), EventFlags::Command, std::move(delivered));
    }
}

SessionBrowserPages::Outcome SessionBrowserPages::outcome(const Activation& activation,
                                                          qint64 position) {
    // The window title first: it changes as soon as the tab comes forward.
    // A title tells only when one tab of the window alone has it.
    if (const std::optional<BrowserWindowSystem::Window> window =
            windows_->frontWindowOf(activation.bundleIdentifier)) {
        const qsizetype asked = position - 1;
        for (qsizetype i = 0; i < activation.tabTitles.size(); ++i) {
            const QString& title = activation.tabTitles.at(i);
            if (title.isEmpty() || activation.tabTitles.count(title) != 1 ||
                !windowShowsTitle(window->title, title))
                continue;
            if (i == asked)
                return Outcome::Forward;
            // Still the tab from before the keys: the switch has not shown yet.
            if (activation.titleBeforeKeys == window->title)
                return Outcome::Unknown;
            return Outcome::Elsewhere;
        }
    }
    // Else the session log, once it records a selection of the asked tab made
    // after the keys. The browser writes its log every few seconds, so the
    // selection it held before may still name the asked tab while the window
    // shows another one.
    const std::optional<SessionWindow> logged = loggedWindow(activation);
    if (logged && logged->selectionsLogged != activation.selectionsBeforeKeys &&
        logged->selectedTab == position - 1)
        return Outcome::Forward;
    return Outcome::Unknown;
}

std::optional<SessionWindow> SessionBrowserPages::loggedWindow(const Activation& activation) {
    const std::optional<QString> profile = profiles_->profileDirectory(activation.bundleIdentifier);
    if (!profile)
        return std::nullopt;
    std::optional<ChromiumSession> session;
    {
        std::lock_guard guard(lock_);
        std::shared_ptr<ChromiumSessionFile>& file = files_[activation.bundleIdentifier];
        if (!file)
            file = std::make_shared<ChromiumSessionFile>();
        session = file->read(*profile);
    }
    if (!session)
        return std::nullopt;
    if (const SessionWindow* window = session->window(activation.sessionWindow))
        return *window;
    return std::nullopt;
}

bool SessionBrowserPages::showsKnownTabBeforeKeys(const Activation& activation) const {
    const std::optional<BrowserWindowSystem::Window> window =
        windows_->frontWindowOf(activation.bundleIdentifier);
    if (!window || activation.titleBeforeKeys != window->title)
        return false;
    return std::any_of(
        activation.tabTitles.cbegin(), activation.tabTitles.cend(), [&](const QString& title) {
            return activation.tabTitles.count(title) == 1 && windowShowsTitle(window->title, title);
        });
}

bool SessionBrowserPages::isCurrent(const Activation& activation) const {
    return activation.generation == activations_;
}

void SessionBrowserPages::confirm(std::shared_ptr<Activation> activation) {
    if (!isCurrent(*activation))
        return;
    const bool lastStage = activation->stage == activation->stages.size() - 1;
    const auto nextStage = [this, &activation] {
        ++activation->stage;
        typeStage(activation);
    };
    switch (outcome(*activation, activation->stages.at(activation->stage).position)) {
    case Outcome::Forward:
        if (!lastStage)
            nextStage();
        return;
    case Outcome::Elsewhere:
        retryOrGiveUp(activation);
        return;
    case Outcome::Unknown:
        break;
    }
    if (activation->sinceKeys.elapsed() > kConfirmWaitMs) {
        // A window that still shows the tab from before lost the keys: type
        // it all once more. When nothing tells where the browser is, go on.
        if (showsKnownTabBeforeKeys(*activation)) {
            Stage& stage = activation->stages[activation->stage];
            if (stage.typedAgain) {
                retryOrGiveUp(activation);
            } else {
                stage.typedAgain = true; // the keys were lost: once more
                typeStage(activation);
            }
        } else if (lastStage) {
            retryOrGiveUp(activation);
        } else {
            nextStage();
        }
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    runOnMainAfter(kConfirmIntervalMs / 1000.0, [this, alive, activation] {
        if (alive.lock())
            confirm(activation);
    });
}

void SessionBrowserPages::retryOrGiveUp(std::shared_ptr<Activation> activation) {
    if (activation->attempts < kAttempts)
        attempt(std::move(activation));
}

} // namespace corvane::platform::linux_impl

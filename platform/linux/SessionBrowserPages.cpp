#include "SessionBrowserPages.h"

#include "../BrowserProfileLayout.h"
#include "../CurrentEvent.h"
#include "../KeyEvents.h"
#include "../OutputSink.h"
#include "../Queues.h"
#include "../Services.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace corvane::platform::linux_impl {
namespace {

// X keysyms (X11/keysymdef.h).
constexpr std::uint32_t kDigitOne = 0x0031;
constexpr std::uint32_t kDigitNine = 0x0039;
constexpr std::uint32_t kPageUp = 0xff55;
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

SessionBrowserPages::FrontLookup SessionBrowserPages::lookUpFront(const QString& bundleIdentifier) {
    if (!served_.contains(bundleIdentifier))
        return {std::nullopt, FrontGap::NotServed};
    const std::optional<QString> profile = profiles_->profileDirectory(bundleIdentifier);
    if (!profile)
        return {std::nullopt, FrontGap::NotServed};

    // A browser without a window on this desktop is not running here: its log
    // is what it left behind when it quit.
    const std::optional<BrowserWindowSystem::Window> desktopWindow =
        windows_->frontWindowOf(bundleIdentifier);
    if (!desktopWindow)
        return {std::nullopt, FrontGap::NoWindow};

    std::optional<ChromiumSession> session;
    {
        std::lock_guard guard(lock_);
        std::shared_ptr<ChromiumSessionFile>& file = files_[bundleIdentifier];
        if (!file)
            file = std::make_shared<ChromiumSessionFile>();
        session = file->read(*profile);
    }
    if (!session)
        return {std::nullopt, FrontGap::NoLog};

    const std::optional<SessionFrontWindow> choice =
        chooseFrontWindow(*session, *desktopWindow, windows_->windowsOf(bundleIdentifier),
                          historyLookup(bundleIdentifier));
    if (!choice)
        return {std::nullopt, FrontGap::WindowNotKnown};
    return {Front{std::move(*session), *choice, *desktopWindow}, FrontGap::None};
}

std::optional<SessionBrowserPages::Front>
SessionBrowserPages::front(const QString& bundleIdentifier) {
    return lookUpFront(bundleIdentifier).found;
}

std::optional<PageAnswer> SessionBrowserPages::currentPage(const QString& bundleIdentifier) {
    const std::optional<Front> found = front(bundleIdentifier);
    if (!found)
        return std::nullopt;
    const SessionTab& tab =
        found->session.windows.at(found->choice.window).tabs.at(found->choice.currentTab);
    return PageAnswer{found->choice.currentTitle, tab.url};
}

FrontWindowTabs SessionBrowserPages::frontWindowTabs(const QString& bundleIdentifier) {
    const FrontLookup lookup = lookUpFront(bundleIdentifier);
    if (!lookup.found) {
        return {{},
                lookup.gap == FrontGap::WindowNotKnown ? FrontWindowTabs::Gap::WindowNotKnown
                                                       : FrontWindowTabs::Gap::None};
    }
    const std::optional<Front>& found = lookup.found;
    {
        const SessionWindow& listed = found->session.windows.at(found->choice.window);
        std::lock_guard guard(lock_);
        listings_.insert(listed.id, Listing{found->desktopWindow.title, listed.selectionsLogged});
    }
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
        tabs.append(TabAnswer{i + 1, title, tab.url, window.id, tab.id});
    }
    return {tabs};
}

std::optional<SessionBrowserPages::ResolvedTab>
SessionBrowserPages::resolveTab(const TabIdentity& tab, const QString& bundleIdentifier) {
    const auto refuse = [&tab](const QString& why) -> std::optional<ResolvedTab> {
        output().printLine(QStringLiteral("activateTab() %1; tab %2 was not brought forward")
                               .arg(why)
                               .arg(tab.position));
        return std::nullopt;
    };
    if (tab.windowId == 0 || tab.tabId == 0)
        return refuse(QStringLiteral("the tab was listed without its identity"));
    // The log as it stands now: the tab may have moved, or gone, since the
    // list was shown.
    FrontLookup lookup = lookUpFront(bundleIdentifier);
    switch (lookup.gap) {
    case FrontGap::None:
        break;
    case FrontGap::NotServed:
        return refuse(QStringLiteral("the browser's tabs cannot be read"));
    case FrontGap::NoWindow:
        return refuse(QStringLiteral("the browser has quit (it has no window any more)"));
    case FrontGap::NoLog:
        return refuse(QStringLiteral("the browser's session log cannot be read"));
    case FrontGap::WindowNotKnown:
        return refuse(QStringLiteral("which browser window is in front cannot be told"));
    }
    const ChromiumSession& session = lookup.found->session;
    const SessionWindow* listed = session.window(tab.windowId);
    if (!listed)
        return refuse(QStringLiteral("the window the tab was listed in has been closed"));
    const auto at = std::find_if(listed->tabs.cbegin(), listed->tabs.cend(),
                                 [&tab](const SessionTab& t) { return t.id == tab.tabId; });
    if (at == listed->tabs.cend())
        return refuse(QStringLiteral("the tab has been closed or moved to another window"));
    if (session.windows.at(lookup.found->choice.window).id != tab.windowId)
        return refuse(QStringLiteral("another browser window is in front now"));
    const qsizetype index = at - listed->tabs.cbegin();
    return ResolvedTab{std::move(*lookup.found), index};
}

void SessionBrowserPages::activateTab(const TabIdentity& tab, const QString& bundleIdentifier) {
    assertMainThread("SessionBrowserPages::activateTab");
    if (tab.position < 1)
        return;
    ++activations_; // a new choice ends any earlier activation
    activating_ = true;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    whenLogCaughtUp(tab, bundleIdentifier, std::move(waited), ++choices_, std::nullopt);
}

SessionBrowserPages::LogStamp SessionBrowserPages::logStamp(const QString& bundleIdentifier) const {
    const std::optional<QString> profile = profiles_->profileDirectory(bundleIdentifier);
    const std::optional<QString> path =
        profile ? ChromiumSessionFile::newestSessionFile(*profile) : std::nullopt;
    if (!path)
        return {};
    const QFileInfo info(*path);
    return LogStamp{*path, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool SessionBrowserPages::mayBeAheadOfTheLog(const ResolvedTab& resolved) {
    const SessionFrontWindow& choice = resolved.front.choice;
    const SessionWindow& window = resolved.front.session.windows.at(choice.window);
    std::optional<Listing> listing;
    {
        std::lock_guard guard(lock_);
        if (const auto found = listings_.constFind(window.id); found != listings_.cend())
            listing = *found;
    }
    // The window changed since its tabs were listed (a tab switched or
    // closed; titles may not tell which), and the log holds no selection
    // since: it has not caught up.
    if (listing && listing->desktopTitle != resolved.front.desktopWindow.title &&
        listing->selectionsLogged == window.selectionsLogged)
        return true;
    if (choice.logCaughtUp)
        return false;
    // The window shows another tab than the log: the one the last activation
    // brought forward needs no wait, the browser logs that a little later.
    return lastAsked_ != std::pair(window.id, window.tabs.at(choice.currentTab).id);
}

void SessionBrowserPages::whenLogCaughtUp(const TabIdentity& tab, const QString& bundleIdentifier,
                                          std::shared_ptr<QElapsedTimer> waited,
                                          std::uint64_t choice,
                                          std::optional<LogStamp> writtenBefore) {
    if (choice != choices_)
        return; // the user chose again
    if (!writtenBefore || logStamp(bundleIdentifier) != *writtenBefore) {
        const std::optional<ResolvedTab> resolved = resolveTab(tab, bundleIdentifier);
        if (!resolved) {
            activating_ = false;
            return;
        }
        if (!mayBeAheadOfTheLog(*resolved)) {
            startActivation(*resolved, bundleIdentifier);
            return;
        }
        // Something happened in the window that the log does not hold yet: a
        // later write holds it (the browser may log a closed tab after the
        // switch it made).
        writtenBefore = logStamp(bundleIdentifier);
    }
    if (waited->elapsed() >= kLogCatchUpMs) {
        output().printLine(QStringLiteral("activateTab() the browser window shows another page "
                                          "than its session log; tab %1 was not brought forward")
                               .arg(tab.position));
        activating_ = false;
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    runOnMainAfter(
        kLogCatchUpIntervalMs / 1000.0,
        [this, alive, tab, bundleIdentifier, waited = std::move(waited), choice, writtenBefore] {
            if (alive.lock())
                whenLogCaughtUp(tab, bundleIdentifier, waited, choice, writtenBefore);
        });
}

void SessionBrowserPages::startActivation(const ResolvedTab& resolved,
                                          const QString& bundleIdentifier) {
    const Front* found = &resolved.front;
    const qint64 position = resolved.index + 1;
    const SessionWindow& window = found->session.windows.at(found->choice.window);
    lastAsked_ = {window.id, window.tabs.at(resolved.index).id};
    const QList<std::uint32_t> keysyms = tabKeysyms(position, window.tabs.size());
    QList<std::uint32_t> keys;
    for (std::uint32_t keysym : keysyms) {
        const std::uint32_t key = windows_->keyCodeFor(keysym);
        if (key == 0) {
            activating_ = false;
            return; // the keyboard cannot type it
        }
        keys.append(key);
    }

    auto activation = std::make_shared<Activation>();
    activation->generation = ++activations_; // a new request ends any earlier one
    activation->sinceChoice.start();
    activation->bundleIdentifier = bundleIdentifier;
    activation->position = position;
    activation->desktopWindow = found->desktopWindow.id;
    activation->sessionWindow = window.id;
    activation->keys = std::move(keys);
    activation->firstKeyTab = keysyms.first() == kDigitNine
                                  ? window.tabs.size() - 1
                                  : qsizetype(keysyms.first() - kDigitOne);
    // The tabs' own titles only: a window title given to an untitled tab is
    // a guess, and a guess cannot confirm anything.
    const HistoryTitleLookup history = historyLookup(bundleIdentifier);
    QHash<QString, qsizetype> titleCounts;
    QStringList titles;
    titles.reserve(window.tabs.size());
    for (const SessionTab& tab : window.tabs) {
        titles.append(sessionTabTitle(tab, history));
        ++titleCounts[titles.last()];
    }
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (!titles.at(i).isEmpty() && titleCounts.value(titles.at(i)) == 1)
            activation->titledTabs.append(TitledTab{i, titles.at(i)});
    }
    activating_ = true;

    const std::weak_ptr<bool> alive = alive_;
    windows_->raise(activation->desktopWindow, [this, alive, activation](bool focused) {
        if (!alive.lock() || !isCurrent(*activation))
            return;
        if (!focused) {
            // Keys typed now would reach another window.
            output().printLine(QStringLiteral("activateTab() the browser window did not take the "
                                              "keyboard focus; tab %1 was not brought forward")
                                   .arg(activation->position));
            finish(*activation);
            return;
        }
        typeKeys(activation);
    });
}

QList<std::uint32_t> SessionBrowserPages::tabKeysyms(qint64 position, qint64 tabCount) {
    if (position <= kDirectTabKeys)
        return {kDigitOne + std::uint32_t(position - 1)};
    // Ctrl+8 and Page Downs, or Ctrl+9 (the last tab) and Page Ups: the
    // shorter way, Ctrl+8 on a tie (it does not rest on the tab count).
    const qint64 fromEighth = position - kDirectTabKeys;
    const qint64 fromLast = tabCount - position;
    QList<std::uint32_t> keysyms;
    if (fromLast < fromEighth) {
        keysyms.append(kDigitNine);
        keysyms.append(QList<std::uint32_t>(fromLast, kPageUp));
    } else {
        keysyms.append(kDigitOne + std::uint32_t(kDirectTabKeys - 1));
        keysyms.append(QList<std::uint32_t>(fromEighth, kPageDown));
    }
    return keysyms;
}

HistoryTitleLookup SessionBrowserPages::historyLookup(const QString& bundleIdentifier) const {
    return [titles = historyTitles_, bundleIdentifier](const QString& url) {
        return titles ? titles(bundleIdentifier, url) : QString();
    };
}

void SessionBrowserPages::typeKeys(std::shared_ptr<Activation> activation) {
    const std::optional<SessionWindow> logged = loggedWindow(*activation);
    activation->selectionsBeforeKeys = logged ? logged->selectionsLogged : 0;
    ++activation->typings;
    const std::optional<BrowserWindowSystem::Window> before =
        windows_->frontWindowOf(activation->bundleIdentifier);
    const QString titleBefore = before ? before->title : QString();
    typeInto(activation, 0, 1, [this, activation, titleBefore] {
        if (activation->keys.size() == 1) {
            keysTyped(activation);
            return;
        }
        // The browser drops a key typed right after Ctrl+digit, before it has
        // switched: the Page keys follow once the switch shows, or at once
        // when that tab was in front already.
        if (showsTab(titleBefore, *activation, activation->firstKeyTab)) {
            typePageKeys(activation);
            return;
        }
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        whenSwitchShows(activation, titleBefore, std::move(waited));
    });
}

void SessionBrowserPages::whenSwitchShows(std::shared_ptr<Activation> activation,
                                          const QString& titleBefore,
                                          std::shared_ptr<QElapsedTimer> waited) {
    if (!isCurrent(*activation))
        return;
    const std::optional<BrowserWindowSystem::Window> window =
        windows_->frontWindowOf(activation->bundleIdentifier);
    if ((window && window->title != titleBefore) || waited->elapsed() >= kSwitchWaitMs) {
        typePageKeys(activation);
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    runOnMainAfter(kSwitchIntervalMs / 1000.0, [this, alive, activation, titleBefore, waited] {
        if (alive.lock())
            whenSwitchShows(activation, titleBefore, waited);
    });
}

void SessionBrowserPages::typePageKeys(std::shared_ptr<Activation> activation) {
    typeInto(activation, 1, activation->keys.size(), [this, activation] { keysTyped(activation); });
}

void SessionBrowserPages::typeInto(std::shared_ptr<Activation> activation, qsizetype from,
                                   qsizetype to, std::function<void()> then) {
    const std::weak_ptr<bool> alive = alive_;
    keyEvents_->typeKeysInto(
        activation->desktopWindow, activation->keys.mid(from, to - from), EventFlags::Command,
        [this, alive, activation, from, to, then = std::move(then)](qsizetype typed) {
            if (!alive.lock() || !isCurrent(*activation))
                return;
            if (typed < to - from) {
                // The user went elsewhere: the keys stop with the focus.
                output().printLine(
                    QStringLiteral("activateTab() the keyboard focus left the browser window; "
                                   "%1 of the %2 keys for tab %3 were typed")
                        .arg(from + typed)
                        .arg(activation->keys.size())
                        .arg(activation->position));
                finish(*activation);
                return;
            }
            then();
        });
}

void SessionBrowserPages::keysTyped(std::shared_ptr<Activation> activation) {
    activation->sinceKeys.start();
    confirm(activation);
}

bool SessionBrowserPages::showsTab(const QString& windowTitle, const Activation& activation,
                                   qsizetype index) {
    return std::any_of(activation.titledTabs.cbegin(), activation.titledTabs.cend(),
                       [&](const TitledTab& tab) {
                           return tab.index == index && windowShowsTitle(windowTitle, tab.title);
                       });
}

SessionBrowserPages::Outcome SessionBrowserPages::outcome(const Activation& activation) {
    const qsizetype asked = activation.position - 1;
    // Another tab in front soon after the keys may be the one from before
    // them or one the keys pass on the way: the browser has not finished
    // switching. Past that time the keys were lost, or brought another tab.
    const Outcome another =
        activation.sinceKeys.elapsed() < kKeysLostAfterMs ? Outcome::Unknown : Outcome::Elsewhere;
    // The window title first: it changes as soon as the tab comes forward.
    // A title tells only when one tab of the window alone has it.
    if (const std::optional<BrowserWindowSystem::Window> window =
            windows_->frontWindowOf(activation.bundleIdentifier)) {
        for (const TitledTab& tab : activation.titledTabs) {
            if (windowShowsTitle(window->title, tab.title))
                return tab.index == asked ? Outcome::Forward : another;
        }
    }
    // Else the session log, once it records a selection made after the keys.
    // The browser writes its log every few seconds, so the selection it held
    // before may still name the asked tab while the window shows another one.
    const std::optional<SessionWindow> logged = loggedWindow(activation);
    if (!logged || logged->selectionsLogged == activation.selectionsBeforeKeys)
        return Outcome::Unknown;
    return logged->selectedTab == asked ? Outcome::Forward : another;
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

bool SessionBrowserPages::isCurrent(const Activation& activation) const {
    return activation.generation == activations_;
}

void SessionBrowserPages::finish(const Activation& activation) {
    if (isCurrent(activation))
        activating_ = false;
}

void SessionBrowserPages::confirm(std::shared_ptr<Activation> activation) {
    if (!isCurrent(*activation))
        return;
    const bool inTime = activation->sinceChoice.elapsed() < kActivationBoundMs;
    switch (outcome(*activation)) {
    case Outcome::Forward:
        finish(*activation);
        return;
    case Outcome::Elsewhere:
        if (!inTime || activation->typings > kRepairs) {
            output().printLine(QStringLiteral("activateTab() tab %1 did not come forward")
                                   .arg(activation->position));
            finish(*activation);
        } else {
            typeKeys(activation); // only into the window, only while it has the focus
        }
        return;
    case Outcome::Unknown:
        break;
    }
    if (!inTime) {
        // Nothing told where the browser is; the keys were typed.
        finish(*activation);
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    runOnMainAfter(kConfirmIntervalMs / 1000.0, [this, alive, activation] {
        if (alive.lock())
            confirm(activation);
    });
}

} // namespace corvane::platform::linux_impl

#include "SessionBrowserPages.h"

#include "../BrowserProfileLayout.h"
#include "../CurrentEvent.h"
#include "../KeyEvents.h"
#include "../OutputSink.h"
#include "../Queues.h"
#include "../Services.h"
#include "SessionLogWatch.h"

#include <QDateTime>
#include <QThreadPool>
#include <algorithm>

namespace corvane::platform::linux_impl {
namespace {

/// The wall-clock time in ms since the epoch: what file times compare with.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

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

std::shared_ptr<SharedSessionLog> SessionBrowserPages::logOf(const QString& bundleIdentifier) {
    std::lock_guard guard(lock_);
    std::shared_ptr<SharedSessionLog>& log = files_[bundleIdentifier];
    if (!log)
        log = std::make_shared<SharedSessionLog>();
    return log;
}

int SessionBrowserPages::logReadsOnTheMainThread() {
    std::lock_guard guard(lock_);
    int reads = 0;
    for (const std::shared_ptr<SharedSessionLog>& log : std::as_const(files_))
        reads += log->readsOnTheMainThread();
    return reads;
}

std::optional<SharedSessionLog::Snapshot>
SessionBrowserPages::readSnapshot(const QString& bundleIdentifier) {
    const std::optional<QString> profile = profiles_->profileDirectory(bundleIdentifier);
    if (!profile)
        return std::nullopt;
    const std::shared_ptr<SharedSessionLog> log = logOf(bundleIdentifier);
    std::optional<SharedSessionLog::Snapshot> latest = log->latest();
    if (latest && latest->stamp == logStamp(bundleIdentifier))
        return latest;
    // Not read since its last write: a worker reads it, the caller looks again.
    log->readInBackground(*profile);
    return std::nullopt;
}

SessionBrowserPages::FrontAsked SessionBrowserPages::askFront(const QString& bundleIdentifier,
                                                              LogRead logRead) {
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

    // On the main thread, the log as the last read left it (the caller made
    // sure that read is of the latest write).
    std::optional<ChromiumSession> session;
    if (logRead == LogRead::Now) {
        session = logOf(bundleIdentifier)->read(*profile).session;
    } else if (const std::optional<SharedSessionLog::Snapshot> latest =
                   logOf(bundleIdentifier)->latest()) {
        session = latest->session;
    }
    if (!session)
        return {std::nullopt, FrontGap::NoLog};

    return {FrontQuestion{std::move(*session), *desktopWindow,
                          windows_->windowsOf(bundleIdentifier),
                          logRead == LogRead::Now ? historyLookup(bundleIdentifier)
                                                  : listedHistoryLookup(bundleIdentifier),
                          rememberedTie(bundleIdentifier, desktopWindow->id)},
            FrontGap::None};
}

std::optional<SessionFrontWindow> SessionBrowserPages::chooseFront(const FrontQuestion& question) {
    return chooseFrontWindow(question.session, question.desktopWindow, question.browserWindows,
                             question.history, question.tie);
}

SessionBrowserPages::FrontLookup
SessionBrowserPages::answerFront(const QString& bundleIdentifier, FrontQuestion question,
                                 const std::optional<SessionFrontWindow>& choice) {
    if (!choice)
        return {std::nullopt, FrontGap::WindowNotKnown};
    if (const std::optional<WindowTie> tie =
            tieOf(question.session, *choice, question.desktopWindow))
        rememberTie(bundleIdentifier, *tie, question.browserWindows);
    return {Front{std::move(question.session), *choice, question.desktopWindow}, FrontGap::None};
}

SessionBrowserPages::FrontLookup SessionBrowserPages::lookUpFront(const QString& bundleIdentifier,
                                                                  LogRead logRead) {
    FrontAsked asked = askFront(bundleIdentifier, logRead);
    if (!asked.question)
        return {std::nullopt, asked.gap};
    const std::optional<SessionFrontWindow> choice = chooseFront(*asked.question);
    return answerFront(bundleIdentifier, std::move(*asked.question), choice);
}

std::optional<WindowTie> SessionBrowserPages::rememberedTie(const QString& bundleIdentifier,
                                                            std::uint32_t desktopWindow) {
    std::lock_guard guard(lock_);
    const QHash<std::uint32_t, WindowTie> ties = ties_.value(bundleIdentifier);
    const auto tie = ties.constFind(desktopWindow);
    return tie == ties.cend() ? std::nullopt : std::optional(*tie);
}

void SessionBrowserPages::rememberTie(const QString& bundleIdentifier, const WindowTie& tie,
                                      const QList<BrowserWindowSystem::Window>& browserWindows) {
    std::lock_guard guard(lock_);
    QHash<std::uint32_t, WindowTie>& ties = ties_[bundleIdentifier];
    // Ties of windows closed since go: the desktop may give their ids to others.
    ties.removeIf([&browserWindows](const QHash<std::uint32_t, WindowTie>::iterator& it) {
        return std::none_of(
            browserWindows.cbegin(), browserWindows.cend(),
            [&it](const BrowserWindowSystem::Window& w) { return w.id == it.key(); });
    });
    ties.insert(tie.desktopWindow, tie);
}

std::optional<PageAnswer> SessionBrowserPages::currentPage(const QString& bundleIdentifier) {
    return frontPage(bundleIdentifier).page;
}

FrontPage SessionBrowserPages::frontPage(const QString& bundleIdentifier) {
    const FrontLookup lookup = lookUpFront(bundleIdentifier);
    const std::optional<Front>& found = lookup.found;
    if (!found) {
        // The browser has a window on this desktop: when its log cannot be
        // read, or cannot tell which of its windows is in front, its page
        // cannot be told, which is not the same as having none.
        const bool running =
            lookup.gap == FrontGap::NoLog || lookup.gap == FrontGap::WindowNotKnown;
        return {std::nullopt, running ? FrontPage::Gap::PageNotKnown : FrontPage::Gap::None};
    }
    if (!found->choice.currentPageKnown)
        return {std::nullopt, FrontPage::Gap::PageNotKnown};
    const SessionTab& tab =
        found->session.windows.at(found->choice.window).tabs.at(found->choice.currentTab);
    return {PageAnswer{found->choice.currentTitle, tab.url}};
}

std::unique_ptr<PagesWatch> SessionBrowserPages::watchPages(const QString& bundleIdentifier,
                                                            std::function<void()> changed) {
    assertMainThread("SessionBrowserPages::watchPages");
    if (!served_.contains(bundleIdentifier))
        return nullptr;
    const std::optional<QString> profile = profiles_->profileDirectory(bundleIdentifier);
    if (!profile)
        return nullptr;
    return std::make_unique<SessionLogWatch>(*profile, std::move(changed));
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
    // The history titles looked up here are kept: a tab chosen from this list
    // needs them again at Return, on the main thread.
    QHash<QString, QString> historyTitles;
    const HistoryTitleLookup history = [this, &bundleIdentifier,
                                        &historyTitles](const QString& url) {
        const auto known = historyTitles.constFind(url);
        if (known != historyTitles.cend())
            return *known;
        return *historyTitles.insert(url, historyTitles_ ? historyTitles_(bundleIdentifier, url)
                                                         : QString());
    };
    for (qsizetype i = 0; i < window.tabs.size(); ++i) {
        const SessionTab& tab = window.tabs.at(i);
        // The current tab takes the title its desktop window shows (its own
        // is kept for Return all the same).
        const QString ownTitle = sessionTabTitle(tab, history);
        const QString title = i == found->choice.currentTab ? found->choice.currentTitle : ownTitle;
        tabs.append(TabAnswer{i + 1, title, tab.url, window.id, tab.id});
    }
    {
        std::lock_guard guard(lock_);
        listedHistoryTitles_.insert(bundleIdentifier, std::move(historyTitles));
    }
    return {tabs};
}

std::optional<SessionBrowserPages::ResolvedTab>
SessionBrowserPages::resolveTab(const TabIdentity& tab, FrontLookup lookup,
                                TabActivationOutcome& refused) {
    const auto refuse = [&tab, &refused](TabActivationOutcome outcome,
                                         const QString& why) -> std::optional<ResolvedTab> {
        output().printLine(QStringLiteral("activateTab() %1; tab %2 was not brought forward")
                               .arg(why)
                               .arg(tab.position));
        refused = outcome;
        return std::nullopt;
    };
    using Outcome = TabActivationOutcome;
    switch (lookup.gap) {
    case FrontGap::None:
        break;
    case FrontGap::NotServed:
        return refuse(Outcome::BrowserUnavailable,
                      QStringLiteral("the browser's tabs cannot be read"));
    case FrontGap::NoWindow:
        return refuse(Outcome::BrowserUnavailable,
                      QStringLiteral("the browser has quit (it has no window any more)"));
    case FrontGap::NoLog:
        return refuse(Outcome::BrowserUnavailable,
                      QStringLiteral("the browser's session log cannot be read"));
    case FrontGap::WindowNotKnown:
        return refuse(Outcome::NotKnown,
                      QStringLiteral("which browser window is in front cannot be told"));
    }
    const ChromiumSession& session = lookup.found->session;
    const SessionWindow* listed = session.window(tab.windowId);
    if (!listed)
        return refuse(Outcome::TabGone,
                      QStringLiteral("the window the tab was listed in has been closed"));
    const auto at = std::find_if(listed->tabs.cbegin(), listed->tabs.cend(),
                                 [&tab](const SessionTab& t) { return t.id == tab.tabId; });
    if (at == listed->tabs.cend())
        return refuse(Outcome::TabGone,
                      QStringLiteral("the tab has been closed or moved to another window"));
    if (session.windows.at(lookup.found->choice.window).id != tab.windowId)
        return refuse(Outcome::AnotherWindow,
                      QStringLiteral("another browser window is in front now"));
    const qsizetype index = at - listed->tabs.cbegin();
    return ResolvedTab{std::move(*lookup.found), index};
}

void SessionBrowserPages::activateTab(const TabIdentity& tab, const QString& bundleIdentifier,
                                      TabActivationDone done) {
    assertMainThread("SessionBrowserPages::activateTab");
    ++activations_; // a new choice ends any earlier activation
    ++choices_;
    done_ = std::move(done); // an earlier choice's is dropped: the user chose again
    if (tab.position < 1) {
        endChoice(TabActivationOutcome::TabGone);
        return;
    }
    if (tab.windowId == 0 || tab.tabId == 0) {
        // A position alone may name another tab by now.
        output().printLine(QStringLiteral("activateTab() the tab was listed without its "
                                          "identity; tab %1 was not brought forward")
                               .arg(tab.position));
        endChoice(TabActivationOutcome::NotKnown);
        return;
    }
    activating_ = true;
    chosenTab_ = tab;
    // The window the palette was over: once the focus has been there and goes
    // to another window, the user went elsewhere.
    const std::optional<BrowserWindowSystem::Window> target =
        windows_->frontWindowOf(bundleIdentifier);
    focusTarget_ = target ? target->id : 0;
    focusSeenOnTarget_ = false;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    whenLogCaughtUp(tab, bundleIdentifier, std::move(waited), choices_, std::nullopt);
}

void SessionBrowserPages::report(TabActivationOutcome outcome) {
    if (TabActivationDone done = std::exchange(done_, {}))
        done(outcome);
}

void SessionBrowserPages::endChoice(TabActivationOutcome outcome) {
    activating_ = false;
    report(outcome);
}

bool SessionBrowserPages::focusWentElsewhere(
    const std::optional<BrowserWindowSystem::ActiveWindow>& active) {
    if (!active || active->id == 0 || active->ownProgram || focusTarget_ == 0)
        return false;
    if (active->id == focusTarget_) {
        focusSeenOnTarget_ = true;
        return false;
    }
    return focusSeenOnTarget_;
}

SessionBrowserPages::LogStamp SessionBrowserPages::logStamp(const QString& bundleIdentifier) const {
    const std::optional<QString> profile = profiles_->profileDirectory(bundleIdentifier);
    const std::optional<QString> path =
        profile ? ChromiumSessionFile::newestSessionFile(*profile) : std::nullopt;
    return path ? SessionLogStamp::of(*path) : SessionLogStamp();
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
    if (userWentElsewhere(tab.position, windows_->activeWindow()))
        return;
    // The log is read off the main thread: until a read of its latest write
    // is in, the activation looks again later.
    const std::optional<SharedSessionLog::Snapshot> read = readSnapshot(bundleIdentifier);
    if (!read || (writtenBefore && read->stamp == *writtenBefore)) {
        waitForTheLog(tab, bundleIdentifier, std::move(waited), choice, writtenBefore);
        return;
    }
    const LogStamp stamp = read->stamp;
    FrontAsked asked = askFront(bundleIdentifier, LogRead::Latest);
    if (!asked.question) {
        whenResolved(tab, bundleIdentifier, std::move(waited), choice, stamp,
                     FrontLookup{std::nullopt, asked.gap});
        return;
    }
    // Which window is in front takes a pass over every logged window, with
    // history titles for untitled tabs: a worker makes it, the main thread
    // goes on with its answer.
    const std::weak_ptr<bool> alive = alive_;
    userInteractiveQueue().start([this, alive, tab, bundleIdentifier, waited = std::move(waited),
                                  choice, stamp, question = std::move(*asked.question)]() mutable {
        std::optional<SessionFrontWindow> chosen = chooseFront(question);
        runOnMain([this, alive, tab, bundleIdentifier, waited = std::move(waited), choice, stamp,
                   question = std::move(question), chosen = std::move(chosen)]() mutable {
            if (!alive.lock() || choice != choices_)
                return;
            whenResolved(tab, bundleIdentifier, std::move(waited), choice, stamp,
                         answerFront(bundleIdentifier, std::move(question), chosen));
        });
    });
}

void SessionBrowserPages::whenResolved(const TabIdentity& tab, const QString& bundleIdentifier,
                                       std::shared_ptr<QElapsedTimer> waited, std::uint64_t choice,
                                       const LogStamp& stamp, FrontLookup lookup) {
    if (userWentElsewhere(tab.position, windows_->activeWindow()))
        return;
    TabActivationOutcome refused = TabActivationOutcome::NotKnown;
    const std::optional<ResolvedTab> resolved = resolveTab(tab, std::move(lookup), refused);
    if (!resolved) {
        endChoice(refused);
        return;
    }
    if (!mayBeAheadOfTheLog(*resolved)) {
        plannedOn_ = stamp;
        startActivation(*resolved, bundleIdentifier);
        return;
    }
    // Something happened in the window that the log does not hold yet: a
    // later write holds it (the browser may log a closed tab after the
    // switch it made).
    waitForTheLog(tab, bundleIdentifier, std::move(waited), choice, stamp);
}

bool SessionBrowserPages::userWentElsewhere(
    qint64 position, const std::optional<BrowserWindowSystem::ActiveWindow>& active) {
    if (!focusWentElsewhere(active))
        return false;
    // Raising the browser now would take the user back from where they went.
    output().printLine(QStringLiteral("activateTab() the keyboard focus went to another window; "
                                      "nothing was raised or typed for tab %1")
                           .arg(position));
    endChoice(TabActivationOutcome::FocusLeft);
    return true;
}

void SessionBrowserPages::waitForTheLog(const TabIdentity& tab, const QString& bundleIdentifier,
                                        std::shared_ptr<QElapsedTimer> waited, std::uint64_t choice,
                                        std::optional<LogStamp> writtenBefore) {
    if (waited->elapsed() >= kLogCatchUpMs) {
        output().printLine(
            replannedChoice_ == choice
                ? QStringLiteral("activateTab() another tab than tab %1 came forward and the "
                                 "session log did not catch up with the browser; nothing more "
                                 "was typed")
                      .arg(tab.position)
                : QStringLiteral("activateTab() the browser window shows another page than its "
                                 "session log; tab %1 was not brought forward")
                      .arg(tab.position));
        endChoice(TabActivationOutcome::BrowserBehind);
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
    if (position > window.tabs.size()) {
        endChoice(TabActivationOutcome::Unreachable);
        return; // Ctrl+Page Down would wrap round to another tab
    }
    lastAsked_ = {window.id, window.tabs.at(resolved.index).id};
    // Until the keys are planned and typed, no activation is under way.
    activating_ = false;
    activate(bundleIdentifier, found->desktopWindow.id, window, qsizetype(position - 1));
}

std::optional<QList<std::uint32_t>>
SessionBrowserPages::keyCodes(const QList<std::uint32_t>& keysyms) const {
    QList<std::uint32_t> keys;
    keys.reserve(keysyms.size());
    // The Page keys repeat one keysym: looked up once each.
    QHash<std::uint32_t, std::uint32_t> known;
    for (std::uint32_t keysym : keysyms) {
        auto code = known.constFind(keysym);
        if (code == known.cend())
            code = known.insert(keysym, windows_->keyCodeFor(keysym));
        if (*code == 0)
            return std::nullopt; // the keyboard cannot type it
        keys.append(*code);
    }
    return keys;
}

void SessionBrowserPages::activate(const QString& bundleIdentifier, std::uint32_t desktopWindow,
                                   const SessionWindow& window, qsizetype target, int focusWaits) {
    // The window the focus is in now decides both whether the user went
    // elsewhere and whether the browser needs raising: asked once, so the
    // two cannot disagree.
    const std::optional<BrowserWindowSystem::ActiveWindow> active = windows_->activeWindow();
    if (active && active->id == 0 && focusWaits < kFocusSettleTries) {
        // No window active: the focus is moving between two windows, perhaps
        // to where the user went. Decided once it has arrived.
        activating_ = true;
        const std::weak_ptr<bool> alive = alive_;
        runOnMainAfter(kFocusSettleIntervalMs / 1000.0, [this, alive, choice = choices_,
                                                         bundleIdentifier, desktopWindow, window,
                                                         target, focusWaits] {
            if (alive.lock() && choice == choices_)
                activate(bundleIdentifier, desktopWindow, window, target, focusWaits + 1);
        });
        return;
    }
    if (userWentElsewhere(target + 1, active))
        return;
    const TabKeys plan = TabKeys::plan(target, window.tabs, kMostPageKeys);
    switch (plan.verdict) {
    case TabKeys::Verdict::NoSuchTab:
        endChoice(TabActivationOutcome::Unreachable);
        return;
    case TabKeys::Verdict::InCollapsedGroup:
        output().printLine(QStringLiteral("activateTab() tab %1 is in a collapsed tab group; "
                                          "keys cannot bring it forward")
                               .arg(target + 1));
        endChoice(TabActivationOutcome::Unreachable);
        return;
    case TabKeys::Verdict::TooFar:
        output().printLine(
            QStringLiteral("activateTab() tab %1 lies %2 tabs from the nearest tab a key selects; "
                           "at most %3 are passed with keys")
                .arg(target + 1)
                .arg(plan.pageKeys)
                .arg(kMostPageKeys));
        endChoice(TabActivationOutcome::Unreachable);
        return;
    case TabKeys::Verdict::Keys:
        break;
    }
    std::optional<QList<std::uint32_t>> keys = keyCodes(plan.keysyms);
    if (!keys) {
        output().printLine(QStringLiteral("activateTab() the keyboard has no key for the keys "
                                          "that bring tab %1 forward")
                               .arg(target + 1));
        endChoice(TabActivationOutcome::Unreachable);
        return;
    }

    auto activation = std::make_shared<Activation>();
    activation->generation = ++activations_; // a new request ends any earlier one
    activation->sinceChoice.start();
    activation->keysHeldAtChoice = keyEvents_->keysHeldDown();
    activation->bundleIdentifier = bundleIdentifier;
    activation->asked = target;
    activation->target = target;
    activation->desktopWindow = desktopWindow;
    activation->sessionWindow = window.id;
    activation->tabs = window.tabs;
    activation->keys = std::move(*keys);
    activation->firstKeyTab = plan.firstKeyTab;
    activation->stops = plan.stops;
    activating_ = true;

    // Which tabs a window title tells takes a pass over every tab, and a
    // window may hold hundreds of thousands: a worker makes it while the
    // window is raised, and the keys wait for both.
    auto ready = std::make_shared<Ready>();
    const std::weak_ptr<bool> alive = alive_;
    userInteractiveQueue().start(
        [this, alive, activation, ready, history = listedHistoryLookup(bundleIdentifier)] {
            QList<TitledTab> titled = titledTabsOf(activation->tabs, history);
            runOnMain([this, alive, activation, ready, titled = std::move(titled)]() mutable {
                if (!alive.lock() || !isCurrent(*activation))
                    return;
                activation->titledTabs = std::move(titled);
                ready->titled = true;
                typeWhenReady(activation, *ready);
            });
        });
    // A window that holds the focus already is not raised: a raise asked for
    // now could take the focus back from a window the user is going to.
    if (active && !active->ownProgram && active->id == activation->desktopWindow) {
        ready->focused = true;
        return;
    }
    windows_->raise(activation->desktopWindow, [this, alive, activation, ready](bool focused) {
        if (!alive.lock() || !isCurrent(*activation))
            return;
        ready->focused = focused;
        typeWhenReady(activation, *ready);
    });
}

QList<SessionBrowserPages::TitledTab>
SessionBrowserPages::titledTabsOf(const QList<SessionTab>& tabs,
                                  const HistoryTitleLookup& history) {
    // The tabs' own titles only: a window title given to an untitled tab is
    // a guess, and a guess cannot confirm anything.
    QHash<QString, qsizetype> titleCounts;
    QStringList titles;
    titles.reserve(tabs.size());
    for (const SessionTab& tab : tabs) {
        titles.append(sessionTabTitle(tab, history));
        ++titleCounts[titles.last()];
    }
    QList<TitledTab> titled;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (!titles.at(i).isEmpty() && titleCounts.value(titles.at(i)) == 1)
            titled.append(TitledTab{i, titles.at(i)});
    }
    return titled;
}

void SessionBrowserPages::typeWhenReady(std::shared_ptr<Activation> activation,
                                        const Ready& ready) {
    if (!ready.focused || !ready.titled)
        return;
    if (!*ready.focused) {
        // Keys typed now would reach another window.
        output().printLine(QStringLiteral("activateTab() the browser window did not take the "
                                          "keyboard focus; tab %1 was not brought forward")
                               .arg(activation->asked + 1));
        finish(*activation, TabActivationOutcome::FocusLeft);
        return;
    }
    if (const std::optional<BrowserWindowSystem::Window> shown =
            windows_->frontWindowOf(activation->bundleIdentifier))
        activation->tabBefore = shownTab(shown->title, *activation);
    typeKeys(activation);
}

HistoryTitleLookup SessionBrowserPages::historyLookup(const QString& bundleIdentifier) const {
    return [titles = historyTitles_, bundleIdentifier](const QString& url) {
        return titles ? titles(bundleIdentifier, url) : QString();
    };
}

HistoryTitleLookup SessionBrowserPages::listedHistoryLookup(const QString& bundleIdentifier) {
    QHash<QString, QString> listed;
    {
        std::lock_guard guard(lock_);
        listed = listedHistoryTitles_.value(bundleIdentifier);
    }
    return [listed = std::move(listed), titles = historyTitles_,
            bundleIdentifier](const QString& url) {
        const auto known = listed.constFind(url);
        if (known != listed.cend())
            return *known;
        return titles ? titles(bundleIdentifier, url) : QString();
    };
}

void SessionBrowserPages::typeKeys(std::shared_ptr<Activation> activation) {
    ++activation->typings;
    const std::optional<BrowserWindowSystem::Window> before =
        windows_->frontWindowOf(activation->bundleIdentifier);
    activation->shownAtTyping = before ? shownTab(before->title, *activation) : std::nullopt;
    typeKey(std::move(activation), 0);
}

void SessionBrowserPages::typeKey(std::shared_ptr<Activation> activation, qsizetype index) {
    if (!isCurrent(*activation))
        return;
    if (index > 0) {
        if (activation->sinceChoice.elapsed() >= kActivationBoundMs) {
            output().printLine(QStringLiteral("activateTab() the time for tab %1 ran out; %2 of "
                                              "the %3 keys were typed")
                                   .arg(activation->target + 1)
                                   .arg(index)
                                   .arg(activation->keys.size()));
            finish(*activation, TabActivationOutcome::NotForward);
            return;
        }
        // A key of the user's own goes to whatever tab is in front: the
        // keys stop, so the two never mix.
        watchUserKeys(*activation);
        if (activation->userTyped) {
            output().printLine(QStringLiteral("activateTab() the user typed; %1 of the %2 keys "
                                              "for tab %3 were typed")
                                   .arg(index)
                                   .arg(activation->keys.size())
                                   .arg(activation->target + 1));
            finish(*activation, TabActivationOutcome::UserTyped);
            return;
        }
    }
    const std::optional<BrowserWindowSystem::Window> before =
        windows_->frontWindowOf(activation->bundleIdentifier);
    const QString titleBefore = before ? before->title : QString();
    // One key at a time: the browser switches tabs between them, and a focus
    // move or a newer activation stops the rest.
    typeInto(activation, index, index + 1, [this, activation, index, titleBefore] {
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        afterKey(activation, index, titleBefore, std::move(waited));
    });
}

bool SessionBrowserPages::mayShowOnTheWay(const Activation& activation, qsizetype index,
                                          qsizetype shown) {
    if (activation.shownAtTyping && *activation.shownAtTyping == shown)
        return true;
    const qsizetype upTo = std::min<qsizetype>(index + 1, activation.stops.size());
    return std::find(activation.stops.cbegin(), activation.stops.cbegin() + upTo, shown) !=
           activation.stops.cbegin() + upTo;
}

bool SessionBrowserPages::isTitled(const Activation& activation, qsizetype index) {
    return std::any_of(activation.titledTabs.cbegin(), activation.titledTabs.cend(),
                       [index](const TitledTab& tab) { return tab.index == index; });
}

void SessionBrowserPages::afterKey(std::shared_ptr<Activation> activation, qsizetype index,
                                   const QString& titleBefore,
                                   std::shared_ptr<QElapsedTimer> waited) {
    if (!isCurrent(*activation))
        return;
    watchUserKeys(*activation);
    const bool last = index + 1 >= activation->keys.size();
    const std::optional<BrowserWindowSystem::Window> window =
        windows_->frontWindowOf(activation->bundleIdentifier);
    const QString title = window ? window->title : QString();
    const qsizetype expected = activation->stops.at(index);
    const std::optional<qsizetype> shown = shownTab(title, *activation);
    // The next key goes once this one shows: the browser drops a key typed
    // before it has switched, and what each key brings tells whether the
    // log's positions still hold.
    bool goOn = shown && *shown == expected;
    if (!goOn && shown && !activation->puttingBack &&
        !mayShowOnTheWay(*activation, index, *shown)) {
        // A tab the keys cannot pass came forward: the tabs changed since
        // the log they were planned on (a tab closed, opened or moved in the
        // background), and the next keys would bring another tab.
        whenLogIsStale(activation);
        return;
    }
    if (!goOn) {
        if (isTitled(*activation, expected)) {
            goOn = waited->elapsed() >= kSwitchWaitMs; // the key may have been lost
            if (goOn && index == 0) {
                // The digit key did not take: Page keys typed now would start
                // from another tab. The keys end here, to be typed again.
                keysTyped(activation);
                return;
            }
        } else if (index == 0 && !last)
            goOn = title != titleBefore || waited->elapsed() >= kSwitchWaitMs;
        else
            goOn = true; // nothing will tell: the keys follow at their pace
    }
    const std::weak_ptr<bool> alive = alive_;
    if (goOn) {
        if (last) {
            keysTyped(activation);
            return;
        }
        const bool told = shown && *shown == expected;
        runOnMainAfter((told || index == 0 ? 0 : kPageKeyIntervalMs) / 1000.0,
                       [this, alive, activation, index] {
                           if (alive.lock())
                               typeKey(activation, index + 1);
                       });
        return;
    }
    runOnMainAfter(kSwitchIntervalMs / 1000.0,
                   [this, alive, activation, index, titleBefore, waited = std::move(waited)] {
                       if (alive.lock())
                           afterKey(activation, index, titleBefore, waited);
                   });
}

void SessionBrowserPages::whenLogIsStale(std::shared_ptr<Activation> activation) {
    const std::uint64_t choice = choices_;
    if (replannedChoice_ == choice || !chosenTab_) {
        output().printLine(QStringLiteral("activateTab() another tab than the keys for tab %1 "
                                          "pass came forward: the session log is behind the "
                                          "browser; nothing more was typed")
                               .arg(activation->asked + 1));
        finish(*activation, TabActivationOutcome::BrowserBehind);
        return;
    }
    // Once the log holds what the window shows, the keys are planned anew
    // from it, once.
    replannedChoice_ = choice;
    ++activations_; // this activation types nothing more
    activating_ = true;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    whenLogCaughtUp(*chosenTab_, activation->bundleIdentifier, std::move(waited), choice,
                    plannedOn_);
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
                        .arg(activation->target + 1));
                // The first key switched tabs: the browser goes back to the tab
                // from before once its window has the focus again.
                const bool switched = from + typed > 0 && activation->tabBefore &&
                                      *activation->tabBefore != activation->firstKeyTab;
                if (switched && !activation->puttingBack) {
                    putBackWhenFocused(activation);
                    return;
                }
                finish(*activation, TabActivationOutcome::FocusLeft);
                return;
            }
            then();
        });
}

void SessionBrowserPages::putBackWhenFocused(std::shared_ptr<Activation> activation) {
    if (!activation->puttingBack) {
        const TabKeys plan = TabKeys::plan(*activation->tabBefore, activation->tabs, kMostPageKeys);
        std::optional<QList<std::uint32_t>> keys =
            plan.verdict == TabKeys::Verdict::Keys ? keyCodes(plan.keysyms) : std::nullopt;
        if (!keys) {
            finish(*activation, TabActivationOutcome::FocusLeft);
            return;
        }
        activation->puttingBack = true;
        activation->target = *activation->tabBefore;
        activation->keys = std::move(*keys);
        activation->firstKeyTab = plan.firstKeyTab;
        activation->stops = plan.stops;
        activation->typings = kRepairs + 1; // putting back is never repeated
    }
    if (!isCurrent(*activation))
        return;
    watchUserKeys(*activation);
    if (activation->userTyped || activation->sinceChoice.elapsed() >= kActivationBoundMs) {
        // The user went on with something else, or the time is up: the
        // browser stays where the keys left it.
        finish(*activation, TabActivationOutcome::FocusLeft);
        return;
    }
    const std::optional<BrowserWindowSystem::Window> shown =
        windows_->frontWindowOf(activation->bundleIdentifier);
    const QString titleBefore = shown ? shown->title : QString();
    const std::weak_ptr<bool> alive = alive_;
    // The first key goes only once the window holds the focus again; until
    // then nothing is typed.
    keyEvents_->typeKeysInto(
        activation->desktopWindow, activation->keys.mid(0, 1), EventFlags::Command,
        [this, alive, activation, titleBefore](qsizetype typed) {
            if (!alive.lock() || !isCurrent(*activation))
                return;
            if (typed == 1) {
                auto waited = std::make_shared<QElapsedTimer>();
                waited->start();
                afterKey(activation, 0, titleBefore, std::move(waited));
                return;
            }
            runOnMainAfter(kConfirmIntervalMs / 1000.0, [this, alive, activation] {
                if (alive.lock())
                    putBackWhenFocused(activation);
            });
        });
}

void SessionBrowserPages::keysTyped(std::shared_ptr<Activation> activation) {
    activation->sinceKeys.start();
    activation->lastKeyAtMs = nowMs();
    // Only a selection the log records after this counts: one written
    // between the keys was made on the way.
    const std::optional<LoggedWindow> logged = loggedWindow(*activation);
    activation->selectionsAfterKeys = logged ? logged->window.selectionsLogged : 0;
    confirm(activation);
}

std::optional<qsizetype> SessionBrowserPages::shownTab(const QString& windowTitle,
                                                       const Activation& activation) {
    for (const TitledTab& tab : activation.titledTabs) {
        if (windowShowsTitle(windowTitle, tab.title))
            return tab.index;
    }
    return std::nullopt;
}

SessionBrowserPages::Outcome SessionBrowserPages::outcome(const Activation& activation) {
    // Another tab in front soon after the keys may be the one from before
    // them or one the keys pass on the way: the browser has not finished
    // switching. Past that time the keys were lost, or brought another tab.
    const Outcome another =
        activation.sinceKeys.elapsed() < kKeysLostAfterMs ? Outcome::Unknown : Outcome::Elsewhere;
    // The window title first: it changes as soon as the tab comes forward.
    // A title tells only when one tab of the window alone has it.
    if (const std::optional<BrowserWindowSystem::Window> window =
            windows_->frontWindowOf(activation.bundleIdentifier)) {
        if (const std::optional<qsizetype> shown = shownTab(window->title, activation)) {
            if (*shown == activation.target)
                return Outcome::Forward;
            // A tab no key passes: the log the keys were planned on is behind.
            if (!activation.puttingBack &&
                !mayShowOnTheWay(activation, activation.stops.size() - 1, *shown))
                return Outcome::Stale;
            return another;
        }
    }
    // Else the session log, once it records a selection after the keys, in a
    // write made when the browser had surely taken them all: the browser
    // writes its log seconds late, and a write that came while it was still
    // switching holds a tab the keys passed on the way.
    const std::optional<LoggedWindow> logged = loggedWindow(activation);
    if (!logged || logged->window.selectionsLogged == activation.selectionsAfterKeys ||
        logged->writtenAtMs < activation.lastKeyAtMs + kKeysTakenAfterMs)
        return Outcome::Unknown;
    return logged->window.selectedTab == activation.target ? Outcome::Forward : Outcome::Elsewhere;
}

void SessionBrowserPages::watchUserKeys(Activation& activation) {
    if (activation.userTyped || !activation.keysHeldAtChoice)
        return;
    const std::optional<QList<std::uint32_t>> held = keyEvents_->keysHeldDown();
    if (!held)
        return;
    // Keys held since the choice (the Return that chose, a modifier) are not
    // typing; the synthesised keys are never seen held.
    activation.userTyped = std::any_of(held->cbegin(), held->cend(), [&](std::uint32_t key) {
        return !activation.keysHeldAtChoice->contains(key);
    });
}

bool SessionBrowserPages::mayTypeAgain(const Activation& activation) const {
    if (activation.userTyped || activation.typings > kRepairs)
        return false;
    const qint64 typingMs = kSwitchWaitMs + qint64(activation.keys.size() - 1) * kPageKeyIntervalMs;
    return activation.sinceChoice.elapsed() + typingMs < kActivationBoundMs;
}

std::optional<SessionBrowserPages::LoggedWindow>
SessionBrowserPages::loggedWindow(const Activation& activation) {
    const std::optional<QString> profile = profiles_->profileDirectory(activation.bundleIdentifier);
    if (!profile)
        return std::nullopt;
    // The last read, made off the main thread; a newer write is read there
    // and looked at next time.
    const std::shared_ptr<SharedSessionLog> log = logOf(activation.bundleIdentifier);
    const std::optional<SharedSessionLog::Snapshot> latest = log->latest();
    if (!latest || latest->stamp != logStamp(activation.bundleIdentifier))
        log->readInBackground(*profile);
    if (!latest || !latest->session)
        return std::nullopt;
    if (const SessionWindow* window = latest->session->window(activation.sessionWindow))
        return LoggedWindow{*window, latest->stamp.modifiedMs};
    return std::nullopt;
}

bool SessionBrowserPages::isCurrent(const Activation& activation) const {
    return activation.generation == activations_;
}

void SessionBrowserPages::finish(const Activation& activation, TabActivationOutcome outcome) {
    if (isCurrent(activation))
        endChoice(outcome);
}

void SessionBrowserPages::confirm(std::shared_ptr<Activation> activation) {
    if (!isCurrent(*activation))
        return;
    watchUserKeys(*activation);
    const bool inTime = activation->sinceChoice.elapsed() < kActivationBoundMs;
    switch (outcome(*activation)) {
    case Outcome::Forward:
        // Seen in front: nothing is typed any more, whatever shows later.
        if (activation->puttingBack)
            output().printLine(
                QStringLiteral("activateTab() the browser was put back on tab %1, where it was")
                    .arg(activation->target + 1));
        // Put back, the browser shows the tab from before: the asked one did
        // not come, as the focus left.
        finish(*activation, activation->puttingBack ? TabActivationOutcome::FocusLeft
                                                    : TabActivationOutcome::Done);
        return;
    case Outcome::Elsewhere:
        if (!activation->puttingBack && mayTypeAgain(*activation)) {
            typeKeys(activation); // only into the window, only while it has the focus
            return;
        }
        if (!activation->puttingBack)
            output().printLine(
                activation->userTyped
                    ? QStringLiteral("activateTab() tab %1 did not come forward; the keys were not "
                                     "typed again after the user typed")
                          .arg(activation->target + 1)
                    : QStringLiteral("activateTab() tab %1 did not come forward")
                          .arg(activation->target + 1));
        finish(*activation, activation->puttingBack ? TabActivationOutcome::FocusLeft
                            : activation->userTyped ? TabActivationOutcome::UserTyped
                                                    : TabActivationOutcome::NotForward);
        return;
    case Outcome::Stale:
        whenLogIsStale(activation);
        return;
    case Outcome::Unknown:
        break;
    }
    if (!inTime) {
        // Nothing told where the browser is; the keys were typed.
        finish(*activation, activation->puttingBack ? TabActivationOutcome::FocusLeft
                                                    : TabActivationOutcome::Done);
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    runOnMainAfter(kConfirmIntervalMs / 1000.0, [this, alive, activation] {
        if (alive.lock())
            confirm(activation);
    });
}

} // namespace corvane::platform::linux_impl

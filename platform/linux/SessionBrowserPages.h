#pragma once

#include "../BrowserPages.h"
#include "BrowserWindowSystem.h"
#include "ChromiumSessionFile.h"
#include "SessionFrontWindow.h"
#include "TabKeys.h"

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
/// and selecting the tab with the keyboard (`TabKeys`): Ctrl+1 ... Ctrl+9,
/// then Ctrl+Page Down or Up for each tab the keys can reach between. A tab
/// inside a collapsed tab group cannot be reached by keys: nothing is typed
/// and a printed line says so; nor is a tab more than `kMostPageKeys` Page
/// keys away (a log may claim any number of tabs).
///
/// The keys are typed once the raised window holds the input focus, each only
/// while the window still holds it (`KeyEvents::typeKeysInto`): no key ever
/// reaches another window. Each key follows once the window shows the tab
/// the key before brought (the browser drops a key typed before it has
/// switched), up to `kSwitchWaitMs`; where titles cannot tell, the first
/// key's switch shows as any change of the window title and the Page keys
/// follow one every `kPageKeyIntervalMs`. A tab in front that none of the
/// keys passes means the tabs changed since the log was written (a tab
/// closed, opened or moved in the background): nothing more is typed on
/// that plan; once the log holds what the window shows, the keys are planned
/// anew, once, or a printed line says why nothing more was typed. A key the
/// user presses while the keys are typed (`KeyEvents::keysHeldDown`) stops
/// the keys left, with a printed line.
///
/// After the last key the activation looks whether the asked tab came
/// forward: the window title shows it, or when titles cannot tell, a
/// selection the session log records after the keys, in a write made once
/// the browser had taken them (it writes its log seconds late, and a write
/// that came between the keys holds a selection made on the way). Once the
/// asked tab is seen in front the activation ends. The keys are typed again
/// only on such fresh evidence that another tab is in front, and never after
/// the user pressed a key of their own.
///
/// When the user moves the focus elsewhere the typing stops with one printed
/// line, and the window is not raised again; when it happens while the
/// activation still waits for the log, the window is not raised at all.
/// When that happens after the
/// first key, which switched tabs, and the window title told which tab was in
/// front before, the browser is put back on that tab once its window holds
/// the focus again within the activation's time, unless the user typed.
/// Every activation ends within `kActivationBoundMs` of the choice; a newer
/// one ends it earlier.
///
/// Browsers not in the served set, and browsers without a window on this
/// desktop (not running: their log is what they left when they quit), give no
/// page and no tabs. Safe to call from any thread; activation runs on the
/// main thread.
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
    /// The page cannot be told while the browser has a window here and its
    /// log cannot be read, or cannot tell the front window or its page.
    FrontPage frontPage(const QString& bundleIdentifier) override;
    /// Tells each write of the browser's session log (`SessionLogWatch`);
    /// none for a browser not served or without a profile folder.
    std::unique_ptr<PagesWatch> watchPages(const QString& bundleIdentifier,
                                           std::function<void()> changed) override;
    FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) override;
    /// Re-reads the log and finds the tab by its ids in the window it was
    /// listed in; does nothing, with one printed line, when the browser has
    /// no window any more, the tab or its window is gone, or another window
    /// (or one that cannot be told) is in front now. A tab without ids is
    /// refused likewise: its position alone may name another tab by now.
    /// Which window is in front is worked out off the main thread. While the
    /// activation waits for the log, the keyboard focus going from the window
    /// the palette was over to another window ends it: nothing is raised or
    /// typed, and a line says so. `done` is told how it ended.
    void activateTab(const TabIdentity& tab, const QString& bundleIdentifier,
                     TabActivationDone done = {}) override;

    /// How long an activation may last from the choice: past it, nothing more
    /// is typed and the activation ends, whatever it could confirm.
    static constexpr qint64 kActivationBoundMs = 4000;
    /// How often an activation looks whether the asked tab came forward.
    static constexpr int kConfirmIntervalMs = 25;
    /// How long the Page keys wait for the switch of the digit key to show,
    /// and how often they look.
    static constexpr qint64 kSwitchWaitMs = 300;
    static constexpr int kSwitchIntervalMs = 5;
    /// The most Page keys typed for a tab, and the time between two of them:
    /// together well within the activation's time.
    static constexpr qsizetype kMostPageKeys = 100;
    static constexpr int kPageKeyIntervalMs = 15;
    /// A window title that still shows another tab than the asked one this
    /// long after the keys: the keys were lost, or brought that tab.
    static constexpr qint64 kKeysLostAfterMs = 1000;
    /// How long after the last key the browser surely has taken every key: a
    /// log written later holds the selection they ended on.
    static constexpr qint64 kKeysTakenAfterMs = 250;
    /// How often the keys are typed again after the first time, at most.
    static constexpr int kRepairs = 2;
    /// How long a chosen tab waits for the browser's next log write when its
    /// window shows another page than the log (the browser writes its log a
    /// few seconds late), and how often it looks.
    static constexpr qint64 kLogCatchUpMs = 3500;
    static constexpr int kLogCatchUpIntervalMs = 25;
    /// How often, and how many times, the keys wait for the focus to arrive
    /// in a window when none is active (it moves between two windows).
    static constexpr int kFocusSettleIntervalMs = 10;
    static constexpr int kFocusSettleTries = 30;

    /// Whether the latest activation is still under way (typing or
    /// confirming); for tests, which wait for it to end.
    bool isActivating() const { return activating_; }
    /// How often a session log was read on the main thread (for tests).
    int logReadsOnTheMainThread();

private:
    /// A tab whose own title no other tab of the window has: the window title
    /// showing it tells which tab is in front.
    struct TitledTab {
        qsizetype index = 0; ///< 0-based position
        QString title;
    };
    /// One tab activation in progress.
    struct Activation {
        QString bundleIdentifier;
        qsizetype asked = 0;             ///< the tab asked for (0-based)
        std::uint32_t desktopWindow = 0; ///< the browser window raised
        std::int32_t sessionWindow = 0;  ///< its window in the session log
        QList<SessionTab> tabs;          ///< the window's tabs at the choice
        /// The tab the keys now bring forward (0-based): the asked one, or
        /// when putting the browser back, the one from before.
        qsizetype target = 0;
        QList<std::uint32_t> keys; ///< typed with Ctrl held
        qsizetype firstKeyTab = 0; ///< the tab (0-based) the first key picks
        QList<qsizetype> stops;    ///< the tab in front after each key
        /// The tab the window showed when the keys were typed, when told.
        std::optional<qsizetype> shownAtTyping;
        QList<TitledTab> titledTabs;           ///< the tabs a window title can tell
        std::optional<qsizetype> tabBefore;    ///< in front before the keys, when told
        std::uint64_t selectionsAfterKeys = 0; ///< the log's selections at the last key
        qint64 lastKeyAtMs = 0;                ///< wall-clock time of the last key
        int typings = 0;                       ///< how often the keys were typed
        bool puttingBack = false;              ///< the keys return to `tabBefore`
        /// The keys held down at the choice; none when that cannot be told.
        std::optional<QList<std::uint32_t>> keysHeldAtChoice;
        bool userTyped = false; ///< a key of the user's own was seen held
        QElapsedTimer sinceChoice;
        QElapsedTimer sinceKeys;
        std::uint64_t generation = 0; ///< only the latest activation goes on
    };
    /// Whether the target tab is in front, another tab the keys pass (or the
    /// one from before), a tab no key passes (the log is behind), or none
    /// can tell yet.
    enum class Outcome { Forward, Elsewhere, Stale, Unknown };
    /// The activation's window as the log holds it, and when the log was
    /// last written (wall clock, ms).
    struct LoggedWindow {
        SessionWindow window;
        qint64 writtenAtMs = 0;
    };

    /// Brings tab `target` (0-based) of the session window `window`, shown by
    /// the desktop window `desktopWindow`, forward with keys.
    /// While no window is active (the focus on its way), it waits up to
    /// `kFocusSettleTries` times (`focusWaits` so far) for one to be.
    void activate(const QString& bundleIdentifier, std::uint32_t desktopWindow,
                  const SessionWindow& window, qsizetype target, int focusWaits = 0);
    /// The tabs of `tabs` that a window title can tell: those with a title
    /// of their own (`history` for the untitled) no other tab has. Any thread.
    static QList<TitledTab> titledTabsOf(const QList<SessionTab>& tabs,
                                         const HistoryTitleLookup& history);
    /// What the keys of an activation wait for: the raised window's focus
    /// and the tabs a window title tells.
    struct Ready {
        std::optional<bool> focused; ///< the raise's answer, once given
        bool titled = false;
    };
    /// Types the activation's keys once both are in and the window holds the
    /// focus.
    void typeWhenReady(std::shared_ptr<Activation> activation, const Ready& ready);
    /// The key codes for `keysyms`; none when the keyboard cannot type one.
    std::optional<QList<std::uint32_t>> keyCodes(const QList<std::uint32_t>& keysyms) const;
    /// Types the activation's keys into its window and goes on to confirm.
    void typeKeys(std::shared_ptr<Activation> activation);
    /// Types key `index`, unless the time is up or the user typed.
    void typeKey(std::shared_ptr<Activation> activation, qsizetype index);
    /// After key `index`: the next key once the window shows the tab that
    /// key brings (or, where titles cannot tell, at the keys' pace); the log
    /// caught again when a tab no key passes shows.
    void afterKey(std::shared_ptr<Activation> activation, qsizetype index,
                  const QString& titleBefore, std::shared_ptr<QElapsedTimer> waited);
    /// Whether tab `shown` may be in front after key `index` of a log that
    /// still holds: the tab shown before the keys, or one the keys pass up to
    /// that key.
    static bool mayShowOnTheWay(const Activation& activation, qsizetype index, qsizetype shown);
    /// Whether the window title tells when tab `index` is in front.
    static bool isTitled(const Activation& activation, qsizetype index);
    /// A tab the keys cannot bring came forward: types nothing more, waits
    /// for the log to hold what the window shows and plans the keys anew
    /// (once per choice), or prints why nothing more is typed.
    void whenLogIsStale(std::shared_ptr<Activation> activation);
    /// Types keys `from` .. `to` (exclusive) into the activation's window, then
    /// calls `then`; when the focus left the window it prints so and ends, or
    /// waits to put the browser back.
    void typeInto(std::shared_ptr<Activation> activation, qsizetype from, qsizetype to,
                  std::function<void()> then);
    void keysTyped(std::shared_ptr<Activation> activation);
    /// The tab the window title shows, known by its own title; none when it
    /// cannot tell.
    static std::optional<qsizetype> shownTab(const QString& windowTitle,
                                             const Activation& activation);
    void confirm(std::shared_ptr<Activation> activation);
    Outcome outcome(const Activation& activation);
    /// Notes a key of the user's own held down since the choice.
    void watchUserKeys(Activation& activation);
    /// Whether the keys may be typed again now: not after the user typed, and
    /// only when they can all be typed within the activation's time.
    bool mayTypeAgain(const Activation& activation) const;
    /// After the focus left on the way: waits for the window to hold it again
    /// and types the keys back to the tab from before.
    void putBackWhenFocused(std::shared_ptr<Activation> activation);
    /// Ends the activation, when it is the latest, with `outcome`.
    void finish(const Activation& activation, TabActivationOutcome outcome);
    /// Ends the latest choice: no activation under way, and its `done` told.
    void endChoice(TabActivationOutcome outcome);
    /// Tells the latest choice's `done`, once.
    void report(TabActivationOutcome outcome);
    /// Whether the keyboard focus, once seen on the window the palette was
    /// over since the choice, is in another window now, `active` (this
    /// program's own windows aside).
    bool focusWentElsewhere(const std::optional<BrowserWindowSystem::ActiveWindow>& active);
    /// `focusWentElsewhere`, then a printed line for tab `position` and the
    /// choice ended.
    bool userWentElsewhere(qint64 position,
                           const std::optional<BrowserWindowSystem::ActiveWindow>& active);
    /// The activation's window as the session log records it now; none when
    /// the log cannot be read or no longer holds the window.
    std::optional<LoggedWindow> loggedWindow(const Activation& activation);
    HistoryTitleLookup historyLookup(const QString& bundleIdentifier) const;
    /// `historyLookup` that first takes the titles the last listing of the
    /// browser's tabs looked up: at Return, on the main thread, a window of
    /// thousands of untitled tabs needs no lookup each.
    HistoryTitleLookup listedHistoryLookup(const QString& bundleIdentifier);
    bool isCurrent(const Activation& activation) const;

    struct Front {
        ChromiumSession session;
        SessionFrontWindow choice;
        BrowserWindowSystem::Window desktopWindow;
    };
    /// Why `front` found no front window.
    enum class FrontGap {
        None,           ///< found
        NotServed,      ///< no session-file browser, or no profile folder
        NoWindow,       ///< no desktop window: not running here (or quit)
        NoLog,          ///< no readable session log
        WindowNotKnown, ///< no logged window is surely the one in front
    };
    struct FrontLookup {
        std::optional<Front> found;
        FrontGap gap = FrontGap::None;
    };
    /// What choosing the front window takes, gathered on the calling thread:
    /// the choice itself (`chooseFront`) may run on any thread.
    struct FrontQuestion {
        ChromiumSession session;
        BrowserWindowSystem::Window desktopWindow;
        QList<BrowserWindowSystem::Window> browserWindows;
        HistoryTitleLookup history;
        std::optional<WindowTie> tie;
    };
    struct FrontAsked {
        std::optional<FrontQuestion> question;
        FrontGap gap = FrontGap::None; ///< why there is no question
    };
    /// The asked tab found in the front window as the log holds it now.
    struct ResolvedTab {
        Front front;
        qsizetype index = 0; ///< 0-based, in the front window
    };

    /// How a lookup gets the session log: read now on the calling thread, or
    /// as the latest read left it (the main thread, which never reads).
    enum class LogRead { Now, Latest };
    /// The session, its front window and the browser's desktop window, or
    /// why there are none.
    FrontLookup lookUpFront(const QString& bundleIdentifier, LogRead logRead = LogRead::Now);
    /// `lookUpFront` in three steps: what the choice takes, the choice (a
    /// pass over every logged window; any thread), and the answer, which
    /// keeps the tie the choice makes.
    FrontAsked askFront(const QString& bundleIdentifier, LogRead logRead);
    static std::optional<SessionFrontWindow> chooseFront(const FrontQuestion& question);
    FrontLookup answerFront(const QString& bundleIdentifier, FrontQuestion question,
                            const std::optional<SessionFrontWindow>& choice);
    /// The browser's shared session log.
    std::shared_ptr<SharedSessionLog> logOf(const QString& bundleIdentifier);
    /// The latest read of the log when it is of the log's latest write; else
    /// none, and a worker reads that write.
    std::optional<SharedSessionLog::Snapshot> readSnapshot(const QString& bundleIdentifier);
    /// The tie last seen for the browser's desktop window `desktopWindow`.
    std::optional<WindowTie> rememberedTie(const QString& bundleIdentifier,
                                           std::uint32_t desktopWindow);
    /// Keeps `tie` for the next lookups, and drops the ties of the browser's
    /// windows that are gone.
    void rememberTie(const QString& bundleIdentifier, const WindowTie& tie,
                     const QList<BrowserWindowSystem::Window>& browserWindows);
    /// The asked tab where `lookup` has it now, or none after printing why it
    /// will not be brought forward (and setting `refused`).
    std::optional<ResolvedTab> resolveTab(const TabIdentity& tab, FrontLookup lookup,
                                          TabActivationOutcome& refused);
    /// What tells a write of the session log: its path, size and time.
    using LogStamp = SessionLogStamp;
    LogStamp logStamp(const QString& bundleIdentifier) const;
    /// Whether the window may be ahead of its log: its title changed since
    /// its tabs were listed while the log holds no tab selection since, or it
    /// shows another page than the tab the log has selected (a tab switched,
    /// closed or navigated seconds ago) unless the last activation asked for
    /// the tab it shows. Positions from such a log may name another tab.
    bool mayBeAheadOfTheLog(const ResolvedTab& resolved);
    /// Activates the tab once the log holds what the window shows, looking
    /// again at each log write while the window may be ahead of its log; a
    /// newer choice, or the user going to another window, ends the wait.
    void whenLogCaughtUp(const TabIdentity& tab, const QString& bundleIdentifier,
                         std::shared_ptr<QElapsedTimer> waited, std::uint64_t choice,
                         std::optional<LogStamp> writtenBefore);
    /// After the front window was looked up in the log write `stamp`: the
    /// keys, a refusal, or a wait for a later write.
    void whenResolved(const TabIdentity& tab, const QString& bundleIdentifier,
                      std::shared_ptr<QElapsedTimer> waited, std::uint64_t choice,
                      const LogStamp& stamp, FrontLookup lookup);
    /// Looks at the log again shortly, or ends the choice once the wait for it
    /// is over.
    void waitForTheLog(const TabIdentity& tab, const QString& bundleIdentifier,
                       std::shared_ptr<QElapsedTimer> waited, std::uint64_t choice,
                       std::optional<LogStamp> writtenBefore);
    /// Raises the window and types the keys for the resolved tab.
    void startActivation(const ResolvedTab& resolved, const QString& bundleIdentifier);

    std::shared_ptr<const BrowserProfileLayout> profiles_;
    QSet<QString> served_;
    std::shared_ptr<BrowserWindowSystem> windows_;
    std::shared_ptr<KeyEvents> keyEvents_;
    HistoryTitles historyTitles_;

    /// A window as its tabs were last listed.
    struct Listing {
        QString desktopTitle;
        std::uint64_t selectionsLogged = 0;
    };
    std::mutex lock_; ///< guards `files_`, `listings_`, `listedHistoryTitles_` and `ties_`
    QHash<QString, std::shared_ptr<SharedSessionLog>> files_;
    /// By browser: the history titles its last tab listing looked up, by URL.
    QHash<QString, QHash<QString, QString>> listedHistoryTitles_;
    /// By the window's id in the log.
    QHash<std::int32_t, Listing> listings_;
    /// By browser, then by desktop window: where each was last seen tied to
    /// its logged window, which keeps it known after a move the log misses.
    QHash<QString, QHash<std::uint32_t, WindowTie>> ties_;
    /// The latest choice, the log write its keys were planned on, and the
    /// choice whose keys were planned anew after a stale log; main thread.
    std::optional<TabIdentity> chosenTab_;
    LogStamp plannedOn_;
    std::uint64_t replannedChoice_ = 0;
    /// The tab the last activation asked for (window and tab id); main thread.
    std::pair<std::int32_t, std::int32_t> lastAsked_{0, 0};
    /// Pending activations hold it weakly: none acts after the service is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t activations_ = 0; ///< activations asked for so far; main thread
    std::uint64_t choices_ = 0;     ///< tabs chosen so far; main thread
    bool activating_ = false;       ///< the latest one is under way; main thread
    TabActivationDone done_;        ///< told how the latest choice ended; main thread
    /// The window the palette was over at the latest choice, and whether the
    /// focus has been seen there since; main thread.
    std::uint32_t focusTarget_ = 0;
    bool focusSeenOnTarget_ = false;
};

} // namespace corvane::platform::linux_impl

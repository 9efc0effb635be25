#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {

/// A page as the browser reports it: its title and its address, unchanged (no
/// cleaning, no fallback for an empty title).
struct PageAnswer {
    QString title;
    QString url;

    bool operator==(const PageAnswer&) const = default;
};

/// One open tab of a browser's front window as the browser reports it.
struct TabAnswer {
    /// The tab's 1-based position in the answer (a script answer's line, or the
    /// tab's place in the window's tab strip).
    qint64 position = 0;
    QString title;
    QString url;
    /// Where the answer comes from a browser's session log: the ids the log
    /// gives the tab's window and the tab, which name the tab wherever it
    /// moves; 0 when the answer has none (a script's answer).
    std::int32_t windowId = 0;
    std::int32_t tabId = 0;

    bool operator==(const TabAnswer&) const = default;
};

/// The tabs of a browser's front window, or why they are not known.
struct FrontWindowTabs {
    enum class Gap {
        None,
        /// The browser has a window in front, but which of its known windows
        /// it is cannot be told for sure (the browser has not recorded it yet,
        /// or it is a private window, which the browser never records).
        WindowNotKnown,
    };
    QList<TabAnswer> tabs;
    Gap gap = Gap::None;

    bool operator==(const FrontWindowTabs&) const = default;
};

/// The page a browser's front window shows, or why it cannot be told.
struct FrontPage {
    enum class Gap {
        None,
        /// The browser has a window in front, but which page it shows cannot
        /// be told (which of its windows is in front, or which of its tabs
        /// with the same title, is not known for sure; or its record of its
        /// pages cannot be read).
        PageNotKnown,
    };
    std::optional<PageAnswer> page;
    Gap gap = Gap::None;

    bool operator==(const FrontPage&) const = default;
};

/// A watch on a browser's record of its pages; it ends when destroyed.
class PagesWatch {
public:
    virtual ~PagesWatch() = default;
};

/// The tab to bring forward, as the list the user chose from named it.
struct TabIdentity {
    qint64 position = 0;       ///< its 1-based position in that list
    std::int32_t windowId = 0; ///< see `TabAnswer`; 0 when the list had none
    std::int32_t tabId = 0;

    bool operator==(const TabIdentity&) const = default;
};

/// How bringing a tab forward ended: done, or why nothing (more) was done.
enum class TabActivationOutcome {
    /// The tab came forward, or its keys were typed and nothing told otherwise.
    Done,
    /// The browser's tabs cannot be read, or it has quit.
    BrowserUnavailable,
    /// Which browser window is in front, or which tab was meant, cannot be
    /// told for sure.
    NotKnown,
    /// Another of the browser's windows is in front now.
    AnotherWindow,
    /// The tab or its window was closed, or the tab moved to another window,
    /// since it was listed.
    TabGone,
    /// The window shows another page than the browser's record of it, which
    /// did not catch up in time: the tab's place is not known for sure.
    BrowserBehind,
    /// No key brings the tab forward (a collapsed tab group, too far from
    /// the tabs a key selects, a key the keyboard cannot type).
    Unreachable,
    /// The keyboard focus went to another window, or the browser's window
    /// did not take it: nothing (more) was typed.
    FocusLeft,
    /// The user typed while the keys were typed: the keys left were not.
    UserTyped,
    /// The keys were typed, but the tab did not come forward.
    NotForward,
};

/// Told, on the main thread, how an activation ended.
using TabActivationDone = std::function<void(TabActivationOutcome)>;

/// What a browser says about its pages: the page it shows, the tabs of its
/// front window, and bringing one of those tabs to the front. Browsers are
/// named by their bundle identifier.
///
/// Two implementations exist: one sends the browser its scripts through the
/// AppleScript host, where scripts run; the other reads a Chromium-like
/// browser's session file on Linux. Answers are raw: the caller applies its
/// own rules (tracking-parameter removal, empty-title fallback).
///
/// `currentPage` and `frontWindowTabs` may be called from any thread;
/// `activateTab` runs on the main thread.
class BrowserPages {
public:
    virtual ~BrowserPages() = default;

    /// The page the browser's front window shows; none when the browser gives
    /// no page (not running, no window, no way to ask it, any failure).
    virtual std::optional<PageAnswer> currentPage(const QString& bundleIdentifier) = 0;

    /// `currentPage`, with the gap when the browser is in front but its page
    /// cannot be told. Where nothing tells more, the gap is none. Any thread.
    virtual FrontPage frontPage(const QString& bundleIdentifier) {
        return {currentPage(bundleIdentifier)};
    }

    /// Calls `changed` on the main thread each time the browser writes down
    /// its pages anew (its tabs may be told now where they could not be),
    /// until the watch is destroyed; none where nothing tells of such writes
    /// (a script's answers). `changed` never runs after the watch is gone.
    /// Main thread.
    virtual std::unique_ptr<PagesWatch> watchPages(const QString& /*bundleIdentifier*/,
                                                   std::function<void()> /*changed*/) {
        return nullptr;
    }

    /// The tabs of the browser's front window in tab order; no tabs on any
    /// failure, with the gap when the front window cannot be told. Any thread.
    virtual FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) = 0;

    /// Brings `tab` of the front window to the front. Where the tab carries
    /// its ids, it is found by them wherever it is now, and nothing happens
    /// (one line says why) when it is gone or its window is no longer in
    /// front; otherwise the tab at its position is brought forward. `done`,
    /// when given, is told once how the activation ended (at most once; not
    /// when a newer activation ends it first, nor after the service is gone).
    virtual void activateTab(const TabIdentity& tab, const QString& bundleIdentifier,
                             TabActivationDone done = {}) = 0;
};

} // namespace corvane::platform

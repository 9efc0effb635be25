#pragma once

#include <QList>
#include <QString>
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

    bool operator==(const TabAnswer&) const = default;
};

/// What a browser says about its pages: the page it shows, the tabs of its
/// front window, and bringing one of those tabs to the front. Browsers are
/// named by their bundle identifier.
///
/// Two implementations exist: one sends the browser its scripts through the
/// AppleScript host, where scripts run; the other reads a Chromium-like
/// browser's session file on Linux. Answers are raw: the caller applies its
/// own rules (tracking-parameter removal, empty-title fallback).
///
/// `currentPage` may be called from any thread; the other two run on the main
/// thread.
class BrowserPages {
public:
    virtual ~BrowserPages() = default;

    /// The page the browser's front window shows; none when the browser gives
    /// no page (not running, no window, no way to ask it, any failure).
    virtual std::optional<PageAnswer> currentPage(const QString& bundleIdentifier) = 0;

    /// The tabs of the browser's front window in tab order; empty on any failure.
    virtual QList<TabAnswer> frontWindowTabs(const QString& bundleIdentifier) = 0;

    /// Brings the tab at 1-based `position` of the front window to the front.
    /// Failures are ignored.
    virtual void activateTab(qint64 position, const QString& bundleIdentifier) = 0;
};

} // namespace corvane::platform

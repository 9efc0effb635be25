#pragma once

#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/TabCommand.h"

#include <QList>
#include <optional>

namespace corvane {

/// What the command bar reads from and does to a browser's pages: the current
/// page, the open tabs of the front window, and bringing one of them forward.
class BrowserPages {
public:
    virtual ~BrowserPages() = default;

    /// The browser's current page; none when it cannot be learnt. Called on
    /// the user-interactive pool, so it must be safe off the main thread.
    virtual std::optional<BrowserTab> currentTab(Browser browser) = 0;

    /// The open tabs of the browser's front window; empty when they cannot be
    /// learnt. Main thread.
    virtual QList<TabCommand> tabs(Browser browser) = 0;

    /// Brings the tab at 1-based `index` of the front window forward; failures
    /// are dropped. Main thread.
    virtual void activateTab(qint64 index, Browser browser) = 0;
};

/// The pages as the browsers' scripts give them (`currentTab`,
/// `fetchBrowserTabs` and `activateTabScript` through the AppleScript host).
class ScriptBrowserPages final : public BrowserPages {
public:
    std::optional<BrowserTab> currentTab(Browser browser) override;
    QList<TabCommand> tabs(Browser browser) override;
    void activateTab(qint64 index, Browser browser) override;
};

} // namespace corvane

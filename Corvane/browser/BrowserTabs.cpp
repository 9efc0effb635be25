/*
 * Turns browser answers into the program's tab records and runs the current-page lookup for the
 * copy commands. The split functions cut raw script answers at the separator, and the from-answer
 * functions apply the program's rules, so the parse functions and the platform-backed fetchers
 * share one path. For the copy commands, the candidate browsers are gathered on the main thread
 * and asked in order on the user-interactive pool. The first page found goes back to the main
 * thread through done.
 */
#include "BrowserTabs.h"

#include "browser/App.h"
#include "browser/BrowserScripts.h"
#include "model/URLHelpers.h"
#include "platform/Queues.h"
#include "platform/Workspace.h"

#include <QThreadPool>
#include <algorithm>

namespace corvane {
namespace {

// The characters that end a tab-list line: LF, VT, FF, CR, NEL and the Unicode line and paragraph
// separators.
bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

/// The browser of an application's bundle identifier, if it names one.
std::optional<Browser> browserOf(const std::optional<platform::RunningApplication>& application) {
    // An absent application, or one without a bundle identifier, names no browser. Otherwise the
    // identifier is read as a Browser raw value.
    if (!application || !application->bundleIdentifier)
        return std::nullopt;
    return fromRawValue<Browser>(*application->bundleIdentifier);
}

} // namespace

BrowserTab browserTabFromAnswer(const platform::PageAnswer& answer) {
    const QString url = removingTrackingParameters(answer.url);
    QString title = answer.title;
    if (title.isEmpty()) {
        if (url.startsWith(QLatin1String("http://")))
            title = url.mid(7);
        else if (url.startsWith(QLatin1String("https://")))
            title = url.mid(8);
        else
            title = url;
    }
    return BrowserTab{title, url};
}

QList<TabCommand> tabCommandsFromAnswer(const QList<platform::TabAnswer>& answer) {
    QList<TabCommand> tabs;
    tabs.reserve(answer.size());
    for (const platform::TabAnswer& tab : answer)
        tabs.append(TabCommand{tab.position, tab.title, tab.url, tab.windowId, tab.tabId});
    return tabs;
}

std::optional<platform::PageAnswer> splitCurrentTabAnswer(const QString& answer) {
    // A title or address that itself holds the separator splits into three or more parts, and the
    // whole answer is rejected.
    const QStringList parts = answer.split(tabSeparator);
    if (parts.size() != 2)
        return std::nullopt;
    return platform::PageAnswer{parts.at(0), parts.at(1)};
}

QList<platform::TabAnswer> splitTabListAnswer(const QString& answer) {
    QList<platform::TabAnswer> tabs;
    qint64 position = 0;
    qsizetype lineStart = 0;
    // Running i up to size inclusive treats the end of the text as one more break, so a last line
    // without a trailing break is still read. "A--CV--a\nB--CV--b\n" gives tabs at positions 1 and
    // 2, plus an empty third line that is skipped. A CR LF pair ends two lines.
    for (qsizetype i = 0; i <= answer.size(); ++i) {
        if (i < answer.size() && !isLineBreak(answer.at(i)))
            continue;
        const QStringList parts = answer.mid(lineStart, i - lineStart).split(tabSeparator);
        // Counted for every line, parsed or not, so the position stays the tab's 1-based index in
        // the window.
        ++position;
        if (parts.size() == 2)
            tabs.append(platform::TabAnswer{position, parts.at(0), parts.at(1)});
        lineStart = i + 1;
    }
    return tabs;
}

std::optional<BrowserTab> parseCurrentTab(const QString& answer) {
    const std::optional<platform::PageAnswer> page = splitCurrentTabAnswer(answer);
    if (!page)
        return std::nullopt;
    return browserTabFromAnswer(*page);
}

QList<TabCommand> parseTabList(const QString& answer) {
    return tabCommandsFromAnswer(splitTabListAnswer(answer));
}

std::optional<BrowserTab> currentTab(Browser browser, platform::BrowserPages& pages) {
    const std::optional<platform::PageAnswer> page = pages.currentPage(rawValue(browser));
    if (!page)
        return std::nullopt;
    return browserTabFromAnswer(*page);
}

BrowserTabList fetchBrowserTabs(Browser browser, platform::BrowserPages& pages) {
    const platform::FrontWindowTabs answer = pages.frontWindowTabs(rawValue(browser));
    // Tabs are kept whatever the gap is; only WindowNotKnown raises the flag.
    return BrowserTabList{tabCommandsFromAnswer(answer.tabs),
                          answer.gap == platform::FrontWindowTabs::Gap::WindowNotKnown};
}

void activateTab(const TabCommand& tab, Browser browser, platform::BrowserPages& pages,
                 platform::TabActivationDone done) {
    pages.activateTab(platform::TabIdentity{tab.identifier, tab.windowId, tab.tabId},
                      rawValue(browser), std::move(done));
}

namespace {

/// A browser the copy commands may take the page of, with the name the
/// desktop shows for it.
struct NamedBrowser {
    Browser browser;
    QString name;
};

/// `currentPageBrowsers` with their names.
QList<NamedBrowser> namedCurrentPageBrowsers(const platform::Workspace& workspace) {
    QList<NamedBrowser> browsers;
    // The frontmost application comes first, then the running default browser. The same browser
    // found twice is asked only once.
    for (const std::optional<platform::RunningApplication>& application :
         {workspace.frontmostApplication(), App::runningDefaultBrowser()}) {
        const std::optional<Browser> browser = browserOf(application);
        if (!browser || std::any_of(browsers.cbegin(), browsers.cend(),
                                    [&](const NamedBrowser& b) { return b.browser == *browser; }))
            continue;
        // application holds a value here, since browserOf gave a browser.
        const QString name = application->localizedName;
        // When the desktop gives no name, the browser's raw value is used as the name.
        browsers.append({*browser, name.isEmpty() ? rawValue(*browser) : name});
    }
    return browsers;
}

} // namespace

QList<Browser> currentPageBrowsers(const platform::Workspace& workspace) {
    platform::assertMainThread("currentPageBrowsers");
    QList<Browser> browsers;
    for (const NamedBrowser& named : namedCurrentPageBrowsers(workspace))
        browsers.append(named.browser);
    return browsers;
}

void fetchCurrentBrowserTab(const platform::Workspace& workspace,
                            std::shared_ptr<platform::BrowserPages> pages,
                            std::function<void(CurrentBrowserPage)> done) {
    platform::assertMainThread("fetchCurrentBrowserTab");
    // The browsers and their names are read here on the main thread, where workspace is used. Only
    // copies travel to the pool, and the shared pages object lives as long as the task holds it.
    platform::userInteractiveQueue().start([browsers = namedCurrentPageBrowsers(workspace),
                                            pages = std::move(pages),
                                            done = std::move(done)]() mutable {
        CurrentBrowserPage found;
        for (const NamedBrowser& named : browsers) {
            const platform::FrontPage answer = pages->frontPage(rawValue(named.browser));
            if (answer.page) {
                // The first browser with a page wins, and clears any page-not-known name recorded
                // before it.
                found = {browserTabFromAnswer(*answer.page), {}};
                break;
            }
            // Only the first browser whose page cannot be told is named; later ones do not
            // overwrite it.
            if (answer.gap == platform::FrontPage::Gap::PageNotKnown &&
                found.pageNotKnownIn.isEmpty())
                found.pageNotKnownIn = named.name;
        }
        // done runs on the main thread, never on the pool, even when no browser was asked.
        platform::runOnMain([done = std::move(done), found] { done(found); });
    });
}

} // namespace corvane

/*
 * Gives `BrowserPages` its script-backed implementation by forwarding each method to the matching
 * free function of the browser script layer.
 */
#include "run/BrowserPages.h"

#include "browser/BrowserScripts.h"
#include "browser/BrowserTabs.h"

namespace corvane {

// Qualified with the namespace so the call reaches the free function rather than recursing into
// this member of the same name.
std::optional<BrowserTab> ScriptBrowserPages::currentTab(Browser browser) {
    return corvane::currentTab(browser);
}

QList<TabCommand> ScriptBrowserPages::tabs(Browser browser) {
    return fetchBrowserTabs(browser);
}

void ScriptBrowserPages::activateTab(qint64 index, Browser browser) {
    // When no activation script exists for this browser, nothing runs and nothing is reported.
    if (const std::optional<QString> source = activateTabScript(index, browser))
        runBrowserScript(*source);
}

} // namespace corvane

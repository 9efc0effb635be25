#include "BrowserTabs.h"

#include "browser/App.h"
#include "browser/BrowserScripts.h"
#include "model/URLHelpers.h"
#include "platform/AppleScriptHost.h"
#include "platform/OutputSink.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace corvane {
namespace {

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
    if (!application || !application->bundleIdentifier)
        return std::nullopt;
    return fromRawValue<Browser>(*application->bundleIdentifier);
}

} // namespace

std::optional<QString> runBrowserScript(const QString& source) {
    const platform::AppleScriptOutcome outcome = platform::appleScript().run(source);
    if (outcome.text)
        return outcome.text;
    if (outcome.errorMessage)
        platform::output().printLine(QStringLiteral("Error message ") + *outcome.errorMessage);
    else if (outcome.errorInformation)
        platform::output().printLine(*outcome.errorInformation);
    return std::nullopt;
}

std::optional<BrowserTab> parseCurrentTab(const QString& answer) {
    const QStringList parts = answer.split(tabSeparator);
    if (parts.size() != 2)
        return std::nullopt;
    const QString url = removingTrackingParameters(parts.at(1));
    QString title = parts.at(0);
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

QList<TabCommand> parseTabList(const QString& answer) {
    QList<TabCommand> tabs;
    qint64 position = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= answer.size(); ++i) {
        if (i < answer.size() && !isLineBreak(answer.at(i)))
            continue;
        const QStringList parts = answer.mid(lineStart, i - lineStart).split(tabSeparator);
        ++position;
        if (parts.size() == 2)
            tabs.append(TabCommand{position, parts.at(0), parts.at(1)});
        lineStart = i + 1;
    }
    return tabs;
}

std::optional<BrowserTab> currentTab(Browser browser) {
    const std::optional<QString> script = currentTabScript(browser);
    if (!script)
        return std::nullopt;
    const std::optional<QString> answer = runBrowserScript(*script);
    if (!answer)
        return std::nullopt;
    return parseCurrentTab(*answer);
}

QList<TabCommand> fetchBrowserTabs(Browser browser) {
    const std::optional<QString> script = tabListScript(browser);
    if (!script)
        return {};
    const std::optional<QString> answer = runBrowserScript(*script);
    if (!answer)
        return {};
    return parseTabList(*answer);
}

std::optional<BrowserTab> frontmostBrowserTab() {
    const std::optional<Browser> browser = browserOf(platform::workspace().frontmostApplication());
    if (!browser)
        return std::nullopt;
    return currentTab(*browser);
}

std::optional<BrowserTab> currentBrowserTab() {
    if (std::optional<BrowserTab> page = frontmostBrowserTab())
        return page;
    const std::optional<Browser> browser = browserOf(App::runningDefaultBrowser());
    if (!browser)
        return std::nullopt;
    return currentTab(*browser);
}

} // namespace corvane

/*
 * Answers page questions for a browser. It turns the bundle identifier into a catalogue browser,
 * picks that browser's script, runs it through the AppleScript host and splits the text answer.
 * `run` is the one place where a script's failure is printed. Each query returns an empty answer
 * when the identifier is unknown, the browser has no script, or the script gives no text.
 */
#include "ScriptBrowserPages.h"

#include "browser/BrowserScripts.h"
#include "browser/BrowserTabs.h"
#include "model/Browser.h"
#include "platform/AppleScriptHost.h"
#include "platform/OutputSink.h"

namespace corvane {

ScriptBrowserPages::ScriptBrowserPages(std::shared_ptr<platform::AppleScriptHost> host,
                                       std::shared_ptr<platform::OutputSink> output)
    : host_(std::move(host))
    , output_(std::move(output)) {}

std::optional<QString> ScriptBrowserPages::run(const QString& source) {
    const platform::AppleScriptOutcome outcome = host_->run(source);
    // A text answer wins even when the outcome also carries error details; the error message, when
    // present, is printed in preference to the error information.
    if (outcome.text)
        return outcome.text;
    if (outcome.errorMessage)
        output_->printLine(QStringLiteral("Error message ") + *outcome.errorMessage);
    else if (outcome.errorInformation)
        output_->printLine(*outcome.errorInformation);
    return std::nullopt;
}

std::optional<platform::PageAnswer>
ScriptBrowserPages::currentPage(const QString& bundleIdentifier) {
    const std::optional<Browser> browser = fromRawValue<Browser>(bundleIdentifier);
    // An unknown identifier and a known browser without a script both end here as none, and
    // nothing is printed.
    const std::optional<QString> script = browser ? currentTabScript(*browser) : std::nullopt;
    if (!script)
        return std::nullopt;
    const std::optional<QString> answer = run(*script);
    if (!answer)
        return std::nullopt;
    return splitCurrentTabAnswer(*answer);
}

platform::FrontWindowTabs ScriptBrowserPages::frontWindowTabs(const QString& bundleIdentifier) {
    const std::optional<Browser> browser = fromRawValue<Browser>(bundleIdentifier);
    const std::optional<QString> script = browser ? tabListScript(*browser) : std::nullopt;
    if (!script)
        return {};
    // A failed script yields an empty tab list, the same as a browser without the script, so
    // callers cannot tell the two apart.
    const std::optional<QString> answer = run(*script);
    if (!answer)
        return {};
    return {splitTabListAnswer(*answer)};
}

void ScriptBrowserPages::activateTab(const platform::TabIdentity& tab,
                                     const QString& bundleIdentifier,
                                     platform::TabActivationDone done) {
    // The scripts name a tab by its position only.
    const std::optional<Browser> browser = fromRawValue<Browser>(bundleIdentifier);
    if (const std::optional<QString> script =
            browser ? activateTabScript(tab.position, *browser) : std::nullopt)
        host_->run(*script); // answer and errors ignored
    // `done` is told Done whether or not a script ran, even for an unknown identifier.
    if (done)
        done(platform::TabActivationOutcome::Done);
}

} // namespace corvane

/*
 * Turns script commands into command bar rows and runs them. `commandFromScriptCommand` builds the
 * row only when `isOffered` accepts the command for the current page and frontmost application.
 * The dispatcher later calls `runScriptHandler` with the chosen row's source record. That call
 * goes through the shared AppleScript host and falls back to `showScriptsDoNotRunNotification` on
 * a host that runs no scripts.
 */
#include "base/Localization.h"
#include "model/Command+Usage.h"
#include "platform/AppleScriptHost.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "run/AppleScriptCommand+Row.h"

namespace corvane {
namespace {

bool isOffered(const AppleScriptCommand& command, const std::optional<BrowserTab>& page,
               const std::optional<QString>& frontmostBundleIdentifier) {
    // The `availablity` field alone picks the test. The `App` case compares identifiers exactly
    // and case-sensitively, so a required identifier differing only in letter case is not offered.
    switch (command.availablity) {
    case ScriptAvailability::All:
        return true;
    case ScriptAvailability::Browsers:
        return page.has_value();
    case ScriptAvailability::App:
        return frontmostBundleIdentifier &&
               (command.requiredAppIdentifier.isEmpty() ||
                command.requiredAppIdentifier == *frontmostBundleIdentifier);
    }
    // Reached only for an availability value outside the three listed cases; such a command is not
    // offered.
    return false;
}

} // namespace

std::optional<Command>
commandFromScriptCommand(const AppleScriptCommand& command, const std::optional<BrowserTab>& page,
                         const std::optional<QString>& frontmostBundleIdentifier,
                         LastRunDates& lastRun) {
    if (!isOffered(command, page, frontmostBundleIdentifier))
        return std::nullopt;
    Command row;
    row.name = command.name;
    row.keyword = command.keyword;
    row.identifier = command.identifier;
    row.acceptInput = command.acceptInput;
    // Only an empty description becomes "N/A"; a description of spaces is kept as it is.
    row.description = command.description.isEmpty() ? QStringLiteral("N/A") : command.description;
    row.type = CommandType::AppleScript;
    row.representedObject = command;
    // Stamped last, after every field the last-run lookup might read has been filled in.
    lastRun.apply(row);
    return row;
}

void runScriptHandler(const AppleScriptCommand& command, const QString& input,
                      const std::optional<BrowserTab>& page, const blinkpost::Presenter& notices) {
    platform::assertMainThread("runScriptHandler");
    const QString link = page ? page->url : QString();
    const QString title = page ? page->title : QString();
    platform::AppleScriptHost& host = platform::appleScript();
    // The three handler arguments go in this order: input, url, title. Without a page, both url
    // and title are passed as empty strings.
    host.callHandler(command.script, scriptHandlerName.toString(), {input, link, title});
    // The host is asked whether it runs scripts only after the call, so the notice follows the
    // attempt rather than replacing it.
    if (!host.runsScripts())
        showScriptsDoNotRunNotification(command, notices);
}

void showScriptsDoNotRunNotification(const AppleScriptCommand& command,
                                     const blinkpost::Presenter& notices) {
    platform::assertMainThread("showScriptsDoNotRunNotification");
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Script Not Run");
    // `%@` in the translated text takes the command's name.
    notice.message = fillFormat(
        Corvane::tr("“%@” was not run: script commands need AppleScript, which this system "
                    "does not have."),
        {command.name});
    notice.icon = blinkpost::NotificationIcon::error();
    blinkpost::showNotification(notices, notice);
}

} // namespace corvane

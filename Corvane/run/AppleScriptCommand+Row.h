#pragma once

#include "Blinkpost/Blinkpost.h"
#include "model/AppleScriptCommand.h"
#include "model/BrowserTab.h"
#include "model/Command.h"

#include <QString>
#include <optional>

namespace corvane {

class LastRunDates;

/// The command bar row of a script command, or none when the command is not
/// offered here. By its availability:
/// - `All`: always;
/// - `Browsers`: only when the current `page` is known;
/// - `App`: only when the frontmost application's bundle identifier is given
///   and the command's required identifier is empty or equal to it (exact).
/// The row copies name, keyword, identifier and acceptInput; its description is
/// the command's, or "N/A" when that is empty; it is stamped with its last run
/// from `lastRun`.
std::optional<Command>
commandFromScriptCommand(const AppleScriptCommand& command, const std::optional<BrowserTab>& page,
                         const std::optional<QString>& frontmostBundleIdentifier,
                         LastRunDates& lastRun);

/// Calls the script's `CorvaneScript` handler with the input, the page's url
/// and the page's title (empty texts without a page), through the platform's
/// AppleScript host, and waits for it. The answer and any failure are dropped.
/// On a system that runs no scripts the user, who chose the command, is told
/// so by a notice through `notices` (see `showScriptsDoNotRunNotification`).
/// Main thread only.
void runScriptHandler(const AppleScriptCommand& command, const QString& input,
                      const std::optional<BrowserTab>& page,
                      const blinkpost::Presenter& notices = {});

/// The notice that a script command was chosen on a system that runs no
/// scripts: "Script Not Run", naming the command. Main thread only.
void showScriptsDoNotRunNotification(const AppleScriptCommand& command,
                                     const blinkpost::Presenter& notices);

} // namespace corvane

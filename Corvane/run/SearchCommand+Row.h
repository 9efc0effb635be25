#pragma once

#include "model/Browser.h"
#include "model/BrowserTab.h"
#include "model/Command.h"
#include "model/SearchCommand.h"
#include "model/UrlComponents.h"

#include <functional>
#include <optional>

namespace corvane {

class LastRunDates;

class AppShell;

/// Opens a URL in a browser (web addresses) or in the URL's own handler.
using OpenURLInBrowser =
    std::function<void(const UrlComponents& url, const std::optional<Browser>& browser)>;

/// The command bar row of a search command, or none when it cannot be offered:
/// a template that needs the current page gives none without one. The row's
/// description is the template with its page placeholders filled from `page`
/// ("{input}" stays for the run); without page placeholders it is the template
/// unchanged. The row is stamped with its last run from `lastRun`.
std::optional<Command> commandFromSearchCommand(const SearchCommand& command,
                                                const std::optional<BrowserTab>& page,
                                                LastRunDates& lastRun);

/// Runs a search command: fills "{input}" of `templateText` (normally the
/// row's description) with `input`, then
/// 1. offers a filled text that makes a URL to the application's router
///    (`shell`'s `handleAppURL`) and stops when the router handled it;
/// 2. for `Copy`, puts the filled text on the pasteboard (also when it is no URL);
/// 3. for `OpenLink`, opens the URL with `openURLInBrowser` in `browser`; a
///    text that makes no URL does nothing.
/// Nothing is reported. Main thread only.
void runSearchCommand(AppShell& shell, const SearchCommand& command, const QString& input,
                      const QString& templateText, const std::optional<Browser>& browser,
                      const OpenURLInBrowser& openURLInBrowser);

} // namespace corvane

#pragma once

#include "Blinkpost/Blinkpost.h"
#include "model/BrowserTab.h"
#include "model/BuiltInCommand.h"
#include "model/Command.h"

#include <QString>
#include <optional>

namespace corvane {

class LastRunDates;

/// The text a page command copies: the url unchanged for `CopyPageURL`;
/// "[" + title + "](" + url + ")" for `CopyPageAsMarkdown`. Nothing is escaped.
QString pageCopyText(BuiltInCommand kind, const QString& title, const QString& url);

/// The command bar row of a page command: the localised name, the copied text
/// as description, the `kind` as source record, a new random identifier at
/// every call, stamped with its last run from `lastRun` (kept under the
/// English name).
Command pageCopyCommand(BuiltInCommand kind, const QString& title, const QString& url,
                        LastRunDates& lastRun);

/// Clears the pasteboard and puts `pageCopyText` on it as plain text. Shows no
/// notice. Main thread only.
void copyPageToPasteboard(const QString& title, const QString& url, BuiltInCommand kind);

/// Shows the 4-second notice confirming a copy made by a hot key, a URL or a
/// scripting command: titled "Copied Page URL" or "Copied Page As Markdown"
/// (localised), with the copied text as message (empty without a page) and
/// the copy icon, through `presenter`. Main thread only.
void showCopiedNotification(const std::optional<BrowserTab>& page, BuiltInCommand kind,
                            const blinkpost::Presenter& presenter);

} // namespace corvane

/*
 * Builds, copies and confirms the two page-copy built-in commands. All three consumers take their
 * text from `pageCopyText`, so the row's description, the pasteboard contents and the notice
 * message always agree for the same title and url.
 */
#include "Blinkpost/Blinkpost.h"
#include "base/Localization.h"
#include "model/Command+Usage.h"
#include "model/UUIDText.h"
#include "platform/Pasteboard.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "run/BuiltInCommand+Page.h"

namespace corvane {

QString pageCopyText(BuiltInCommand kind, const QString& title, const QString& url) {
    switch (kind) {
    case BuiltInCommand::CopyPageURL:
        return url;
    case BuiltInCommand::CopyPageAsMarkdown:
        // A page titled `A` at address `B` gives `[A](B)`; brackets or parentheses inside the
        // title are left as they are.
        return u'[' + title + QStringLiteral("](") + url + u')';
    }
    // Reached only for a kind outside the two page commands, which copies an empty text.
    return {};
}

Command pageCopyCommand(BuiltInCommand kind, const QString& title, const QString& url,
                        LastRunDates& lastRun) {
    Command row;
    row.name = localizedName(kind);
    row.description = pageCopyText(kind, title, url);
    row.type = CommandType::BuiltIn;
    row.representedObject = kind;
    // Each call draws a fresh random identifier, so rows rebuilt from the same page never share an
    // identifier.
    row.identifier = uuidText(makeRandomUuid());
    lastRun.apply(row);
    return row;
}

void copyPageToPasteboard(const QString& title, const QString& url, BuiltInCommand kind) {
    platform::assertMainThread("copyPageToPasteboard");
    platform::Pasteboard& pasteboard = platform::pasteboard();
    // Cleared first so that no older representations stay next to the new plain text.
    pasteboard.clearContents();
    pasteboard.setString(pageCopyText(kind, title, url));
}

void showCopiedNotification(const std::optional<BrowserTab>& page, BuiltInCommand kind,
                            const blinkpost::Presenter& presenter) {
    blinkpost::NotificationConfiguration notice;
    // For any other kind the title keeps its default value.
    switch (kind) {
    case BuiltInCommand::CopyPageURL:
        notice.title = Corvane::tr("Copied Page URL");
        break;
    case BuiltInCommand::CopyPageAsMarkdown:
        notice.title = Corvane::tr("Copied Page As Markdown");
        break;
    }
    // Without a page the notice still shows, titled, with an empty message.
    notice.message = page ? pageCopyText(kind, page->title, page->url) : QString();
    notice.icon = blinkpost::NotificationIcon::copied();
    notice.timeout = 4.0;
    blinkpost::showNotification(presenter, notice);
}

} // namespace corvane

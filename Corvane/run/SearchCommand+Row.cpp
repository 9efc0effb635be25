/*
 * Makes command-bar rows from search commands and runs them. The page placeholders are filled when
 * the row is built, and the input placeholder only when the row runs. The application's URL router
 * gets the filled text first, before the copy or open action.
 */
#include "model/Command+Usage.h"
#include "model/SearchCommand+Template.h"
#include "model/URLHelpers.h"
#include "platform/Pasteboard.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "run/AppShell.h"
#include "run/SearchCommand+Row.h"

namespace corvane {

std::optional<Command> commandFromSearchCommand(const SearchCommand& command,
                                                const std::optional<BrowserTab>& page,
                                                LastRunDates& lastRun) {
    Command row;
    row.name = command.name;
    row.keyword = command.keyword;
    row.identifier = command.identifier;
    row.acceptInput = command.acceptInput;
    row.type = CommandType::Search;
    row.representedObject = command;
    // Only a template with page placeholders depends on `page`, so the row is withheld, not shown
    // half filled.
    if (templateNeedsPage(command.templateText)) {
        if (!page)
            return std::nullopt;
        row.description = fillPagePlaceholders(command.templateText, page->title, page->url);
    } else {
        row.description = command.templateText;
    }
    // The row is stamped last, after its identifier is set.
    lastRun.apply(row);
    return row;
}

void runSearchCommand(AppShell& shell, const SearchCommand& command, const QString& input,
                      const QString& templateText, const std::optional<Browser>& browser,
                      const OpenURLInBrowser& openURLInBrowser) {
    platform::assertMainThread("runSearchCommand");
    const QString filled = fillInputPlaceholder(input, templateText);
    const std::optional<UrlComponents> url = lenientURL(filled);
    // A URL the router handles ends the run, so neither the copy nor the open action happens.
    if (url && shell.handleAppURL(filled, *url))
        return;

    switch (command.actionType) {
    case TemplateActionType::Copy: {
        platform::Pasteboard& pasteboard = platform::pasteboard();
        // Clearing first leaves the filled text as the pasteboard's only content.
        pasteboard.clearContents();
        pasteboard.setString(filled);
        break;
    }
    case TemplateActionType::OpenLink:
        // A text that makes no URL, or a missing opener, does nothing.
        if (url && openURLInBrowser)
            openURLInBrowser(*url, browser);
        break;
    }
}

} // namespace corvane

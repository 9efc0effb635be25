// The search field's delegate and the panel's key equivalents: typing, the
// keyword test, the field's keys and the modified keys the panel takes first.

#include "base/AppFacts.h"
#include "commandbar/CommandBarView.h"
#include "commandbar/CommandBarWindowController.h"
#include "model/AppURLs.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SettingsKeys.h"
#include "platform/Queues.h"
#include "run/AppShell.h"
#include "run/AppleScriptCommand+Row.h"
#include "run/KeyForwarding.h"
#include "run/SearchCommand+Row.h"

namespace corvane {
namespace {

namespace Flag = platform::EventFlags;

/// `text` without leading and trailing spaces and tabs (line breaks stay).
QString trimmedSpacesAndTabs(const QString& text) {
    // A tab, space, "ab", space, line break and space trims to "ab", space and line break, because
    // the scan from the end stops at the break.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString CommandBarWindowController::trimmedInput() const {
    return trimmedSpacesAndTabs(searchText());
}

void CommandBarWindowController::searchTextDidChange() {
    platform::assertMainThread("searchTextDidChange");
    // Every edit cancels the pending rebuild, so after a quick run of edits only the last one
    // rebuilds the list.
    if (searchWorkItem_)
        searchWorkItem_->cancel();
    // Keywords are looked for only at the top level, not while listing tabs or while a command is
    // taking its input.
    if (!isSearchingForTabs_ && !isAcceptingInput_) {
        if (const std::optional<Command> command = keywordCommand()) {
            if (isTabsSearchCommand(*command)) {
                runCommand(*command); // the run switches the bar to the open tabs
                return;
            }
            if (command->acceptInput) {
                acceptingInputCommand_ = command;
                // Clears the keyword from the field. setSearchText counts as no user edit, so the
                // list is reloaded here explicitly.
                setSearchText(QString());
                isAcceptingInput_ = true;
                updateSearchPlaceholder();
                reloadCommandList();
                return;
            }
            runCommand(*command);
            closeWindow();
            resetCommandBar();
            return;
        }
    }
    searchWorkItem_ =
        deps_.scheduler.runOnMainAfter(searchDebounceSeconds, [weak = std::weak_ptr(self_)] {
            platform::assertMainThread("search");
            if (const auto alive = weak.lock())
                (*alive)->reloadCommandList();
        });
}

std::optional<Command> CommandBarWindowController::keywordCommand() const {
    const QString text = searchText();
    const QString trimmed = trimmedSpacesAndTabs(text).toLower();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The untrimmed text is used for the keyword-plus-space test: keyword "g" hits on "G " but not
    // on " g " or "g  ". With the auto-action setting on, any text that trims to "g" hits as well.
    const QString lowered = text.toLower();
    const bool autoAction = Settings::autoActionWithKeyword().read();
    const auto hits = [&](const QString& keyword) {
        const QString key = keyword.toLower();
        return lowered == key + QLatin1Char(' ') || (autoAction && trimmed == key);
    };

    // Search commands are checked before script commands, each in store order. The first keyword
    // match that yields a row wins; a match that yields none lets the search go on.
    for (const SearchCommand& search : deps_.searchCommands.commands(activeBrowser_)) {
        if (search.keyword.isEmpty() || !hits(search.keyword))
            continue;
        if (std::optional<Command> row =
                commandFromSearchCommand(search, currentPage(), deps_.lastRun))
            return row;
    }
    const std::optional<QString> frontmostIdentifier =
        frontmostApp_ ? frontmostApp_->bundleIdentifier : std::nullopt;
    for (const AppleScriptCommand& script : deps_.scriptCommands.items()) {
        if (script.keyword.isEmpty() || !hits(script.keyword))
            continue;
        if (std::optional<Command> row =
                commandFromScriptCommand(script, currentPage(), frontmostIdentifier, deps_.lastRun))
            return row;
    }
    return std::nullopt;
}

// Returning true means the bar took the command; false makes the field perform its standard edit.
bool CommandBarWindowController::handleSearchFieldCommand(SearchFieldCommand command) {
    platform::assertMainThread("handleSearchFieldCommand");
    const int selected = selectedRow();
    const int rows = model_.rowCount();
    switch (command) {
    case SearchFieldCommand::CancelOperation:
        if (isAcceptingInput_) {
            setSearchText(QString());
            isAcceptingInput_ = false;
            updateSearchPlaceholder();
            reloadCommandList();
        } else {
            closeWindow();
            resetCommandBar();
        }
        return true;
    case SearchFieldCommand::MoveDown:
        if (selected == -1) {
            if (rows > 0)
                selectRow(0);
            return true;
        }
        if (selected < rows - 1) {
            selectRow(selected + 1);
            return true;
        }
        // On the last row, Down is declined, so the field moves its caret to the end instead.
        return false;
    case SearchFieldCommand::MoveUp:
        // With the first row or no row selected, Up falls back to moving the caret to the start.
        if (selected <= 0)
            return false;
        selectRow(selected - 1);
        return true;
    case SearchFieldCommand::InsertNewline:
        // The rows for what was typed are still being built: Return runs the
        // row selected once they are in, not one of the list they replace.
        if (isSearchingForTabs_ && tabRowsPending_) {
            returnAfterTabRows_ = true;
            return true;
        }
        // When nothing is selected, or the run keeps the bar open, Return is declined, and the
        // field does nothing with a declined newline.
        if (selected == -1 || !runRow(selected))
            return false;
        closeWindow();
        resetCommandBar();
        return true;
    case SearchFieldCommand::InsertTab: {
        const Command* row = model_.commandAt(selected);
        // Tab runs only a selected row that takes input, and only when no command is taking input
        // already. Declining leaves Tab with no effect in the field.
        if (!row || !row->acceptInput || isAcceptingInput_ || !runRow(selected))
            return false;
        closeWindow();
        resetCommandBar();
        return true;
    }
    case SearchFieldCommand::DeleteBackward:
    case SearchFieldCommand::DeleteForward:
    case SearchFieldCommand::MoveLeft:
    case SearchFieldCommand::MoveRight:
    case SearchFieldCommand::MoveForward:
    case SearchFieldCommand::MoveBackward:
    case SearchFieldCommand::MoveWordLeft:
    case SearchFieldCommand::MoveWordRight:
    case SearchFieldCommand::MoveWordForward:
    case SearchFieldCommand::MoveWordBackward:
    case SearchFieldCommand::DeleteToBeginningOfLine:
    case SearchFieldCommand::MoveToBeginningOfParagraph:
    case SearchFieldCommand::DeleteWordBackward:
    case SearchFieldCommand::DeleteWordForward:
    case SearchFieldCommand::MoveToEndOfParagraph:
        return false;
    case SearchFieldCommand::Other:
        // Unmapped commands are swallowed here, so the field performs no edit for them.
        return true;
    }
    return true;
}

void CommandBarWindowController::selectRow(int row) {
    if (view_)
        view_->ensureRowVisible(row);
    // Leaves exactly this row selected and makes it the current index, unlike a mouse hover, which
    // selects without moving the current index.
    selection_.setCurrentIndex(model_.index(row), QItemSelectionModel::ClearAndSelect);
}

int CommandBarWindowController::selectedRow() const {
    const QModelIndexList rows = selection_.selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool CommandBarWindowController::performKeyEquivalent(const platform::CurrentEvent& event) {
    platform::assertMainThread("performKeyEquivalent");
    // The forwarding hook gets the first say; when it takes the key, the bar closes without
    // checking the shortcuts below.
    if (deps_.forwardKeyEvent && deps_.forwardKeyEvent()) {
        closeWindow();
        resetCommandBar();
        return true;
    }
    // Lock bits are stripped first, so a held lock does not stop Command-Return or Command-digit
    // from matching the exact comparisons below.
    const std::uint64_t flags = withoutLocks(event.modifierFlags) & Flag::DeviceIndependentMask;
    const QString& characters = event.charactersIgnoringModifiers;
    std::optional<bool> ran;
    if ((flags == Flag::Command || flags == (Flag::Command | Flag::Shift)) &&
        characters == QStringLiteral("\r")) {
        ran = runRow(selectedRow());
    } else if (flags == Flag::Command && characters.size() == 1 && characters.at(0) >= u'1' &&
               characters.at(0) <= u'8') {
        // Command-1 to Command-8 run the first eight rows: Command-3 gives '3' minus '1', which is
        // row 2.
        ran = runRow(characters.at(0).unicode() - u'1');
    }
    // ran stays empty for any other key, and that key is then left to the field.
    if (ran && *ran) {
        closeWindow();
        resetCommandBar();
        return true;
    }
    return false;
}

// --- running -----------------------------------------------------------------

bool CommandBarWindowController::runRow(int row) {
    platform::assertMainThread("runRow");
    if (row == -1)
        return false;
    const Command* item = model_.commandAt(row);
    if (!item)
        return false;
    // The command is copied before running because the run may replace the list, and with it the
    // model row that item points into.
    const Command command = *item; // the run may replace the list
    runCommand(command);
    // A tabs search switches the bar to the open tabs, so it reports false to keep the bar open.
    if (isTabsSearchCommand(command))
        return false;
    // A run through the fallback search engine counts as done even while input mode is on.
    if (isUsingFallbackSearchEngine_)
        return true;
    // Otherwise the bar closes, unless the run left it taking input for the command.
    return !isAcceptingInput_;
}

void CommandBarWindowController::runCommand(const Command& command) {
    deps_.dispatcher.run(command, *this);
}

void CommandBarWindowController::enterInputMode(const Command& command) {
    acceptingInputCommand_ = command;
    isAcceptingInput_ = true;
    updateSearchPlaceholder();
    // The placeholder is set before the text is cleared. The explicit reload is needed because
    // setSearchText triggers none.
    setSearchText(QString());
    reloadCommandList();
}

void CommandBarWindowController::leaveInputMode() {
    isAcceptingInput_ = false;
    // Only the flag and the placeholder change; the field's text and the list are left as they
    // are.
    updateSearchPlaceholder();
}

void CommandBarWindowController::setPendingMenuItem(const menuloom::AppCommand& item) {
    appCommand_ = item;
}

} // namespace corvane

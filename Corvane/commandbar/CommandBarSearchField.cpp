/*
 * Routes each key press in the command bar's search field through the bar's stages before the line
 * edit sees it. event() claims Tab, Shift-Tab and every shortcut override. keyPressEvent offers
 * modified keys to the keyEquivalent callback, then maps the key to an editing command for the
 * handleCommand callback. performStandardEdit carries out the commands the bar declines. Either
 * callback may be unset, and then its stage is skipped.
 */
#include "commandbar/CommandBarSearchField.h"

#include <QKeyEvent>

namespace corvane {

CommandBarSearchField::CommandBarSearchField(QWidget* parent)
    : CustomCursorFieldEditor(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // textEdited fires only for the user's edits, so setText from the controller never reaches
    // userTextChanged.
    connect(this, &QLineEdit::textEdited, this, &CommandBarSearchField::userTextChanged);
}

bool CommandBarSearchField::event(QEvent* event) {
    // Tab and Shift-Tab belong to the bar, not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Sent straight to keyPressEvent so the bar's stages see these keys, instead of Qt
            // moving focus to the next widget.
            keyPressEvent(key);
            return true;
        }
    }
    // No shortcut of the line edit's own may take a key before the bar's stages.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key to this widget as a KeyPress, rather
        // than firing an application shortcut first.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CommandBarSearchField::keyPressEvent(QKeyEvent* event) {
    if (isKeyEquivalentCandidate(event->key(), event->modifiers()) && keyEquivalent &&
        keyEquivalent(*event)) {
        event->accept();
        return;
    }
    const std::optional<SearchFieldCommand> command =
        searchFieldCommandForKey(event->key(), event->modifiers());
    // Keys with no command, such as ordinary characters, fall through to normal typing.
    if (!command) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (handleCommand && handleCommand(*command))
        return;
    performStandardEdit(*command);
}

void CommandBarSearchField::performStandardEdit(SearchFieldCommand command) {
    switch (command) {
    case SearchFieldCommand::DeleteBackward:
        backspace();
        break;
    case SearchFieldCommand::DeleteForward:
        del();
        break;
    case SearchFieldCommand::MoveLeft:
    case SearchFieldCommand::MoveBackward:
        cursorBackward(false);
        break;
    case SearchFieldCommand::MoveRight:
    case SearchFieldCommand::MoveForward:
        cursorForward(false);
        break;
    case SearchFieldCommand::MoveWordLeft:
    case SearchFieldCommand::MoveWordBackward:
        cursorWordBackward(false);
        break;
    case SearchFieldCommand::MoveWordRight:
    case SearchFieldCommand::MoveWordForward:
        cursorWordForward(false);
        break;
    case SearchFieldCommand::DeleteToBeginningOfLine:
        // With nothing selected, the text is selected back to the start so that del removes it; an
        // existing selection is deleted instead.
        if (!hasSelectedText())
            home(true);
        del();
        break;
    case SearchFieldCommand::DeleteWordBackward:
        if (!hasSelectedText())
            cursorWordBackward(true);
        del();
        break;
    case SearchFieldCommand::DeleteWordForward:
        if (!hasSelectedText())
            cursorWordForward(true);
        del();
        break;
    case SearchFieldCommand::MoveUp:
    case SearchFieldCommand::MoveToBeginningOfParagraph:
        home(false);
        break;
    case SearchFieldCommand::MoveDown:
    case SearchFieldCommand::MoveToEndOfParagraph:
        end(false);
        break;
    // These have no standard edit, so when the bar declines them the field does nothing.
    case SearchFieldCommand::CancelOperation:
    case SearchFieldCommand::InsertNewline:
    case SearchFieldCommand::InsertTab:
    case SearchFieldCommand::Other:
        break;
    }
}

} // namespace corvane

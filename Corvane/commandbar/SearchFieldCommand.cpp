/*
 * Maps a Qt key code and modifier set to one of three outcomes: a specific search-field command,
 * Other for a bound key that the bar swallows, or none for a key that the field handles itself or
 * that types text. searchFieldCommandForKey drops Keypad and GroupSwitch and splits off Shift. It
 * then hands the key to one helper chosen by the single remaining modifier: plainKey for none,
 * controlKey for Meta, commandKey for Ctrl and optionKey for Alt. Any mix of those modifiers
 * yields Other. isKeyEquivalentCandidate works on its own and decides whether a press is offered
 * to the key-equivalent stage first.
 */
#include "commandbar/SearchFieldCommand.h"

namespace corvane {
namespace {

using Command = SearchFieldCommand;

// Unmodified keys. Every key not listed gives none, so letters, digits and punctuation reach the
// field as typed text. optionKey and the Shift cases reuse this function as their test for whether
// a key is bound.
std::optional<Command> plainKey(int key) {
    switch (key) {
    case Qt::Key_Escape:
        return Command::CancelOperation;
    case Qt::Key_Down:
        return Command::MoveDown;
    case Qt::Key_Up:
        return Command::MoveUp;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Command::InsertNewline;
    case Qt::Key_Tab:
        return Command::InsertTab;
    case Qt::Key_Backspace:
        return Command::DeleteBackward;
    case Qt::Key_Delete:
        return Command::DeleteForward;
    case Qt::Key_Left:
        return Command::MoveLeft;
    case Qt::Key_Right:
        return Command::MoveRight;
    case Qt::Key_Home:
        return Command::MoveToBeginningOfParagraph;
    case Qt::Key_End:
        return Command::MoveToEndOfParagraph;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backtab:
    case Qt::Key_Insert:
        return Command::Other;
    default:
        return std::nullopt;
    }
}

// Meta (Control) keys: the Emacs-style bindings listed here, and Other for every other key, so no
// Meta press reaches the field as text.
std::optional<Command> controlKey(int key) {
    switch (key) {
    case Qt::Key_A:
        return Command::MoveToBeginningOfParagraph;
    case Qt::Key_E:
        return Command::MoveToEndOfParagraph;
    case Qt::Key_F:
        return Command::MoveForward;
    case Qt::Key_B:
        return Command::MoveBackward;
    case Qt::Key_H:
        return Command::DeleteBackward;
    case Qt::Key_D:
        return Command::DeleteForward;
    case Qt::Key_N:
        return Command::MoveDown;
    case Qt::Key_P:
        return Command::MoveUp;
    default:
        return Command::Other;
    }
}

// Ctrl (Command) keys. Adding Shift turns the clipboard letters into Other, so Shift-Ctrl-C is
// swallowed while Ctrl-C is left to the field. Z stays with the field whether or not Shift is
// held.
std::optional<Command> commandKey(int key, bool shift) {
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        return shift ? std::optional(Command::Other) : std::nullopt;
    case Qt::Key_Z:
        return std::nullopt; // undo, and redo with Shift
    // The word keys of a line edit on a Linux desktop.
    case Qt::Key_Backspace:
        return shift ? Command::Other : Command::DeleteWordBackward;
    case Qt::Key_Delete:
        return shift ? Command::Other : Command::DeleteWordForward;
    case Qt::Key_Left:
        return shift ? Command::Other : Command::MoveWordLeft;
    case Qt::Key_Right:
        return shift ? Command::Other : Command::MoveWordRight;
    default:
        return Command::Other;
    }
}

// Alt (Option) keys: word motion and word deletion on the arrows and the two delete keys.
std::optional<Command> optionKey(int key) {
    switch (key) {
    case Qt::Key_Left:
        return Command::MoveWordLeft;
    case Qt::Key_Right:
        return Command::MoveWordRight;
    case Qt::Key_Backspace:
        return Command::DeleteWordBackward;
    case Qt::Key_Delete:
        return Command::DeleteWordForward;
    default:
        // Option with any other key types a character, or is a bound key
        // that Option does not change.
        return plainKey(key).has_value() ? std::optional(Command::Other) : std::nullopt;
    }
}

} // namespace

std::optional<SearchFieldCommand> searchFieldCommandForKey(int key,
                                                           Qt::KeyboardModifiers modifiers) {
    // Keypad and GroupSwitch are dropped so that keypad keys and layout switching map like the
    // plain keys. For example, Down on the keypad arrives with KeypadModifier and still yields
    // MoveDown.
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool shift = held & Qt::ShiftModifier;
    // others holds exactly the non-Shift modifiers. The equality tests below each need exactly one
    // of them, so Ctrl+Alt matches none and falls through to the final Other.
    const Qt::KeyboardModifiers others = held & ~Qt::ShiftModifier;

    if (others == Qt::NoModifier) {
        if (!shift)
            return plainKey(key);
        // Shift alone: Shift-Backspace still deletes one character, and Return, Enter and Escape
        // keep their plain meaning.
        switch (key) {
        case Qt::Key_Backspace:
            return Command::DeleteBackward;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return plainKey(key);
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Insert:
            // Selecting to either end of the line, and pasting: the line
            // edit's own keys on a Linux desktop.
            return std::nullopt;
        default:
            // Shift with a bound key extends a selection: swallowed. Shift
            // with anything else types a character.
            return plainKey(key).has_value() ? std::optional(Command::Other) : std::nullopt;
        }
    }
    // With Shift held, every Meta key is swallowed, whatever controlKey would have mapped it to.
    if (others == Qt::MetaModifier)
        return shift ? std::optional(Command::Other) : controlKey(key);
    if (others == Qt::ControlModifier)
        return commandKey(key, shift);
    // Shift-Alt follows the Shift rule: bound keys become Other, and anything else is left to the
    // field as typed text.
    if (others == Qt::AltModifier)
        return shift ? (plainKey(key).has_value() ? std::optional(Command::Other) : std::nullopt)
                     : optionKey(key);
    // Several of Command, Control and Option together: bound to nothing.
    return Command::Other;
}

// A modifier pressed alone never qualifies. Otherwise any key with Ctrl or Meta qualifies. Without
// them, only F1 through F35 do, tested as a contiguous range of Qt key codes.
bool isKeyEquivalentCandidate(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return false; // a modifier pressed alone is no key of its own
    default:
        break;
    }
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

} // namespace corvane

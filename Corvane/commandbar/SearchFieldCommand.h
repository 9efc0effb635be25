#pragma once

#include <Qt>
#include <optional>

namespace corvane {

/// The editing commands the search field's keys stand for, as a text field
/// on the desktop the bar was designed for names them. Command = Ctrl,
/// Control = Meta, Option = Alt.
enum class SearchFieldCommand {
    CancelOperation,            ///< Escape
    MoveDown,                   ///< Down, Control-N
    MoveUp,                     ///< Up, Control-P
    InsertNewline,              ///< Return, Enter
    InsertTab,                  ///< Tab
    DeleteBackward,             ///< Backspace, Control-H
    DeleteForward,              ///< Delete, Control-D
    MoveLeft,                   ///< Left
    MoveRight,                  ///< Right
    MoveForward,                ///< Control-F
    MoveBackward,               ///< Control-B
    MoveWordLeft,               ///< Option-Left, Command-Left
    MoveWordRight,              ///< Option-Right, Command-Right
    MoveWordForward,            ///< (no key of its own here)
    MoveWordBackward,           ///< (no key of its own here)
    DeleteToBeginningOfLine,    ///< (no key of its own here)
    MoveToBeginningOfParagraph, ///< Control-A, Home
    DeleteWordBackward,         ///< Option-Backspace, Command-Backspace
    DeleteWordForward,          ///< Option-Delete, Command-Delete
    MoveToEndOfParagraph,       ///< Control-E, End
    /// Any other bound key (Shift-arrows, Page keys, Shift-Tab, Command-Up
    /// and -Down, unbound Command and Control keys): swallowed by the bar.
    Other,
};

/// The command a key press stands for; none for keys that type text or are
/// the field's standard edits (Command-A, -C, -V, -X, -Z, Shift-Command-Z,
/// Shift-Home, Shift-End, Shift-Insert), which the field handles itself. The
/// editing keys a Linux line edit answers (Home, End, Command-Left and -Right,
/// Command-Backspace and -Delete by words) stand for the matching commands.
/// Keypad and Caps Lock do not change the answer.
std::optional<SearchFieldCommand> searchFieldCommandForKey(int key,
                                                           Qt::KeyboardModifiers modifiers);

/// Whether a key press goes to the panel's key-equivalent stage before the
/// field sees it: only keys with Ctrl (Command) or Meta (Control) held, and
/// the function keys F1 to F35; never a modifier key pressed alone. Shift,
/// Alt and Caps Lock typing never does.
bool isKeyEquivalentCandidate(int key, Qt::KeyboardModifiers modifiers);

} // namespace corvane

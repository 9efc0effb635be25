#pragma once

#include <QString>
#include <QStringList>

/// Key names as a Linux keyboard labels its keys, for every place the user
/// reads a key: row badges, menu-item shortcuts and the tips.
///
/// Shortcut texts stay stored and compared in the key symbols of the
/// desktop the palette was designed for ("⇧ ⌘ N", the run hint "⌘1"); only
/// their display goes through these names. Modifiers follow Qt's convention:
/// Command = Ctrl, Control = Super (Meta), Option = Alt.
namespace corvane::keyNames {

/// The Linux name of the key that `symbol` stands for: "⌘" gives "Ctrl",
/// "⌥" "Alt", "⇧" "Shift", "⌃" "Super", "fn" "Fn", "↩" "Enter", "⌫"
/// "Backspace", "⌦" "Del", "␣" "Space", and so on; translated where the
/// user's language names the key otherwise. Any other text (a letter, a
/// digit, "F12") is given back unchanged.
QString displayName(const QString& symbol);

/// Whether `symbol` is one of the modifier symbols ("⌘", "⌥", "⇧", "⌃", "fn").
bool isModifierSymbol(const QString& symbol);

/// The keys of a shortcut, given as its symbols in order ("⇧", "⌘", "N"), as
/// a Linux keyboard names them, modifiers first in the order Ctrl, Alt,
/// Shift, Super, Fn, then the other keys in their own order ("Ctrl",
/// "Shift", "N").
QStringList displayedShortcut(const QStringList& symbols);

} // namespace corvane::keyNames

#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace corvane {

/// Small fixed facts of the command bar and the desktop, each made once.

/// The keys that stay with the command bar when pressed with Command alone:
/// "x", "c", "v", "z", "a", Delete (U+007F), Return (U+000D), "1" to "8".
const QStringList& commandBarReservedKeys();

/// The run hints of the first eight rows: "⌘ 1" to "⌘ 8" (U+2318, a space, a digit).
const QStringList& commandNumberHints();

/// The keys that stay with the command bar when pressed with Control alone:
/// "a", "e", "f", "b", "h", "d", "n", "p".
const QStringList& commandBarControlKeys();

/// The keys that open the settings with Command: "," and the full-width comma U+FF0C.
const QStringList& settingsShortcutKeys();

/// The desktop's accent colour (the palette's highlight), taken on first use
/// and kept; the command cell tints with it.
QColor accentTintColor();

/// Whether `palette` is a dark appearance: its window colour is darker than its
/// window text.
bool isDarkAppearance(const QPalette& palette);
/// `isDarkAppearance` of the application's palette.
bool isDarkAppearance();

/// Whether the user's locale is Simplified Chinese (`isSimplifiedChineseLocale`
/// of the current locale identifier), computed once: a change of locale while
/// the program runs is not noticed.
bool isSimplifiedChineseLocale();
/// Whether the user's locale is any Chinese one, computed once.
bool isChineseLocale();

} // namespace corvane

#pragma once

#include <QString>

namespace corvane {

/// What happens to line breaks in `revealingHiddenCharacters`.
enum class LineBreaks {
    Keep,   ///< line feeds (and tabs) stay as they are: a script or a description
    Reveal, ///< line feeds are written out too: a one-line field such as a name
};

/// `text` with every character that shows as nothing or changes how the rest
/// reads written out as "[U+202E]", so that downloaded text reads as what it
/// holds: format characters (bidirectional embeddings, overrides, isolates
/// and marks, zero-width spaces and joiners, the word joiner, the byte-order
/// mark, tags), other default-ignorable characters (variation selectors,
/// fillers), control characters, line and paragraph separators and unpaired
/// surrogates. "Fetch\u202eTXT.exe" shows as "Fetch[U+202E]TXT.exe", not as
/// "Fetchexe.TXT"; "r\u200bm" as "r[U+200B]m", not as "rm". Tabs stay; line
/// feeds stay unless `lineBreaks` is `Reveal`.
///
/// Runs that would push the rest of the text out of sight are written out as a
/// count: more than `kLongestBlankRun` blank or hidden characters in a row
/// (spaces of any kind, tabs, the braille blank, fillers) show as
/// "[U+00A0 × 5000]" (up to three kinds, in the order they come, "…" for
/// more), and combining marks past `kMostMarksPerCharacter` on one character,
/// which would be drawn over the lines around it, as "[U+0301 × 19996]".
QString revealingHiddenCharacters(const QString& text, LineBreaks lineBreaks = LineBreaks::Keep);

/// Blank or hidden characters in a row that still show one by one.
inline constexpr qsizetype kLongestBlankRun = 32;
/// Combining marks on one character that still show as marks.
inline constexpr qsizetype kMostMarksPerCharacter = 4;

/// The beginning of a text as `revealingHiddenCharacters` shows it.
struct RevealedExcerpt {
    /// The shown form of the text's beginning.
    QString shown;
    /// How many characters (code points) of the text are left out after it.
    qsizetype moreCharacters = 0;
};

/// The shown form of `text` (`revealingHiddenCharacters`) cut after about
/// `mostShown` UTF-16 units: at a character's end, never inside a written-out
/// character or count. Reads only as much of `text` as it shows, and counts
/// the rest, so a long downloaded text costs little to show in part.
RevealedExcerpt revealedExcerpt(const QString& text, LineBreaks lineBreaks, qsizetype mostShown);

} // namespace corvane

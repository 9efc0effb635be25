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
QString revealingHiddenCharacters(const QString& text, LineBreaks lineBreaks = LineBreaks::Keep);

} // namespace corvane

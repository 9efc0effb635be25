#pragma once

#include <QString>

namespace corvane {

/// `text` with each character that a file name must not hold replaced by one
/// "_": ":", "/", the line breaks (U+000A to U+000D, U+0085, U+2028, U+2029),
/// characters that are not legal Unicode (unassigned code points,
/// noncharacters, unpaired surrogates) and control characters (general
/// categories Cc and Cf). Neighbouring such characters give "__". The test is
/// made per Unicode scalar, so a combining mark after a ":" cannot shield it.
QString sanitizedFileName(const QString& text);

/// `text` without its whitespace: every character (grapheme cluster) whose first
/// scalar has the Unicode White_Space property (spaces of every width, tabs,
/// no-break spaces) or is a line break is dropped, wherever it stands; the other
/// characters keep their order.
QString removingWhitespacesAndNewlines(const QString& text);

/// Whether `text` begins with `prefix`, compared character by character
/// (grapheme clusters, canonically equivalent characters being equal). An empty
/// prefix gives true; a prefix that ends inside a character of `text` (a letter
/// whose accent follows as its own scalar) does not match. Case-sensitive.
bool hasCharacterPrefix(const QString& prefix, const QString& text);

} // namespace corvane

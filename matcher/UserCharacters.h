#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// Text as user-perceived characters (extended grapheme clusters) and the Unicode character
/// classes the matcher scores with. Internal to the matcher; the rules live here once so the
/// matcher, the segment operations and their tests agree on them.
namespace quarrow::detail {

/// The user-perceived characters of `text` in order, each as its own string. Splits by the
/// extended grapheme cluster rules, so "e" followed by a combining acute accent, a flag or an
/// emoji joined with zero-width joiners is one character. An empty text gives an empty list.
QStringList userCharacters(const QString& text);

/// A list holding just `character`. For a one-code-unit ASCII character the list wraps static
/// storage, so making it allocates nothing (the matcher makes one per unmatched character).
QStringList characterList(const QString& character);

/// Whether `character` is one Unicode scalar (one code point).
bool isSingleScalar(QStringView character);

/// Letter: the first scalar has the Unicode Alphabetic property.
bool isLetter(QStringView character);

/// Number: the first scalar has a Unicode numeric type (decimal, digit or numeric).
bool isNumber(QStringView character);

/// Cased: a single scalar with the Cased property; a character of several scalars is cased when
/// upper-casing or lower-casing changes it.
bool isCased(QStringView character);

/// Lower case: a single scalar with the Lowercase property; a character of several scalars is
/// lower case when it is cased and lower-casing leaves it unchanged.
bool isLowercase(QStringView character);

/// Upper case: a single scalar with the Uppercase property; a character of several scalars is
/// upper case when it is cased and upper-casing leaves it unchanged.
bool isUppercase(QStringView character);

/// The full Unicode lower-case mapping of `text` (locale-independent: "İ" becomes "i" followed by
/// a combining dot above, "I" becomes "i").
QString lowercased(QStringView text);

/// The full Unicode upper-case mapping of `text` (locale-independent: "ß" becomes "SS").
QString uppercased(QStringView text);

/// The canonical decomposition (NFD) of `text`; two texts are canonically equivalent exactly when
/// their decompositions are equal.
QString canonicalDecomposition(QStringView text);

/// Whether `a` and `b` are equal under Unicode canonical equivalence.
bool canonicallyEquivalent(QStringView a, QStringView b);

/// The form under which the matcher compares characters: the canonical decomposition of the full
/// lower-case mapping. Two characters match when their comparison forms are equal.
QString comparisonForm(QStringView character);

} // namespace quarrow::detail

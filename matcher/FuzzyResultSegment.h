#pragma once

#include <QString>
#include <QStringList>

class QDebug;

namespace quarrow {

/// A run of input characters in a match result: either characters that did not match (`gap`)
/// or characters that matched (`match`). A character is a user-perceived character (an extended
/// grapheme cluster), held as its own string.
class FuzzyResultSegment {
public:
    /// The two kinds of run, in this order.
    enum class Kind {
        gap,   ///< characters of the input that did not match the query
        match, ///< characters of the input that matched the query
    };

    /// A run of unmatched characters.
    static FuzzyResultSegment gap(QStringList characters);
    /// A run of matched characters.
    static FuzzyResultSegment match(QStringList characters);

    FuzzyResultSegment(Kind kind, QStringList characters);

    Kind kind() const { return m_kind; }
    bool isGap() const { return m_kind == Kind::gap; }
    bool isMatch() const { return m_kind == Kind::match; }

    /// The characters of the run, in input order; may be empty.
    const QStringList& characters() const { return m_characters; }
    /// The number of characters in the run.
    qsizetype count() const { return m_characters.size(); }
    /// The characters of the run joined into one text.
    QString text() const;

    /// Equal when of the same kind with equal character lists; characters compare under Unicode
    /// canonical equivalence, as characters do ("é" precomposed equals "e" + U+0301).
    friend bool operator==(const FuzzyResultSegment& a, const FuzzyResultSegment& b);

private:
    Kind m_kind;
    QStringList m_characters;
};

/// Writes the segment as `gap("x")` or `match("ab")`.
QDebug operator<<(QDebug debug, const FuzzyResultSegment& segment);

} // namespace quarrow

/*
 * Builds gap and match segments and compares and prints them. Two segments are equal only when
 * their kinds and character counts agree and each pair of characters at the same position is
 * canonically equivalent. The character comparison comes from the detail character helpers, so
 * precomposed and decomposed spellings of one character compare equal.
 */
#include "matcher/FuzzyResultSegment.h"

#include "matcher/UserCharacters.h"

#include <QDebug>
#include <utility>

namespace quarrow {

FuzzyResultSegment FuzzyResultSegment::gap(QStringList characters) {
    return FuzzyResultSegment(Kind::gap, std::move(characters));
}

FuzzyResultSegment FuzzyResultSegment::match(QStringList characters) {
    return FuzzyResultSegment(Kind::match, std::move(characters));
}

FuzzyResultSegment::FuzzyResultSegment(Kind kind, QStringList characters)
    : m_kind(kind)
    , m_characters(std::move(characters)) {}

QString FuzzyResultSegment::text() const {
    return m_characters.join(QString());
}

bool operator==(const FuzzyResultSegment& a, const FuzzyResultSegment& b) {
    // Kind and length are checked first, so the loop below can index both lists with the same
    // index and stops at the first differing character.
    if (a.m_kind != b.m_kind || a.m_characters.size() != b.m_characters.size())
        return false;
    for (qsizetype index = 0; index < a.m_characters.size(); ++index) {
        if (!detail::canonicallyEquivalent(a.m_characters[index], b.m_characters[index]))
            return false;
    }
    return true;
}

QDebug operator<<(QDebug debug, const FuzzyResultSegment& segment) {
    QDebugStateSaver saver(debug);
    debug.nospace() << (segment.isGap() ? "gap(" : "match(") << segment.text() << ')';
    return debug;
}

} // namespace quarrow

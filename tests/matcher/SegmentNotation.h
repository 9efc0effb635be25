#pragma once

#include "matcher/FuzzyResult.h"

#include <QRegularExpression>
#include <QString>

/// A compact notation for match results in tests: "[x]" is a gap segment, "(ab)" a match
/// segment, written in order; "[x](a)[x](b)" is gap x, match a, gap x, match b. Each segment's
/// characters are the user-perceived characters of its text; "[]" is an empty gap segment.
namespace segment_notation {

inline quarrow::FuzzyResult parse(const QString& notation) {
    static const QRegularExpression segmentPattern(QStringLiteral(R"(\[([^\]]*)\]|\(([^)]*)\))"));
    quarrow::FuzzyResult result;
    for (const QRegularExpressionMatch& match : segmentPattern.globalMatch(notation)) {
        const bool isGap = match.capturedStart(1) >= 0;
        QStringList characters;
        for (const quarrow::FuzzyResultSegment& single :
             quarrow::gapSegments(isGap ? match.captured(1) : match.captured(2)).segments)
            characters += single.characters();
        result.segments.append(isGap ? quarrow::FuzzyResultSegment::gap(characters)
                                     : quarrow::FuzzyResultSegment::match(characters));
    }
    return result;
}

inline QString render(const quarrow::FuzzyResult& result) {
    QString notation;
    for (const quarrow::FuzzyResultSegment& segment : result.segments) {
        notation += segment.isGap() ? u'[' : u'(';
        notation += segment.text();
        notation += segment.isGap() ? u']' : u')';
    }
    return notation;
}

} // namespace segment_notation

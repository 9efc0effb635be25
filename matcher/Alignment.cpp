/*
 * Renders an alignment as text: the input with a line of match marks beneath, the input alone, or
 * its score and segments for debug output.
 */
#include "matcher/Alignment.h"

#include <QDebug>

namespace quarrow {

QString Alignment::highlight() const {
    QString marks;
    for (const FuzzyResultSegment& segment : result.segments)
        marks += QString(segment.count(), segment.isMatch() ? QChar(u'*') : QChar(u' '));
    return result.asString() + u'\n' + marks;
}

QString Alignment::asString() const {
    return result.asString();
}

QDebug operator<<(QDebug debug, const Alignment& alignment) {
    // The saver restores the stream's spacing when it returns, so output after this call is spaced
    // again.
    QDebugStateSaver saver(debug);
    debug.nospace() << "Alignment(" << alignment.score << ", " << alignment.result << ')';
    return debug;
}

} // namespace quarrow

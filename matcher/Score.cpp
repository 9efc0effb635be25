/*
 * Prints a score for debugging as Score(value), passing the value as qint64.
 */
#include "matcher/Score.h"

#include <QDebug>

namespace quarrow {

QDebug operator<<(QDebug debug, Score score) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "Score(" << static_cast<qint64>(score.value) << ')';
    return debug;
}

} // namespace quarrow

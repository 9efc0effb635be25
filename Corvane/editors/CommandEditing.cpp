/*
 * Normalises text typed into command fields: keywords lose all whitespace and are upper-cased, and
 * other text is trimmed at both ends.
 */
#include "editors/CommandEditing.h"

#include <QLocale>

namespace corvane {

QString normalizedKeyword(const QString& typed) {
    // QString::toUpper uses the full Unicode mapping without any locale rule.
    return removingWhitespacesAndNewlines(typed).toUpper();
}

QString trimmedText(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Also counts line separator, paragraph separator and next line as space. An all-space string
    // trims to empty because start reaches end.
    auto isSpace = [](QChar c) {
        return c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
    };
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace corvane

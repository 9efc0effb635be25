#include "QueryWords.h"

#include <QSet>

namespace corvane {

QStringList queryWords(const QString& text) {
    QStringList words;
    // Words are compared by their composed normal form, so "é" typed as one
    // code point and as "e" plus a combining accent are one word; the word
    // itself is returned as it was typed.
    QSet<QString> seen;
    for (const QString& piece : text.split(QChar(u' '), Qt::SkipEmptyParts)) {
        const QString key = piece.normalized(QString::NormalizationForm_C);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        words.append(piece);
    }
    return words;
}

} // namespace corvane

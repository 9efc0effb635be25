#include "commandbar/KeywordBadge.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>

namespace corvane::KeywordBadge {

QFont shortcutFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

QStringList keywordPieces(const QString& keyword, CommandType type) {
    if (type == CommandType::MenuItem)
        return keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, keyword);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            pieces.append(keyword.mid(start, end - start));
        start = end;
    }
    return pieces;
}

qreal keywordPieceWidth(const QString& piece) {
    // Shared by every cell and never emptied: a row's badge is drawn often,
    // and the set of distinct pieces (keys, letters, digits) stays small.
    static QHash<QString, qreal> keywordPieceWidths;
    const auto found = keywordPieceWidths.constFind(piece);
    if (found != keywordPieceWidths.constEnd())
        return *found;
    const QFontMetricsF metrics(shortcutFont());
    const qreal width =
        metrics.boundingRect(QRectF(0, 0, 200, 24), Qt::TextSingleLine, piece).width();
    keywordPieceWidths.insert(piece, width);
    return width;
}

KeywordAttributedString keywordAttributedString(const Command& command, const PieceWidth& width) {
    KeywordAttributedString result;
    result.pieces = keywordPieces(command.keyword, command.type);
    qreal location = 0;
    for (const QString& piece : std::as_const(result.pieces)) {
        const qreal pad = (widestWidth - width(piece)) * 0.5;
        location += pad;
        result.tabStops.append(location);
        result.text += piece + QLatin1Char('\t');
        location += slotAdvance - pad;
    }
    result.tabStops.append(location);
    return result;
}

QList<qreal> piecePositions(const KeywordAttributedString& text, const PieceWidth& width) {
    QList<qreal> positions;
    qreal x = 0;
    for (const QString& piece : text.pieces) {
        positions.append(x);
        x += width(piece);
        for (qreal stop : text.tabStops) {
            if (stop > x) {
                x = stop;
                break;
            }
        }
    }
    return positions;
}

} // namespace corvane::KeywordBadge

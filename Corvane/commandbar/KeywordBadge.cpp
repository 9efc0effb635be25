/*
 * Lays out a command's keyword as a badge. The keyword is split into pieces, and menu shortcuts
 * and the run hint are renamed for display. Each piece is then measured and given one or more
 * fixed-width slots. The result is text with a tab after each piece, plus tab stops that centre
 * each piece in its slots.
 */
#include "commandbar/KeywordBadge.h"

#include "base/KeyNames.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>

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
    // toNextBoundary returns -1 past the end; each step yields the cluster between the previous
    // boundary and this one, and empty spans are skipped.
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

QStringList displayedPieces(const Command& command) {
    const QStringList pieces = keywordPieces(command.keyword, command.type);
    if (command.type == CommandType::MenuItem)
        return keyNames::displayedShortcut(pieces);
    // The run hint of a row ("⌘" and one digit) names the key to press; any
    // other keyword is the user's own text and is shown as typed.
    if (pieces.size() == 2 && pieces.first() == QStringLiteral("\u2318") &&
        pieces.last().size() == 1 && pieces.last().at(0).isDigit())
        return {keyNames::displayName(pieces.first()), pieces.last()};
    return pieces;
}

int slotsFor(qreal pieceWidth) {
    int slotCount = 1;
    // For example, a 20-pixel piece: one slot gives 12.4, which is too narrow, while two give 12.4
    // + 14.4 = 26.8, so it takes two.
    while (widestWidth + (slotCount - 1) * slotAdvance < pieceWidth)
        ++slotCount;
    return slotCount;
}

KeywordAttributedString keywordAttributedString(const Command& command, const PieceWidth& width) {
    KeywordAttributedString result;
    result.pieces = displayedPieces(command);
    qreal slotStart = 0;
    for (const QString& piece : std::as_const(result.pieces)) {
        const qreal pieceWidth = width(piece);
        const int slotCount = slotsFor(pieceWidth);
        const qreal run = widestWidth + (slotCount - 1) * slotAdvance;
        // Centres the piece in its run. With a 7-pixel piece first, the stop is (12.4 − 7) / 2 =
        // 2.7 and the next slot starts at 14.4. A 22-pixel piece after it takes two slots: its
        // stop is 14.4 + (26.8 − 22) / 2 = 16.8 and the next start is 43.2.
        result.tabStops.append(slotStart + (run - pieceWidth) * 0.5);
        result.text += piece + QLatin1Char('\t');
        slotStart += slotCount * slotAdvance;
    }
    result.tabStops.append(slotStart);
    return result;
}

QList<qreal> piecePositions(const KeywordAttributedString& text) {
    // Drops the closing stop so that one position per piece is returned; the min keeps the count
    // within the list when there are fewer stops than pieces.
    return text.tabStops.first(std::min(text.tabStops.size(), text.pieces.size()));
}

} // namespace corvane::KeywordBadge

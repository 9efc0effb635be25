#pragma once

#include "model/Command.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

/// The text of a row's keyword badge: its pieces, each followed by a tab, and
/// one left-aligned tab stop per piece that centres the piece in a slot of
/// `KeywordBadge::widestWidth`, slots `KeywordBadge::slotAdvance` apart, plus a
/// closing stop at the end of the last slot. Keys of a shortcut and letters of
/// a keyword so line up in columns from row to row.
struct KeywordAttributedString {
    QStringList pieces;
    /// The text laid out: every piece followed by one tab ("⌘\t1\t").
    QString text;
    /// Tab stop locations from the start of the text, one per piece and the closing one.
    QList<qreal> tabStops;

    /// The width the text takes: the closing tab stop.
    qreal width() const { return tabStops.isEmpty() ? 0 : tabStops.last(); }
};

namespace KeywordBadge {

/// Width of one slot of the badge.
inline constexpr qreal widestWidth = 12.4;
/// Distance from the start of one slot to the start of the next.
inline constexpr qreal slotAdvance = 14.4;

/// The font of the badge: the system font at 12 pixels.
QFont shortcutFont();

/// Measures one piece (its bounding width in a 200 × 24 box).
using PieceWidth = std::function<qreal(const QString& piece)>;

/// `keyword` split into pieces: for a menu item, the runs between blanks
/// (empty runs dropped), so "⇧ ⌘ N" gives three; for every other kind, each
/// character (grapheme cluster), so "gh" gives two and "⌘1" gives "⌘" and "1".
QStringList keywordPieces(const QString& keyword, CommandType type);

/// The width of `piece` drawn in `shortcutFont`, measured once per distinct
/// text for the life of the process (main thread only).
qreal keywordPieceWidth(const QString& piece);

/// The badge text of `command`'s keyword, measured with `width`.
KeywordAttributedString keywordAttributedString(const Command& command,
                                                const PieceWidth& width = keywordPieceWidth);

/// Where each piece of `text` starts when the text is laid out with its tab
/// stops: the first piece at 0, and after each piece's tab the next piece at
/// the first stop beyond the end of the previous one.
QList<qreal> piecePositions(const KeywordAttributedString& text,
                            const PieceWidth& width = keywordPieceWidth);

} // namespace KeywordBadge
} // namespace corvane

#pragma once

#include "model/Command.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

/// The text of a row's keyword badge: its pieces as shown, each followed by a
/// tab, and one tab stop per piece that centres the piece in its slot, plus a
/// closing stop at the end of the last slot. Slots are
/// `KeywordBadge::widestWidth` wide and `KeywordBadge::slotAdvance` apart; a
/// piece wider than one slot ("F12", "Ctrl") takes a run of neighbouring
/// slots wide enough for it, so every piece lies inside the badge and keys of
/// a shortcut and letters of a keyword line up in columns from row to row.
struct KeywordAttributedString {
    QStringList pieces;
    /// The text laid out: every piece followed by one tab ("Ctrl\t1\t").
    QString text;
    /// Where each piece starts, from the start of the text, then the closing stop.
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

/// The pieces of `command`'s keyword as the badge shows them: a menu item's
/// shortcut with its keys named as on a Linux keyboard, modifiers first
/// ("⇧ ⌘ N" shows "Ctrl", "Shift", "N"); the run hint "⌘1" as "Ctrl", "1";
/// any other keyword as its pieces.
QStringList displayedPieces(const Command& command);

/// The number of neighbouring slots a piece of `pieceWidth` takes: the fewest
/// whose run (`widestWidth` + (n − 1) × `slotAdvance`) is at least that wide.
int slotsFor(qreal pieceWidth);

/// The badge text of `command`'s keyword, measured with `width`.
KeywordAttributedString keywordAttributedString(const Command& command,
                                                const PieceWidth& width = keywordPieceWidth);

/// Where each piece of `text` is drawn from the start of the badge's text:
/// centred in its own slot or run of slots.
QList<qreal> piecePositions(const KeywordAttributedString& text);

} // namespace KeywordBadge
} // namespace corvane

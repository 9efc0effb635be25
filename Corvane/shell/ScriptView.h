#pragma once

#include <QPlainTextEdit>

namespace corvane {

/// A read-only view of a script that hides nothing past its right edge: long
/// lines wrap (inside a word when they must), and a gutter numbers the
/// script's own lines, so a wrapped continuation, which gets no number, never
/// passes for a line of its own. A line that runs on after a long run of
/// spaces shows where it continues.
///
/// However long the text and however many its lines, showing it costs about
/// what the lines in sight cost. The text is held in pieces of at most
/// `kPieceLength` characters, and only the pieces in sight are laid out: a
/// line longer than that is held as several pieces that continue it (drawn
/// without a number of their own), and short lines share a piece, up to
/// `kMostLinesPerPiece` of them, each after a line separator (U+2028). So a
/// text of a million characters is never more than about ten thousand
/// pieces, whether it is one line or half a million.
///
/// The text is given in its shown form (`revealingHiddenCharacters`), in
/// which line and paragraph separators and carriage returns are written out;
/// its only line breaks are line feeds.
class ScriptView final : public QPlainTextEdit {
    Q_OBJECT
public:
    /// The most characters laid out as one piece.
    static constexpr qsizetype kPieceLength = 1000;
    /// The most lines one piece holds.
    static constexpr int kMostLinesPerPiece = 64;

    explicit ScriptView(const QString& script, QWidget* parent = nullptr);

    /// The text as it was given, lines whole.
    QString script() const { return script_; }
    /// The number of the first line that starts in `blockNumber`'s piece, 0
    /// for a piece that continues a line.
    int lineNumberOfPiece(int blockNumber) const;
    /// The number the gutter shows beside a row of text that begins at
    /// `position` of the document: the number of the line that starts there,
    /// 0 when no line starts there (a wrapped or cut line continues).
    int lineNumberAt(int position) const;

    /// The width of the line-number gutter.
    int gutterWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Gutter;
    void paintGutter(QPaintEvent* event);
    void updateGutter(const QRect& rect, int dy);

    Gutter* gutter_;
    QString script_;
    int lineCount_ = 1;
};

} // namespace corvane

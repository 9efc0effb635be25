#pragma once

#include <QPlainTextEdit>

namespace corvane {

/// A read-only view of a script that hides nothing past its right edge: long
/// lines wrap (inside a word when they must), and a gutter numbers the
/// script's own lines, so a wrapped continuation, which gets no number, never
/// passes for a line of its own. A line that runs on after a long run of
/// spaces shows where it continues.
///
/// However long the text, showing it costs about what the lines in sight
/// cost: a line longer than `kPieceLength` is held as several pieces that
/// continue it (drawn without a number of their own), and only the pieces in
/// sight are laid out.
class ScriptView final : public QPlainTextEdit {
    Q_OBJECT
public:
    /// The most characters laid out as one piece of a line.
    static constexpr qsizetype kPieceLength = 1000;

    explicit ScriptView(const QString& script, QWidget* parent = nullptr);

    /// The text as it was given, lines whole.
    QString script() const { return script_; }
    /// The number the gutter shows beside `blockNumber`'s piece: its line's
    /// number for a line's first piece, 0 for a piece that continues a line.
    int lineNumberOfPiece(int blockNumber) const;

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

#pragma once

#include <QLabel>
#include <QList>
#include <QRect>
#include <QStringList>

namespace blinkpost {

/// The visual lines of `text` set in `font` within `width` pixels: wrapped at
/// word boundaries, or anywhere inside a word too long for a line (a URL);
/// explicit line breaks are kept. At most `maxLines` lines; when the text
/// needs more, the last one holds the rest of the text cut short with an
/// ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

/// The height one line of `text` takes when drawn in `font`: the tallest of
/// the fonts it is set in (Chinese characters in a Latin font come from a
/// fallback font that is taller), never less than `font`'s line spacing.
int lineHeight(const QString& line, const QFont& font);

/// A one-line label whose text is cut short with an ellipsis at the width the
/// label is given, whatever that width is; `text()` keeps the whole text.
class ElidedLineLabel final : public QLabel {
public:
    explicit ElidedLineLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// The text as drawn at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A label of at most `maxLines` lines (see `wrappedLines`) whose height
/// follows its width; `text()` keeps the whole text.
class WrappedLinesLabel final : public QLabel {
public:
    explicit WrappedLinesLabel(int maxLines, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// The lines as drawn at the label's present width.
    QStringList shownLines() const;
    /// The box each of `shownLines` is drawn into, one under the other, each
    /// as high as its own line (`lineHeight`).
    QList<QRect> lineBoxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxLines_;
};

} // namespace blinkpost

/*
 * Lays text out into visual lines and measures how tall each line draws, for two labels that paint
 * their own text. ElidedLineLabel cuts one line with an ellipsis at its present width.
 * WrappedLinesLabel wraps into at most `maxLines` lines, and its height follows its width. Both
 * keep the whole text in `text()` and work out what is shown at sizing and painting time.
 * `heightForWidth` and `lineBoxes` use the same `wrappedLines` and `lineHeight`, so the height a
 * layout reserves matches what is painted, as long as the width is the same.
 */
#include "Blinkpost/NoticeLabels.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace blinkpost {

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
    if (text.isEmpty() || maxLines <= 0)
        return {};
    // Explicit breaks become line separators, which the layout honours.
    QString laidOut = text;
    // CRLF pairs are replaced before lone LF and CR, so "a\r\nb" gives one separator and not two,
    // which would add an empty line.
    laidOut.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator);

    QTextLayout layout(laidOut, font);
    QTextOption option;
    // Breaks at word boundaries first; a break inside a word happens only when that word alone is
    // wider than `width`.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    // The layout leaves trailing spaces and the separator at the end of a line's range; this
    // strips them, so "Hello " plus a separator returns "Hello".
    const auto withoutBreaks = [](QString line) {
        while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
            line.chop(1);
        return line;
    };
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString piece = laidOut.mid(line.textStart(), line.textLength());
        // True when text lies past this line: with 30 characters laid out and a line covering 0 to
        // 12, `more` holds.
        const bool more = line.textStart() + line.textLength() < laidOut.size();
        // With maxLines 4 this is the fourth line and text remains. When the text ends on this
        // line, it is appended whole below.
        if (lines.size() == maxLines - 1 && more) {
            // The last line there is room for: the rest of the text up to its
            // next line break, cut short; an ellipsis says that more follows.
            QString rest = withoutBreaks(laidOut.mid(line.textStart()));
            const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
            if (lineBreak < 0) {
                // With no later break, the whole remainder is elided; `elidedText` adds the
                // ellipsis only when the remainder is wider than `width`.
                lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
                break;
            }
            const QString ellipsis(QChar(0x2026));
            // Text follows a break, so an ellipsis must show even when the part before the break
            // fits. The part is elided within the width minus the ellipsis's advance, and the
            // ellipsis is appended when elision did not add one.
            QString shown = metrics.elidedText(rest.left(lineBreak), Qt::ElideRight,
                                               width - metrics.horizontalAdvance(ellipsis));
            if (!shown.endsWith(ellipsis))
                shown += ellipsis;
            lines.append(shown);
            break;
        }
        lines.append(withoutBreaks(piece));
    }
    // Reached after both `break` paths as well as when the layout runs out of lines.
    layout.endLayout();
    return lines;
}

int lineHeight(const QString& line, const QFont& font) {
    const int spacing = QFontMetrics(font).lineSpacing();
    if (line.isEmpty())
        return spacing;
    // The line's own layout takes its ascent and descent from every font its glyphs use, fallback
    // fonts included, which the base font's metrics alone miss.
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine laid = layout.createLine();
    qreal height = 0;
    if (laid.isValid()) {
        // Puts every character on this one QTextLine, so its ascent and descent cover the whole
        // text.
        laid.setNumColumns(int(line.size()));
        height = laid.ascent() + laid.descent() + QFontMetricsF(font).leading();
    }
    layout.endLayout();
    // For example, a spacing of 16 and a laid-out height of 17.3 give 18; a shorter line still
    // gets 16.
    return std::max(spacing, int(std::ceil(height)));
}

// ---- ElidedLineLabel --------------------------------------------------------

ElidedLineLabel::ElidedLineLabel(QWidget* parent)
    : QLabel(parent) {
    // Ignored horizontally, so layouts can make it narrower than its text because painting elides.
    // Fixed vertically, at the height from `sizeHint`.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLineLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Width of the unelided text plus margins; height from `lineHeight`, so tall fallback glyphs
    // are not clipped.
    return {fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right(),
            lineHeight(text(), font()) + margins.top() + margins.bottom()};
}

QSize ElidedLineLabel::minimumSizeHint() const {
    // Zero width lets the label shrink to nothing; the height stays that of its line.
    return {0, sizeHint().height()};
}

QString ElidedLineLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLineLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    // The line is centred vertically in the contents rectangle, whatever height the layout gives
    // it.
    painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shownText());
}

// ---- WrappedLinesLabel ------------------------------------------------------

WrappedLinesLabel::WrappedLinesLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , maxLines_(maxLines) {
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The flag tells layouts to ask `heightForWidth`, which turns the wrapped line count into a
    // height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappedLinesLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    int height = margins.top() + margins.bottom();
    for (const QString& line :
         wrappedLines(text(), font(), width - margins.left() - margins.right(), maxLines_))
        height += lineHeight(line, font());
    return height;
}

QSize WrappedLinesLabel::sizeHint() const {
    // Uses the present width, clamped to 1 so an unsized label still wraps at a positive width.
    const int width = std::max(this->width(), 1);
    return {width, heightForWidth(width)};
}

QSize WrappedLinesLabel::minimumSizeHint() const {
    // The minimum is one line of the font's spacing, whatever the text.
    return {0, fontMetrics().lineSpacing()};
}

QStringList WrappedLinesLabel::shownLines() const {
    return wrappedLines(text(), font(), contentsRect().width(), maxLines_);
}

QList<QRect> WrappedLinesLabel::lineBoxes() const {
    const QRect area = contentsRect();
    QList<QRect> boxes;
    int top = area.top();
    for (const QString& line : shownLines()) {
        const int height = lineHeight(line, font());
        // Each box spans the full contents width at the height of its own line; the boxes' heights
        // sum to `heightForWidth` at the same width.
        boxes.append(QRect(area.left(), top, area.width(), height));
        top += height;
    }
    return boxes;
}

void WrappedLinesLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QStringList lines = shownLines();
    const QList<QRect> boxes = lineBoxes();
    // Both lists come from `shownLines`, so the counts match; the double bound only guards the
    // index.
    for (qsizetype i = 0; i < lines.size() && i < boxes.size(); ++i)
        painter.drawText(boxes.at(i), int(Qt::AlignLeft | Qt::AlignTop), lines.at(i));
}

} // namespace blinkpost

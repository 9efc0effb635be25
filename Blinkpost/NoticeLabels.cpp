#include "Blinkpost/NoticeLabels.h"

#include <QPainter>
#include <QTextLayout>

namespace blinkpost {

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
    if (text.isEmpty() || maxLines <= 0)
        return {};
    // Explicit breaks become line separators, which the layout honours.
    QString laidOut = text;
    laidOut.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator);

    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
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
        const bool more = line.textStart() + line.textLength() < laidOut.size();
        if (lines.size() == maxLines - 1 && more) {
            // The last line there is room for: the rest of the text up to its
            // next line break, cut short; an ellipsis says that more follows.
            QString rest = withoutBreaks(laidOut.mid(line.textStart()));
            const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
            if (lineBreak < 0) {
                lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
                break;
            }
            const QString ellipsis(QChar(0x2026));
            QString shown = metrics.elidedText(rest.left(lineBreak), Qt::ElideRight,
                                               width - metrics.horizontalAdvance(ellipsis));
            if (!shown.endsWith(ellipsis))
                shown += ellipsis;
            lines.append(shown);
            break;
        }
        lines.append(withoutBreaks(piece));
    }
    layout.endLayout();
    return lines;
}

// ---- ElidedLineLabel --------------------------------------------------------

ElidedLineLabel::ElidedLineLabel(QWidget* parent)
    : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLineLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize ElidedLineLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

QString ElidedLineLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLineLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shownText());
}

// ---- WrappedLinesLabel ------------------------------------------------------

WrappedLinesLabel::WrappedLinesLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , maxLines_(maxLines) {
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappedLinesLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines = int(
        wrappedLines(text(), font(), width - margins.left() - margins.right(), maxLines_).size());
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize WrappedLinesLabel::sizeHint() const {
    const int width = std::max(this->width(), 1);
    return {width, heightForWidth(width)};
}

QSize WrappedLinesLabel::minimumSizeHint() const {
    return {0, fontMetrics().lineSpacing()};
}

QStringList WrappedLinesLabel::shownLines() const {
    return wrappedLines(text(), font(), contentsRect().width(), maxLines_);
}

void WrappedLinesLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect area = contentsRect();
    const int step = fontMetrics().lineSpacing();
    int top = area.top();
    for (const QString& line : shownLines()) {
        painter.drawText(QRect(area.left(), top, area.width(), step),
                         int(Qt::AlignLeft | Qt::AlignTop), line);
        top += step;
    }
}

} // namespace blinkpost

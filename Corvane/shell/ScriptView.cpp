#include "shell/ScriptView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <vector>

namespace corvane {
namespace {

/// `script` as pieces, one per line of the result: whole lines of at most
/// `ScriptView::kPieceLength` characters share a piece, each after a line
/// separator, while it has room for them; a longer line is cut into pieces of
/// its own, never inside a surrogate pair. `numbers` gets, for each piece,
/// the number of the first line that starts in it, 0 when it continues a line.
QString cutIntoPieces(const QString& script, std::vector<int>& numbers) {
    constexpr qsizetype pieceLength = ScriptView::kPieceLength;
    QString pieces;
    pieces.reserve(script.size() + script.size() / pieceLength + 1);
    qsizetype lineStart = 0;
    int line = 0;
    // The characters and lines of the last piece, while it takes more lines.
    qsizetype openLength = -1;
    int openLines = 0;
    while (true) {
        qsizetype lineEnd = script.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = script.size();
        ++line;
        const qsizetype length = lineEnd - lineStart;
        if (length <= pieceLength && openLength >= 0 && openLength + 1 + length <= pieceLength &&
            openLines < ScriptView::kMostLinesPerPiece) {
            pieces += QChar(QChar::LineSeparator);
            pieces += QStringView(script).mid(lineStart, length);
            openLength += 1 + length;
            ++openLines;
        } else {
            qsizetype at = lineStart;
            bool first = true;
            do {
                qsizetype end = qMin(lineEnd, at + pieceLength);
                if (end < lineEnd && script.at(end).isLowSurrogate())
                    --end;
                if (!numbers.empty())
                    pieces += QLatin1Char('\n');
                pieces += QStringView(script).mid(at, end - at);
                numbers.push_back(first ? line : 0);
                first = false;
                at = end;
            } while (at < lineEnd);
            // A piece of a long line takes no more lines after it.
            openLength = length <= pieceLength ? length : -1;
            openLines = 1;
        }
        if (lineEnd >= script.size())
            break;
        lineStart = lineEnd + 1;
    }
    return pieces;
}

} // namespace

/// The strip beside the text that the view paints its line numbers on.
class ScriptView::Gutter final : public QWidget {
public:
    explicit Gutter(ScriptView* view)
        : QWidget(view)
        , view_(view) {}

    QSize sizeHint() const override { return {view_->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { view_->paintGutter(event); }

private:
    ScriptView* view_;
};

ScriptView::ScriptView(const QString& script, QWidget* parent)
    : QPlainTextEdit(parent)
    , gutter_(new Gutter(this))
    , script_(script) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Spaces show as dots: a line pushed on by a long run of them shows it.
    QTextOption option = document()->defaultTextOption();
    option.setFlags(option.flags() | QTextOption::ShowTabsAndSpaces);
    document()->setDefaultTextOption(option);
    std::vector<int> numbers;
    setPlainText(cutIntoPieces(script, numbers));
    // Each piece holds the number of its first line, 0 when it continues one.
    QTextBlock block = document()->firstBlock();
    for (const int number : numbers) {
        if (!block.isValid())
            break;
        block.setUserState(number);
        block = block.next();
    }
    lineCount_ = int(script.count(QLatin1Char('\n'))) + 1;
    setViewportMargins(gutterWidth(), 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, &ScriptView::updateGutter);
}

int ScriptView::lineNumberOfPiece(int blockNumber) const {
    return qMax(0, document()->findBlockByNumber(blockNumber).userState());
}

int ScriptView::lineNumberAt(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const int first = block.userState();
    if (first <= 0)
        return 0;
    const QString text = block.text();
    const qsizetype offset = position - block.position();
    if (offset == 0)
        return first;
    if (offset > text.size() || text.at(offset - 1) != QChar::LineSeparator)
        return 0;
    return first + int(QStringView(text).left(offset).count(QChar::LineSeparator));
}

int ScriptView::gutterWidth() const {
    const int digits = QString::number(lineCount_).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void ScriptView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    gutter_->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

void ScriptView::updateGutter(const QRect& rect, int dy) {
    if (dy != 0)
        gutter_->scroll(0, dy);
    else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
}

void ScriptView::paintGutter(QPaintEvent* event) {
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        const int first = block.userState();
        const QTextLayout* layout = block.layout();
        if (block.isVisible() && bottom >= event->rect().top() && first > 0 && layout) {
            // A row is numbered when a line starts on it: at the piece's start
            // or after a line separator; wrapped rows are not.
            const QString text = block.text();
            int number = first;
            qsizetype counted = 0;
            for (int row = 0; row < layout->lineCount(); ++row) {
                const QTextLine line = layout->lineAt(row);
                const qsizetype start = line.textStart();
                number += int(
                    QStringView(text).mid(counted, start - counted).count(QChar::LineSeparator));
                counted = start;
                const int rowTop = top + qRound(line.y());
                if (rowTop > event->rect().bottom())
                    break;
                const bool startsLine = start == 0 || text.at(start - 1) == QChar::LineSeparator;
                if (startsLine && rowTop + qRound(line.height()) >= event->rect().top())
                    painter.drawText(0, rowTop, gutter_->width() - 4, fontMetrics().height(),
                                     Qt::AlignRight, QString::number(number));
            }
        }
        block = block.next();
        top = bottom;
    }
}

} // namespace corvane

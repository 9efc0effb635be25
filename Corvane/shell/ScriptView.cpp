#include "shell/ScriptView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextBlock>
#include <vector>

namespace corvane {
namespace {

/// `script` with every line longer than `pieceLength` cut into pieces, one
/// per line, never inside a surrogate pair; `firsts` gets, for each piece,
/// whether it starts a line of the script.
QString cutIntoPieces(const QString& script, qsizetype pieceLength, std::vector<bool>& firsts) {
    QString pieces;
    pieces.reserve(script.size() + script.size() / pieceLength + 1);
    qsizetype lineStart = 0;
    while (true) {
        qsizetype lineEnd = script.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = script.size();
        qsizetype at = lineStart;
        bool first = true;
        do {
            qsizetype end = qMin(lineEnd, at + pieceLength);
            if (end < lineEnd && script.at(end).isLowSurrogate())
                --end;
            if (!firsts.empty())
                pieces += QLatin1Char('\n');
            pieces += QStringView(script).mid(at, end - at);
            firsts.push_back(first);
            first = false;
            at = end;
        } while (at < lineEnd);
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
    std::vector<bool> firsts;
    setPlainText(cutIntoPieces(script, kPieceLength, firsts));
    // Each piece holds its line's number, 0 when it continues a line.
    int line = 0;
    QTextBlock block = document()->firstBlock();
    for (const bool first : firsts) {
        if (!block.isValid())
            break;
        if (first)
            ++line;
        block.setUserState(first ? line : 0);
        block = block.next();
    }
    lineCount_ = qMax(1, line);
    setViewportMargins(gutterWidth(), 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, &ScriptView::updateGutter);
}

int ScriptView::lineNumberOfPiece(int blockNumber) const {
    return qMax(0, document()->findBlockByNumber(blockNumber).userState());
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
        if (block.isVisible() && bottom >= event->rect().top() && block.userState() > 0)
            painter.drawText(0, top, gutter_->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.userState()));
        block = block.next();
        top = bottom;
    }
}

} // namespace corvane

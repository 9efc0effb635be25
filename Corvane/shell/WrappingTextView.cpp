#include "shell/WrappingTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <cmath>
#include <memory>

namespace corvane {
namespace {

/// The view's preferred width before a layout gives it one.
constexpr int kPreferredWidth = 360;
/// Beyond this many characters per allowed line the text fills the view
/// whatever its width, and is not laid out again just to learn that.
constexpr int kCharactersPerLineBound = 400;

} // namespace

WrappingTextView::WrappingTextView(const QString& text, int maximumLines, QWidget* parent)
    : QTextEdit(parent)
    , maximumLines_(qMax(1, maximumLines)) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Clicked into it can be scrolled by keys; Tab passes it by, so Return
    // keeps answering the dialog's default button.
    setFocusPolicy(Qt::ClickFocus);
    document()->setDocumentMargin(1);
    setPlainText(text);
    // Drawn on the window's own background, as a label is.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingTextView::heightOfLines(int lines) const {
    const int margins = 2 * frameWidth() + 2 * int(std::ceil(document()->documentMargin())) +
                        viewportMargins().top() + viewportMargins().bottom();
    return lines * fontMetrics().lineSpacing() + margins;
}

int WrappingTextView::heightForWidth(int width) const {
    const int cap = heightOfLines(maximumLines_);
    if (toPlainText().size() > qsizetype(maximumLines_) * kCharactersPerLineBound)
        return cap;
    if (width == cachedWidth_)
        return cachedHeight_;
    // Laid out at the width the text would have, without the view's frame.
    const std::unique_ptr<QTextDocument> probe(document()->clone());
    probe->setDefaultFont(font());
    QTextOption option = probe->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    probe->setDefaultTextOption(option);
    probe->setTextWidth(qMax(1, width - 2 * frameWidth()));
    const int needed = int(std::ceil(probe->size().height())) + 2 * frameWidth();
    cachedWidth_ = width;
    cachedHeight_ = qMin(cap, qMax(needed, heightOfLines(1)));
    return cachedHeight_;
}

QSize WrappingTextView::sizeHint() const {
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

QSize WrappingTextView::minimumSizeHint() const {
    // One line, and room for a scroll bar beside a few characters.
    return {verticalScrollBar()->sizeHint().width() + 6 * fontMetrics().averageCharWidth(),
            heightOfLines(1)};
}

} // namespace corvane

/*
 * Paints each result row by hand from the model's display, description and hint roles, and gives
 * every row the same fixed height whatever its content.
 */
#include "commandbar/CommandRowDelegate.h"

#include "commandbar/CommandListModel.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

void CommandRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Saved and restored around the whole paint so the pen, font and antialiasing set here don't
    // carry into the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // The frame is inset 6 pixels at each side and 1 above and below, which leaves gaps between
    // the highlights of neighbouring rows.
    const QRect frame = option.rect.adjusted(6, 1, -6, -1);
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(QRectF(frame), 8, 8);
        QColor highlight = palette.color(QPalette::Highlight);
        highlight.setAlpha(200);
        painter->fillPath(path, highlight);
    }
    const QColor primary =
        palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    QColor secondary = primary;
    // The description and hint use the name's colour, faded to 80 % on the highlight and 60 %
    // elsewhere.
    secondary.setAlphaF(selected ? 0.8f : 0.6f);

    const QRect content = frame.adjusted(12, 4, -12, -4);
    const QString hint = index.data(CommandListModel::HintRole).toString();
    QFont hintFont = option.font;
    hintFont.setPointSizeF(option.font.pointSizeF() * 0.9);
    // The hint's width plus a 12-pixel gap is taken off the right of the text area, so the name
    // and description are elided before they reach the hint; an empty hint takes no room.
    const int hintWidth = hint.isEmpty() ? 0 : QFontMetrics(hintFont).horizontalAdvance(hint) + 12;
    const QRect texts = content.adjusted(0, 0, -hintWidth, 0);

    QFont nameFont = option.font;
    nameFont.setPointSizeF(option.font.pointSizeF() * 1.1);
    nameFont.setWeight(QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    QFont descriptionFont = option.font;
    descriptionFont.setPointSizeF(option.font.pointSizeF() * 0.9);
    const QFontMetrics descriptionMetrics(descriptionFont);

    const QString name = index.data(Qt::DisplayRole).toString();
    const QString description = index.data(CommandListModel::DescriptionRole).toString();
    const int lines =
        nameMetrics.height() + (description.isEmpty() ? 0 : descriptionMetrics.height());
    // The name and description are centred as one block; without a description only the name's
    // height counts, so the name alone sits in the middle.
    int y = texts.top() + (texts.height() - lines) / 2;

    painter->setPen(primary);
    painter->setFont(nameFont);
    painter->drawText(QRect(texts.left(), y, texts.width(), nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, texts.width()));
    y += nameMetrics.height();
    if (!description.isEmpty()) {
        painter->setPen(secondary);
        painter->setFont(descriptionFont);
        // Elided in the middle so both ends of a long description stay readable.
        painter->drawText(
            QRect(texts.left(), y, texts.width(), descriptionMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            descriptionMetrics.elidedText(description, Qt::ElideMiddle, texts.width()));
    }
    if (!hint.isEmpty()) {
        painter->setPen(secondary);
        painter->setFont(hintFont);
        painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, hint);
    }
    painter->restore();
}

QSize CommandRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const {
    // The index is ignored: every row is rowHeight tall and as wide as the view offers.
    return {option.rect.width(), rowHeight};
}

} // namespace corvane

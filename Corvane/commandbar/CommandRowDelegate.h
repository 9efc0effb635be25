#pragma once

#include <QStyledItemDelegate>

namespace corvane {

/// A plain drawing of one result row: the name over the description at the
/// left, the keyword or run hint at the right, a rounded highlight behind the
/// selected row. External texts are drawn as plain text.
class CommandRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// The height of every row.
    static constexpr int rowHeight = 46;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace corvane

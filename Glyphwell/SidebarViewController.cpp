/*
 * Shows the picker's categories as a one-column list. A list model holds one Node per category,
 * and a delegate paints each row with a highlight-tinted icon and an elided title. The controller
 * passes selection changes to its delegate, so the grid shows the chosen category. Row 0 is
 * selected on the event loop's next turn, and each selection change clears the window controller's
 * search field with its signals blocked.
 */
#include "SidebarViewController.h"

#include "FieldEditor.h"
#include "WindowController.h"
#include "base/OverlayScrollBar.h"
#include "base/SymbolImages.h"

#include <QListView>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace glyphwell {

void NodeListModel::append(const Node& node) {
    const int row = int(content_.size());
    // The rows are announced before and after the append, so attached views update.
    beginInsertRows({}, row, row);
    content_.append(node);
    endInsertRows();
}

int NodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(content_.size());
}

QVariant NodeListModel::data(const QModelIndex& index, int role) const {
    // Rows out of range give an empty variant instead of reaching content_.at.
    if (!index.isValid() || index.row() >= content_.size())
        return {};
    const Node& node = content_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return node.title;
    case Qt::UserRole:
        return index.row();
    case Qt::ToolTipRole:
        return node.title;
    default:
        return {};
    }
}

SidebarRowDelegate::SidebarRowDelegate(const corvane::SymbolImages& images, QObject* parent)
    : QStyledItemDelegate(parent)
    , images_(images) {}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The delegate draws only rows of a NodeListModel; rows of any other model paint nothing.
    const auto* model = qobject_cast<const NodeListModel*>(index.model());
    if (!model)
        return;
    const Node& node = model->content().at(index.row());
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row is inset 6 px at the sides and 1 px at top and bottom. A selection is drawn as a
    // rounded rect in the highlight colour at 22 % alpha.
    const QRectF row = QRectF(option.rect).adjusted(6, 1, -6, -1);
    if (selected) {
        QColor fill = palette.color(QPalette::Highlight);
        fill.setAlphaF(0.22f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(row, 5, 5);
    }
    // The icon is rendered at the paint device's pixel ratio, or at 1.0 when the painter has no
    // device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage icon =
        images_.image(node.symbolName, palette.color(QPalette::Highlight), {13}, ratio);
    // A missing icon still reserves 16 × 16, so titles line up whether or not the image exists.
    // Positions are rounded to whole pixels.
    const QSizeF iconSize = icon.isNull() ? QSizeF(16, 16) : icon.deviceIndependentSize();
    const QPointF iconTopLeft(qRound(row.left() + 6),
                              qRound(row.center().y() - iconSize.height() / 2));
    if (!icon.isNull())
        painter->drawImage(iconTopLeft, icon);
    // The text starts 6 px after the icon and runs to the row's right edge. For example, an option
    // rect at x = 0 gives a row left of 6 and an icon at 12; a 16 px icon then puts the text at 12
    // + 16 + 6 = 34.
    const QRectF text(iconTopLeft.x() + iconSize.width() + 6, row.top(),
                      row.right() - (iconTopLeft.x() + iconSize.width() + 6), row.height());
    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(option.font);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(node.title, Qt::ElideRight, int(text.width())));
    painter->restore();
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

SidebarViewController::SidebarViewController(const PickerServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(new NodeListModel(this))
    , outlineView_(new QListView(this)) {
    // There is one row per category, in allCategories order, so row 0 is the first category.
    for (Symbol::Category category : Symbol::allCategories())
        model_->append(Node::forCategory(category));

    outlineView_->setModel(model_);
    outlineView_->setItemDelegate(new SidebarRowDelegate(services.images, outlineView_));
    outlineView_->setSelectionMode(QAbstractItemView::SingleSelection);
    outlineView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outlineView_->setUniformItemSizes(true);
    outlineView_->setFrameShape(QFrame::NoFrame);
    outlineView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    corvane::OverlayScrollBar::install(outlineView_);
    outlineView_->setSpacing(0);
    outlineView_->setContentsMargins(0, 6, 0, 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(outlineView_);

    connect(outlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionDidChange(); });

    // After the window controller has wired the panes and configured the grid.
    QTimer::singleShot(0, this, [this] {
        const QModelIndexList selected = outlineView_->selectionModel()->selectedRows();
        // Row 0 is selected unless it is already the only selection. Selecting it goes through
        // selectionChanged, so the delegate is asked to show that category.
        if (selected.size() != 1 || selected.front().row() != 0)
            outlineView_->selectionModel()->select(model_->index(0),
                                                   QItemSelectionModel::ClearAndSelect);
        // The current index moves without touching the selection, so keyboard navigation starts
        // from row 0.
        outlineView_->selectionModel()->setCurrentIndex(model_->index(0),
                                                        QItemSelectionModel::NoUpdate);
    });
}

void SidebarViewController::selectionDidChange() {
    const QModelIndexList selected = outlineView_->selectionModel()->selectedRows();
    // Under single selection, the first selected row is the only one. With no delegate set, the
    // grid is not told.
    if (!selected.isEmpty() && delegate)
        delegate->show(model_->content().at(selected.front().row()));
    // Emptied in code: no search runs, the grid already shows the whole category.
    if (windowController && windowController->searchField()) {
        const QSignalBlocker quiet(windowController->searchField());
        windowController->searchField()->clear();
    }
}

} // namespace glyphwell

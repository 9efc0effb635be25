#pragma once

#include "Node.h"
#include "PickerServices.h"
#include "WindowController.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QListView;

namespace glyphwell {

/// The sidebar's entries, one row per `Node` (display role: the title;
/// `Qt::UserRole`: the node's index in `content`).
class NodeListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void append(const Node& node);
    const QList<Node>& content() const { return content_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Node> content_;
};

/// Draws one sidebar row, 24 px high: the category's icon in the accent
/// colour, then its title.
class SidebarRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 24;
    SidebarRowDelegate(const corvane::SymbolImages& images, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const corvane::SymbolImages& images_;
};

/// The left-hand pane of the icon picker: the 28 categories. Choosing one
/// shows it in the grid (`delegate`) and empties the picker's search field.
/// "All" is selected on the first turn of the event loop after loading.
class SidebarViewController final : public QWidget {
    Q_OBJECT
public:
    explicit SidebarViewController(const PickerServices& services, QWidget* parent = nullptr);

    QListView* outlineView() const { return outlineView_; }
    const QList<Node>& content() const { return model_->content(); }

    /// Shows the chosen category; set by the window controller. Held weakly.
    SidebarController* delegate = nullptr;
    /// The picker's window controller, whose search field a category change
    /// empties; set by the window controller.
    QPointer<WindowController> windowController;

private:
    void selectionDidChange();

    NodeListModel* model_;
    QListView* outlineView_;
};

} // namespace glyphwell

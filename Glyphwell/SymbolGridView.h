#pragma once

#include <QListView>

namespace glyphwell {

/// The grid of symbol cells: rows of 44 × 36 cells spread over the width with
/// at least 15 px between them, 15 px between rows and around the edges.
/// Single selection that can never be emptied by the user. Selections made
/// in code (`selectInCode`, model resets) report nothing; every change the
/// user makes is reported by `userSelectedRows`.
class SymbolGridView final : public QListView {
    Q_OBJECT
public:
    static constexpr int spacing = 15;

    explicit SymbolGridView(QWidget* parent = nullptr);

    /// Selects `row` alone (none: clears) without reporting it.
    void selectInCode(int row);
    /// Runs `change` (a reload, a reselection) without reporting selection changes.
    void withoutReports(const std::function<void()>& change);
    /// The selected rows in ascending order.
    QList<int> selectedRows() const;
    void setModel(QAbstractItemModel* model) override;

signals:
    /// The user changed the selection; `rows` is the new selection.
    void userSelectedRows(const QList<int>& rows);
    /// The user double-clicked the cell at `row`, which was selected.
    void selectedRowDoubleClicked(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateGrid();
    int quiet_ = 0;
};

} // namespace glyphwell

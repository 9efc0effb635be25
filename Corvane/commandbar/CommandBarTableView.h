#pragma once

#include <QListView>

namespace corvane {

class MouseSelectionDelegate;

/// The command bar's result list: one column of rows that follow the mouse
/// pointer (moving over a row selects it, while the keyboard focus stays in
/// the search field) and run when clicked. A move or click outside every row
/// changes nothing.
class CommandBarTableView final : public QListView {
    Q_OBJECT
public:
    explicit CommandBarTableView(QWidget* parent = nullptr);

    /// Who runs a clicked row; none only selects it.
    void setMouseSelectionDelegate(MouseSelectionDelegate* delegate) {
        mouseSelectionDelegate_ = delegate;
    }
    MouseSelectionDelegate* mouseSelectionDelegate() const { return mouseSelectionDelegate_; }

    /// Selects exactly the row at `position` (viewport coordinates); nothing
    /// changes when no row is there.
    void selectRowUnderMouse(const QPoint& position);
    /// The selected row; -1 when none.
    int selectedRow() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MouseSelectionDelegate* mouseSelectionDelegate_ = nullptr;
    /// Whether the button went down on a row, so its release runs the row.
    bool pressedOnRow_ = false;
};

} // namespace corvane

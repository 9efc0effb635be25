#pragma once

#include "SymbolCollectionViewController.h"

#include <QPointer>
#include <QSplitter>

namespace glyphwell {

/// The picker's content: the sidebar on the left, the grid on the right. It
/// turns the user's selection of a cell into a pick: reports the symbol to
/// the grid's picker delegate and ends the sheet that holds the picker.
class SplitViewController final : public QSplitter {
    Q_OBJECT
public:
    explicit SplitViewController(QWidget* parent = nullptr);

    /// The grid; set by the window controller when it wires the panes.
    QPointer<SymbolCollectionViewController> symbolCollectionViewController;

    /// The user selected `rows` in the grid.
    void collectionViewDidSelectItems(const QList<int>& rows);
};

} // namespace glyphwell

#pragma once

#include "GlyphwellDelegate.h"
#include "Node.h"
#include "PickerServices.h"
#include "SearchableNames.h"

#include <QAbstractListModel>
#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace glyphwell {

class FieldEditor;
class SymbolGridView;

/// The names the grid shows, one row each (tool tip and `Qt::UserRole`: the name).
class SymbolListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setNames(const QStringList& names);
    const QStringList& names() const { return names_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList names_;
};

/// The right-hand pane of the icon picker: the title, the search field, the
/// optional colour button and the grid of the shown category's symbols. It
/// restores the current symbol when a category is shown, narrows the grid as
/// the search text changes, tints every cell with the chosen colour and
/// reports a double click on the selected cell. Single clicks are reported
/// by the split view (`userSelectedRows` of the grid).
class SymbolCollectionViewController final : public QWidget, public SidebarController {
    Q_OBJECT
public:
    explicit SymbolCollectionViewController(const PickerServices& services,
                                            QWidget* parent = nullptr);
    ~SymbolCollectionViewController() override;

    SymbolGridView* collectionView() const { return collectionView_; }
    QLabel* titleField() const { return titleField_; }
    FieldEditor* searchField() const { return searchField_; }
    QToolButton* colorPanelButton() const { return colorPanelButton_; }

    /// All names of the shown category, and the names shown now.
    const QStringList& originalSymbolsName() const { return originalSymbolsName_; }
    const QStringList& symbolsName() const { return symbolsName_; }

    /// Tint of every symbol image; starts as the label colour.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    /// Whether the user took a colour from the colour panel.
    bool isColorChanged() const { return isColorChanged_; }
    /// The colour panel's colour (meaningful once `isColorChanged`).
    QColor panelColor() const { return panelColor_; }

    /// The symbol the form had when the picker opened.
    std::optional<QString> currentSymbolName() const { return currentSymbolName_; }
    void setCurrentSymbolName(std::optional<QString> name) { currentSymbolName_ = std::move(name); }
    /// The selection last made or restored (rows).
    std::optional<QList<int>> currentSelected() const { return currentSelected_; }
    void setCurrentSelected(std::optional<QList<int>> rows) { currentSelected_ = std::move(rows); }

    /// Receives picks (the picker's window controller); held weakly.
    QPointer<GlyphwellDelegate> pickerDelegate;

    /// Whether the cell of `name` shows the selection mark without being
    /// selected: the current symbol's cell while nothing is selected.
    bool showsMarkFor(const QString& name) const;

    /// Shows the category of `node` and restores the current symbol.
    void show(const Node& node) override;
    /// Narrows the shown names to the search field's text.
    void searchAction();
    /// Opens the colour panel; its colour changes tint the grid at once.
    void showColorPanel();
    /// Takes a colour from the colour panel.
    void updateColor(const QColor& color);
    /// Reports the selected cell (a double click on it).
    void confirmSelection();
    /// The colour panel, once opened.
    QColorDialog* colorPanel() const { return colorPanel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reload(const QStringList& names);
    void selectCurrentSymbol();
    bool handleEscapeInSearchField();

    const PickerServices services_;
    SymbolListModel* model_;
    SymbolGridView* collectionView_;
    QLabel* titleField_;
    FieldEditor* searchField_;
    QToolButton* colorPanelButton_;
    QPointer<QColorDialog> colorPanel_;

    QStringList originalSymbolsName_;
    /// `originalSymbolsName_` ready for searching; made at the first search
    /// of a category (it needs the keyword table, which may still be loading).
    std::optional<SearchableNames> searchable_;
    QStringList symbolsName_;
    QColor color_;
    QColor panelColor_;
    bool isColorChanged_ = false;
    std::optional<QString> currentSymbolName_;
    std::optional<QList<int>> currentSelected_;
};

} // namespace glyphwell

/*
 * Drives the picker's grid pane. show reads a category's names from the catalogue, keeps them as
 * the full list, reloads the model without selection reports and then reselects the current
 * symbol. Typing narrows the list through a SearchableNames built lazily once per category, and
 * the colour panel retints the viewport as it changes. A double click on the selected cell reports
 * the name and any panel colour to the picker delegate, then ends the sheet; Escape in an empty
 * search field also ends the sheet.
 */
#include "SymbolCollectionViewController.h"

#include "FieldEditor.h"
#include "Sheets.h"
#include "SymbolCatalogue.h"
#include "SymbolGridView.h"
#include "SymbolView.h"
#include "base/SymbolImages.h"

#include <QAction>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace glyphwell {

void SymbolListModel::setNames(const QStringList& names) {
    beginResetModel();
    names_ = names;
    endResetModel();
}

int SymbolListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(names_.size());
}

// Only the tool tip, UserRole and accessible-text roles carry the name. The display role is empty,
// so what a cell shows comes from the SymbolView delegate.
QVariant SymbolListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size())
        return {};
    if (role == Qt::ToolTipRole || role == Qt::UserRole || role == Qt::AccessibleTextRole)
        return names_.at(index.row());
    return {};
}

SymbolCollectionViewController::SymbolCollectionViewController(const PickerServices& services,
                                                               QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , model_(new SymbolListModel(this))
    , collectionView_(new SymbolGridView(this))
    , titleField_(new QLabel(this))
    , searchField_(new FieldEditor(this))
    , colorPanelButton_(new QToolButton(this))
    , color_(palette().color(QPalette::WindowText)) {
    titleField_->setTextFormat(Qt::PlainText);
    QFont titleFont = titleField_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleField_->setFont(titleFont);

    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setMinimumWidth(180);
    // Both icon images are rendered at the widget's device pixel ratio.
    const qreal ratio = devicePixelRatioF();
    const QImage glass = services_.images.image(
        QStringLiteral("magnifyingglass"), palette().color(QPalette::PlaceholderText), {12}, ratio);
    searchField_->addAction(QIcon(QPixmap::fromImage(glass)), QLineEdit::LeadingPosition);
    // The filter lets Escape in the search field reach eventFilter before the line edit handles
    // it.
    searchField_->installEventFilter(this);

    colorPanelButton_->setToolTip(tr("Color"));
    colorPanelButton_->setAutoRaise(true);
    // The local is named palette, so the widget's palette must be reached through this->.
    const QImage palette = services_.images.image(
        QStringLiteral("paintpalette"), this->palette().color(QPalette::WindowText), {16}, ratio);
    colorPanelButton_->setIcon(QIcon(QPixmap::fromImage(palette)));
    colorPanelButton_->setIconSize(QSize(20, 20));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(15, 12, 15, 4);
    header->addWidget(titleField_, 1);
    header->addWidget(colorPanelButton_);
    header->addWidget(searchField_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(collectionView_, 1);

    // Model first, then the cell delegate: the grid reports user selections
    // once it has a model.
    collectionView_->setModel(model_);
    collectionView_->setItemDelegate(new SymbolView(services_.images, *this, collectionView_));
    // This fires only for a double click on a cell that is already selected. Single clicks go out
    // as userSelectedRows.
    connect(collectionView_, &SymbolGridView::selectedRowDoubleClicked, this,
            [this] { confirmSelection(); });
    // Every text change filters again at once, with no delay.
    connect(searchField_, &QLineEdit::textChanged, this, [this] { searchAction(); });
    connect(colorPanelButton_, &QToolButton::clicked, this, [this] { showColorPanel(); });

    // The keyword table loads in the background so the first search is quick.
    services_.catalogue.preloadKeywords();
}

SymbolCollectionViewController::~SymbolCollectionViewController() = default;

void SymbolCollectionViewController::setColor(const QColor& color) {
    color_ = color;
    // Only the viewport is repainted; cells read the colour when they are painted.
    collectionView_->viewport()->update();
}

bool SymbolCollectionViewController::showsMarkFor(const QString& name) const {
    // The mark disappears as soon as any cell is selected, even a different one.
    return currentSymbolName_ && *currentSymbolName_ == name &&
           collectionView_->selectedRows().isEmpty();
}

void SymbolCollectionViewController::show(const Node& node) {
    const QStringList names = services_.catalogue.symbolNames(node.category);
    originalSymbolsName_ = names;
    // Dropping searchable_ makes the next search rebuild it from the new category's names.
    searchable_.reset();
    reload(names);
    // Must follow reload, because the current symbol's row is looked up in the names just shown.
    selectCurrentSymbol();
}

void SymbolCollectionViewController::searchAction() {
    // The selection is not restored; the current symbol's cell is marked.
    const QString query = searchField_->text();
    // A query of only spaces counts as empty: it restores the whole category without building
    // searchable_.
    if (SymbolCatalogue::foldedQuery(query).isEmpty()) {
        reload(originalSymbolsName_);
        return;
    }
    // Built at the first real search of a category. This blocks if the keyword table is still
    // loading.
    if (!searchable_)
        searchable_ = services_.catalogue.searchable(originalSymbolsName_);
    reload(searchable_->filter(query));
}

void SymbolCollectionViewController::reload(const QStringList& names) {
    symbolsName_ = names;
    // The model reset runs under withoutReports, so the selection it clears is not reported as a
    // user pick.
    collectionView_->withoutReports([&] { model_->setNames(names); });
}

void SymbolCollectionViewController::selectCurrentSymbol() {
    // When the current symbol is unset or not among the shown names, the grid only scrolls to the
    // top, and currentSelected_ keeps its old value.
    const qsizetype row = currentSymbolName_ ? symbolsName_.indexOf(*currentSymbolName_) : -1;
    if (row < 0) {
        collectionView_->scrollToTop();
        return;
    }
    currentSelected_ = QList<int>{int(row)};
    collectionView_->selectInCode(int(row));
    // Lay the cells out now, so the scroll knows where the cell lies.
    collectionView_->doItemsLayout();
    collectionView_->scrollTo(model_->index(int(row)), QAbstractItemView::PositionAtCenter);
}

void SymbolCollectionViewController::showColorPanel() {
    if (!colorPanel_) {
        // Created once and kept as a child of this pane; later calls only show and raise it.
        colorPanel_ = new QColorDialog(this);
        colorPanel_->setWindowFlag(Qt::Tool);
        colorPanel_->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel);
        // Every change is sent while the user drags, so the grid follows at once.
        connect(colorPanel_, &QColorDialog::currentColorChanged, this,
                [this](const QColor& color) { updateColor(color); });
    }
    colorPanel_->show();
    colorPanel_->raise();
    colorPanel_->activateWindow();
}

void SymbolCollectionViewController::updateColor(const QColor& color) {
    // Once set, isColorChanged_ stays true, so every later pick carries the panel colour.
    isColorChanged_ = true;
    panelColor_ = color;
    setColor(color);
    // Reselects the remembered row without a report when the grid's selection differs from it. For
    // example, with currentSelected_ [5] and nothing selected, row 5 is selected again. A row past
    // the shown names is skipped.
    if (currentSelected_ && !currentSelected_->isEmpty() &&
        currentSelected_->front() < symbolsName_.size() &&
        collectionView_->selectedRows() != QList<int>{currentSelected_->front()}) {
        collectionView_->selectInCode(currentSelected_->front());
    }
}

void SymbolCollectionViewController::confirmSelection() {
    const QList<int> rows = collectionView_->selectedRows();
    if (rows.isEmpty())
        return;
    // Only the lowest selected row counts; the grid allows a single selection.
    const QString name = symbolsName_.at(rows.front());
    if (pickerDelegate)
        pickerDelegate->didSelect(name,
                                  isColorChanged_ ? std::optional(panelColor_) : std::nullopt);
    // The sheet ends even when no delegate is set.
    endSheet(this, SheetPicked);
}

bool SymbolCollectionViewController::handleEscapeInSearchField() {
    if (!searchField_->text().isEmpty()) {
        // The search field's usual Escape: clear the text, which shows the whole category.
        searchField_->clear();
        return true;
    }
    // With the field already empty, Escape ends the sheet with the same code as a pick.
    endSheet(this, SheetPicked);
    return true;
}

bool SymbolCollectionViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Escape is caught; Escape with modifiers goes on to the line edit.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return handleEscapeInSearchField();
    }
    return QWidget::eventFilter(watched, event);
}

void SymbolCollectionViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closes the panel when the pane hides, so it does not stay on screen after the picker closes.
    if (colorPanel_ && colorPanel_->isVisible())
        colorPanel_->close();
}

} // namespace glyphwell

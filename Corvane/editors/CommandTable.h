#pragma once

#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "editors/CommandEditing.h"
#include "editors/CommandForms.h"
#include "editors/FormParts.h"
#include "editors/KeywordEditing.h"
#include "editors/SelectedCommand.h"
#include "model/CommandFile.h"
#include "model/SyncStore.h"
#include "platform/Queues.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

/// The rows of a command table: one per stored item, in store order, with
/// the name (and icon) and the keyword, which is edited in place and written
/// through to the store on every change.
template <SyncItem Item> class CommandTableModel final : public QAbstractTableModel {
public:
    enum Column { NameColumn, KeywordColumn };

    CommandTableModel(SyncStore<Item>& store, const SymbolImages& images, QObject* parent)
        : QAbstractTableModel(parent)
        , store_(store)
        , images_(images)
        , ids_(idsOf(store.items())) {
        connect(&store_, &SyncStoreBase::itemsChanged, this, [this] { followStore(); });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(store_.items().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Item& item = store_.items().at(index.row());
        if (index.column() == NameColumn) {
            if (role == Qt::DisplayRole)
                return item.name; // shown as stored, never looked up
            if (role == Qt::DecorationRole)
                return symbolIcon(images_, item.icon, QPalette().color(QPalette::Text), 14);
        } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return item.keyword;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == NameColumn ? Corvane::tr("Name") : Corvane::tr("Keyword");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (index.column() == KeywordColumn)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != KeywordColumn || index.row() >= rowCount())
            return false;
        writeKeyword<Item>(store_, store_.items().at(index.row()), value.toString());
        return true;
    }

    /// The stored item of `row`.
    const Item& item(int row) const { return store_.items().at(row); }

private:
    static QList<QUuid> idsOf(const QList<Item>& items) {
        QList<QUuid> ids;
        for (const Item& item : items)
            ids.append(item.id);
        return ids;
    }

    /// The same rows with new values are only redrawn, so an open keyword
    /// editor survives the store's save; other changes rebuild the rows.
    void followStore() {
        const QList<QUuid> ids = idsOf(store_.items());
        if (ids == ids_) {
            if (!ids.isEmpty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
            return;
        }
        beginResetModel();
        ids_ = ids;
        endResetModel();
    }

    SyncStore<Item>& store_;
    const SymbolImages& images_;
    QList<QUuid> ids_;
};

/// The view of a command table. Below its last row it always keeps an empty
/// band, reached by scrolling to the end when the rows fill the view, so that
/// a click below the rows (where the table's own menu is) stays possible
/// however many commands there are.
class CommandTableView final : public QTableView {
public:
    CommandTableView() { setVerticalScrollMode(QAbstractItemView::ScrollPerPixel); }

    /// The height of the empty band: two rows.
    int emptyBandHeight() const { return 2 * verticalHeader()->defaultSectionSize(); }

protected:
    void updateGeometries() override {
        // The base sets the range the rows alone need, which would pull a view
        // scrolled into the band back to the last row.
        const int scrolled = verticalScrollBar()->value();
        QTableView::updateGeometries();
        const int rows = verticalHeader()->length();
        const int shown = viewport()->height();
        if (shown - rows < emptyBandHeight()) {
            verticalScrollBar()->setRange(0, std::max(0, rows + emptyBandHeight() - shown));
            verticalScrollBar()->setValue(scrolled);
        }
    }
};

/// The table of one store's commands in a settings pane: the keyword edited
/// in place, a row menu (Update, Export, Delete), a double click to update,
/// and a table menu to import commands and export them all, shown on the
/// space below the rows and on the column header, so it is there however
/// many rows fill the table.
template <SyncItem Item> class CommandTable final : public QWidget {
public:
    struct Config {
        int minTableViewHeight = 298;
        CommandForm::Factory form;
        QString formTitle; ///< the update sheet's title format, with one "%@"
        QString filename;  ///< the stem of the Export All file name
    };

    CommandTable(SyncStore<Item>& store, const SymbolImages& images, Config config,
                 SelectedCommand<Item>& selected, QWidget* parent = nullptr)
        : QWidget(parent)
        , store_(store)
        , config_(std::move(config))
        , selected_(selected)
        , model_(new CommandTableModel<Item>(store, images, this))
        , view_(new CommandTableView) {
        platform::assertMainThread("CommandTable");
        view_->setObjectName(QStringLiteral("commandTable"));
        view_->setModel(model_);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
        view_->setItemDelegateForColumn(CommandTableModel<Item>::KeywordColumn,
                                        new KeywordDelegate(view_));
        view_->verticalHeader()->hide();
        view_->setShowGrid(false);
        view_->setAlternatingRowColors(true);
        view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        view_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        view_->horizontalHeader()->resizeSection(1, 110);
        view_->horizontalHeader()->setHighlightSections(false);
        view_->setMinimumHeight(config_.minTableViewHeight);
        view_->setContextMenuPolicy(Qt::CustomContextMenu);
        view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);

        QObject::connect(view_, &QWidget::customContextMenuRequested, this,
                         [this](const QPoint& at) { showMenu(at); });
        QObject::connect(view_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
                         [this](const QPoint& at) {
                             QHeaderView* header = view_->horizontalHeader();
                             makeMenu(-1)->popup(header->viewport()->mapToGlobal(at));
                         });
        QObject::connect(view_, &QAbstractItemView::doubleClicked, this,
                         [this](const QModelIndex& index) {
                             if (index.column() == CommandTableModel<Item>::NameColumn)
                                 update(model_->item(index.row()).id);
                         });
        // The view keeps its selection model across resets of the rows.
        QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         [this] { selectionChanged(); });
        // A reset clears the highlighted row without telling the selection
        // model's observers; the selection follows its command's identifier.
        QObject::connect(model_, &QAbstractItemModel::modelReset, this,
                         [this] { reselectAfterReset(); });
    }

    CommandTableView* view() const { return view_; }

    /// The row menu's and the table menu's entries for `row` (-1: no row).
    QMenu* makeMenu(int row) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (row >= 0) {
            const Item item = model_->item(row);
            menu->addAction(Corvane::tr("Update"), this, [this, item] { update(item.id); });
            menu->addAction(Corvane::tr("Export"), this,
                            [this, item] { store_.exportItem(item, window()); });
            menu->addSeparator();
            menu->addAction(Corvane::tr("Delete"), this, [this, item] { confirmDelete(item); });
        } else {
            menu->addAction(Corvane::tr("Import Commands") + QStringLiteral("…"), this,
                            [this] { store_.importItems(window()); });
            menu->addSeparator();
            menu->addAction(Corvane::tr("Export All") + QStringLiteral("…"), this,
                            [this] { exportAll(); });
        }
        return menu;
    }

    /// Opens the update sheet for the stored command with `id`; nothing when
    /// the store no longer holds it.
    void update(const QUuid& id) {
        store_.setEditingItemWithContextMenu(store_.item(id));
        const std::optional<Item>& editing = store_.editingItemWithContextMenu();
        if (!editing)
            return;
        CommandForm* form = config_.form(window(), fillFormat(config_.formTitle, {editing->name}));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->open();
    }

    /// "Are you sure you want to delete command “name”?"
    static QString deleteConfirmationTitle(const std::optional<Item>& deleting) {
        if (!deleting)
            return Corvane::tr("Are you sure you want to delete this command?");
        const QString format = Corvane::tr("Are you sure you want to delete command “%@”?");
        return Corvane::translate(fillFormat(format, {deleting->name}));
    }

    /// Asks, in a window-modal dialog, before deleting `item`.
    QMessageBox* confirmDelete(const Item& item) {
        deleting_ = item;
        auto* box =
            new QMessageBox(QMessageBox::Warning, QString(), deleteConfirmationTitle(deleting_),
                            QMessageBox::Cancel, window());
        box->setObjectName(QStringLiteral("deleteConfirmation"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QPushButton* remove = box->addButton(Corvane::tr("Delete"), QMessageBox::DestructiveRole);
        QObject::connect(remove, &QPushButton::clicked, this, [this] { deleteConfirmed(); });
        box->open();
        return box;
    }

    /// Export All: the stem, "-", the local time as "yyyyMMdd-HHmm", ".json".
    void exportAll() { store_.exportItems(CommandFile::listFileName(config_.filename), window()); }

private:
    void showMenu(const QPoint& at) {
        const QModelIndex index = view_->indexAt(at);
        makeMenu(index.isValid() ? index.row() : -1)->popup(view_->viewport()->mapToGlobal(at));
    }

    void deleteConfirmed() {
        if (!deleting_)
            return;
        store_.removeItem(deleting_->identifier);
        store_.setEditingItemWithToolbar(std::nullopt);
        selected_.set(std::nullopt);
    }

    /// Highlights the row of the selected command's identifier again; when
    /// that command is gone, the pane's selection is emptied.
    void reselectAfterReset() {
        const std::optional<Item>& selected = selected_.get();
        if (!selected)
            return;
        const QList<Item>& items = store_.items();
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).identifier == selected->identifier) {
                const QModelIndex index = model_->index(row, CommandTableModel<Item>::NameColumn);
                view_->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        }
        store_.setEditingItemWithToolbar(std::nullopt);
        selected_.set(std::nullopt);
    }

    void selectionChanged() {
        const QModelIndexList rows = view_->selectionModel()->selectedRows();
        if (rows.isEmpty()) {
            store_.setEditingItemWithToolbar(std::nullopt);
            selected_.set(std::nullopt);
            return;
        }
        selected_.set(store_.item(model_->item(rows.first().row()).id));
    }

    SyncStore<Item>& store_;
    Config config_;
    SelectedCommand<Item>& selected_;
    CommandTableModel<Item>* model_;
    CommandTableView* view_;
    std::optional<Item> deleting_;
};

} // namespace corvane

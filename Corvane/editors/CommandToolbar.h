#pragma once

#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "editors/CommandForms.h"
#include "editors/CommandTable.h"
#include "editors/FormParts.h"
#include "editors/SelectedCommand.h"
#include "model/SyncStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>

namespace corvane {

/// The five buttons of a command pane's header: new, import one command,
/// update, export and delete the selected command (the last three only
/// while a command is selected).
template <SyncItem Item> class CommandToolbar final : public QWidget {
public:
    CommandToolbar(SelectedCommand<Item>& selected, SyncStore<Item>& store,
                   const SymbolImages& images, CommandForm::Factory form, QString newFormTitle,
                   QString updateFormTitle, QWidget* parent = nullptr)
        : QWidget(parent)
        , selected_(selected)
        , store_(store)
        , form_(std::move(form))
        , newFormTitle_(std::move(newFormTitle))
        , updateFormTitle_(std::move(updateFormTitle)) {
        platform::assertMainThread("CommandToolbar");
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        newButton = addButton(row, images, "new", "plus", newFormTitle_);
        importButton = addButton(row, images, "import", "square.and.arrow.down",
                                 Corvane::tr("Import Command") + QStringLiteral("…"));
        updateButton = addButton(row, images, "update", "pencil", Corvane::tr("Update"));
        exportButton =
            addButton(row, images, "export", "square.and.arrow.up", Corvane::tr("Export"));
        deleteButton = addButton(row, images, "delete", "minus", Corvane::tr("Delete"));
        deleteButton->setAutoRaise(true); // the platform's plain button style

        QObject::connect(newButton, &QToolButton::clicked, this, [this] { showNewForm(); });
        QObject::connect(importButton, &QToolButton::clicked, this,
                         [this] { store_.importItem(window()); });
        QObject::connect(updateButton, &QToolButton::clicked, this, [this] { update(); });
        QObject::connect(exportButton, &QToolButton::clicked, this, [this] {
            if (selected_.get())
                store_.exportItem(*selected_.get(), window()); // the copy the selection holds
        });
        QObject::connect(deleteButton, &QToolButton::clicked, this, [this] { confirmDelete(); });
        QObject::connect(&selected_, &SelectionNotifier::changed, this,
                         [this] { followSelection(); });
        followSelection();
    }

    QToolButton* newButton;
    QToolButton* importButton;
    QToolButton* updateButton;
    QToolButton* exportButton;
    QToolButton* deleteButton;

    /// The new-command sheet; while it is open the plus button does nothing.
    CommandForm* showNewForm() {
        if (newForm_)
            return newForm_;
        newForm_ = form_(window(), newFormTitle_);
        newForm_->setAttribute(Qt::WA_DeleteOnClose);
        newForm_->open();
        return newForm_;
    }

    /// Opens the update sheet for the selected command as the store now
    /// holds it; nothing when it has left the store.
    CommandForm* update() {
        if (!selected_.get())
            return nullptr;
        store_.setEditingItemWithToolbar(store_.item(selected_.get()->id));
        const std::optional<Item>& editing = store_.editingItemWithToolbar();
        if (!editing)
            return nullptr;
        CommandForm* form = form_(window(), fillFormat(updateFormTitle_, {editing->name}));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->open();
        return form;
    }

    /// Asks before deleting the selected command; confirming removes the first
    /// stored item with its identifier.
    QMessageBox* confirmDelete() {
        auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                    CommandTable<Item>::deleteConfirmationTitle(selected_.get()),
                                    QMessageBox::Cancel, window());
        box->setObjectName(QStringLiteral("deleteConfirmation"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QPushButton* remove = box->addButton(Corvane::tr("Delete"), QMessageBox::DestructiveRole);
        QObject::connect(remove, &QPushButton::clicked, this, [this] {
            if (selected_.get())
                store_.removeItem(selected_.get()->identifier);
        });
        box->open();
        return box;
    }

private:
    QToolButton* addButton(QHBoxLayout* row, const SymbolImages& images, const char* name,
                           const char* symbol, const QString& tooltip) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(symbolIcon(images, QString::fromLatin1(symbol),
                                   palette().color(QPalette::ButtonText), 14));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(tooltip);
        row->addWidget(button);
        return button;
    }

    void followSelection() {
        const bool hasSelection = selected_.get().has_value();
        updateButton->setEnabled(hasSelection);
        exportButton->setEnabled(hasSelection);
        deleteButton->setEnabled(hasSelection);
    }

    SelectedCommand<Item>& selected_;
    SyncStore<Item>& store_;
    CommandForm::Factory form_;
    QString newFormTitle_;
    QString updateFormTitle_;
    QPointer<CommandForm> newForm_;
};

/// The row above a command table: the pane's title and the toolbar.
template <SyncItem Item> class CommandHeader final : public QWidget {
public:
    CommandHeader(const QString& title, const QString& newFormTitle, const QString& updateFormTitle,
                  SelectedCommand<Item>& selected, SyncStore<Item>& store,
                  const SymbolImages& images, CommandForm::Factory form, QWidget* parent = nullptr)
        : QWidget(parent)
        , titleLabel(new QLabel(Corvane::translate(title)))
        , toolbar(new CommandToolbar<Item>(selected, store, images, std::move(form), newFormTitle,
                                           updateFormTitle)) {
        QFont font = titleLabel->font();
        font.setPointSizeF(13);
        font.setWeight(QFont::DemiBold);
        titleLabel->setFont(font);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(titleLabel);
        row->addStretch();
        row->addWidget(toolbar);
    }

    QLabel* titleLabel;
    CommandToolbar<Item>* toolbar;
};

} // namespace corvane

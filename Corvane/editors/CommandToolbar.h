#pragma once

#include "base/Alert.h"
#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "editors/CommandForms.h"
#include "editors/CommandTable.h"
#include "editors/FormParts.h"
#include "editors/SelectedCommand.h"
#include "model/SyncStore.h"
#include "platform/Services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>

namespace corvane {

/// The five buttons of a command pane's header: new, import one command,
/// update, export and delete the selected command (the last three only
/// while a command is selected). Update, export and delete act on the
/// selected command as the store holds it when the user acts, found by its
/// `id`, so an edit made since it was selected is never undone or left out;
/// when the store no longer holds it, an alert says so and nothing happens.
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
        QObject::connect(exportButton, &QToolButton::clicked, this, [this] { exportSelected(); });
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
    /// holds it; when it has left the store, says so and opens nothing.
    CommandForm* update() {
        if (!selected_.get())
            return nullptr;
        store_.setEditingItemWithToolbar(stored(Act::Update));
        const std::optional<Item>& editing = store_.editingItemWithToolbar();
        if (!editing)
            return nullptr;
        CommandForm* form = form_(window(), fillFormat(updateFormTitle_, {editing->name}));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->open();
        return form;
    }

    /// Offers the selected command, as the store now holds it, for saving;
    /// when it has left the store, says so instead.
    void exportSelected() {
        if (!selected_.get())
            return;
        if (const std::optional<Item> command = stored(Act::Export))
            store_.exportItem(*command, window());
    }

    /// Asks before deleting the selected command, naming it as the store now
    /// holds it; confirming removes the first stored item with its
    /// identifier. When the command has left the store, before the question
    /// or before the answer, an alert says so and nothing is removed.
    QMessageBox* confirmDelete() {
        std::optional<Item> deleting;
        if (selected_.get()) {
            deleting = stored(Act::Delete);
            if (!deleting)
                return nullptr;
        }
        auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                    CommandTable<Item>::deleteConfirmationTitle(deleting),
                                    QMessageBox::Cancel, window());
        box->setObjectName(QStringLiteral("deleteConfirmation"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QPushButton* remove = box->addButton(Corvane::tr("Delete"), QMessageBox::DestructiveRole);
        QObject::connect(remove, &QPushButton::clicked, this, [this, deleting] {
            if (!deleting)
                return;
            // The answer may come after another device removed the command.
            if (!store_.item(deleting->id)) {
                reportGone(Act::Delete, deleting->name);
                return;
            }
            store_.removeItem(deleting->identifier);
        });
        box->open();
        return box;
    }

private:
    enum class Act { Update, Export, Delete };

    /// The selected command as the store holds it now (by its `id`); none,
    /// after an alert that says why `act` is not done, when it holds no such
    /// command.
    std::optional<Item> stored(Act act) {
        std::optional<Item> command = store_.item(selected_.get()->id);
        if (!command)
            reportGone(act, selected_.get()->name);
        return command;
    }

    void reportGone(Act act, const QString& name) {
        QString detail;
        switch (act) {
        case Act::Update:
            detail = Corvane::tr("“%@” is no longer in the list, so it cannot be edited.");
            break;
        case Act::Export:
            detail = Corvane::tr("“%@” is no longer in the list, so it was not exported.");
            break;
        case Act::Delete:
            detail = Corvane::tr("“%@” is no longer in the list, so nothing was deleted.");
            break;
        }
        Alert::show(platform::alerts(), Corvane::tr("Command Not Found"),
                    fillFormat(detail, {name}), window());
    }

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

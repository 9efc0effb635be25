#pragma once

#include "editors/CommandTable.h"
#include "editors/CommandToolbar.h"
#include "editors/UnsavedChangeLine.h"
#include "model/AppleScriptCommand.h"
#include "model/SearchCommand.h"

#include <QWidget>

namespace corvane {

struct EditorServices;

/// A settings pane of commands: the header with its toolbar over the table,
/// sharing the pane's selected command, and between them the line that says
/// when a change is not stored. The selection starts empty each time a pane
/// is made.
template <SyncItem Item> class CommandPane final : public QWidget {
public:
    struct Texts {
        QString title;           ///< localisation key of the pane's title
        QString newFormTitle;    ///< the new-command sheet's title, as shown
        QString updateFormTitle; ///< the update sheets' title format
        QString filename;        ///< the Export All stem
    };

    CommandPane(SyncStore<Item>& store, const SymbolImages& images, CommandForm::Factory form,
                const Texts& texts, QWidget* parent = nullptr)
        : QWidget(parent)
        , selected(new SelectedCommand<Item>(this))
        , header(new CommandHeader<Item>(texts.title, texts.newFormTitle, texts.updateFormTitle,
                                         *selected, store, images, form))
        , table(new CommandTable<Item>(
              store, images, {298, form, texts.updateFormTitle, texts.filename}, *selected))
        , unsavedChange(new UnsavedChangeLine(store, this)) {
        platform::assertMainThread("CommandPane");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->addWidget(header);
        layout->addWidget(unsavedChange);
        layout->addWidget(table, 1);
    }

    SelectedCommand<Item>* selected;
    CommandHeader<Item>* header;
    CommandTable<Item>* table;
    UnsavedChangeLine* unsavedChange;
};

using SearchCommandsPane = CommandPane<SearchCommand>;
using ScriptCommandsPane = CommandPane<AppleScriptCommand>;

/// The Searches pane over the search-command store.
SearchCommandsPane* makeSearchCommandsPane(EditorServices& services, QWidget* parent = nullptr);
/// The Scripts pane over the script-command store.
ScriptCommandsPane* makeScriptCommandsPane(EditorServices& services, QWidget* parent = nullptr);

} // namespace corvane

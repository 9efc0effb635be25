#pragma once

#include "model/CommandIconColor.h"
#include "model/SearchCommand.h"
#include "model/TemplateActionType.h"

#include <QString>
#include <functional>
#include <optional>

namespace corvane {

class SearchCommandStore;

/// The values and actions of the search command form, without any view. It
/// edits the store's editing command (row menu's slot first, then the
/// toolbar's), chosen once when it is made, or makes a new command. Nothing
/// reaches the store before `save`. Main thread only.
class SearchCommandFormModel final {
public:
    /// `close` is called when Save or Cancel ends the form (the sheet hides).
    SearchCommandFormModel(SearchCommandStore& store, std::function<void()> close);

    QString commandName;
    QString commandDescription; // kept for the shared section; never shown or saved
    QString commandIcon = QStringLiteral("command.circle.fill");
    CommandIconColor commandIconColor = CommandIconColor::AccentColor;
    bool acceptInput = true;
    QString keyword;
    TemplateActionType templateActionType = TemplateActionType::OpenLink;
    QString templateText;
    bool isFallbackSearchEngine = false;

    /// Whether the form edits a stored command (fixed when it was made).
    bool isUpdate() const { return isUpdate_; }

    /// Save is off while the trimmed name or the trimmed template is empty, or
    /// the icon is: a form that cannot build a command offers no Save.
    bool isSaveDisabled() const;

    /// The record Save stores, with a fresh identity; none when the trimmed
    /// name, the icon or the trimmed template is empty.
    std::optional<SearchCommand> makeCommand() const;

    /// Stores the record (append, or replace the edited command), then closes.
    /// With no record nothing is stored and the form closes all the same.
    void save();
    /// Closes without storing.
    void cancel();
    /// Empties both editing slots; run on every close, however it happens.
    void clearEditingCommand();

private:
    SearchCommandStore& store_;
    std::function<void()> close_;
    bool isUpdate_ = false;
};

} // namespace corvane

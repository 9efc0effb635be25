/*
 * Holds the search form's state and runs Save and Cancel, with no compiler and no signals. The
 * constructor copies the store's editing command, if any. makeCommand validates the fields and
 * builds the record. save stores only a built record but always closes and clears the editing
 * slots.
 */
#include "editors/SearchCommandFormModel.h"

#include "editors/CommandEditing.h"
#include "model/SearchCommandStore.h"
#include "platform/Queues.h"

namespace corvane {

SearchCommandFormModel::SearchCommandFormModel(SearchCommandStore& store,
                                               std::function<void()> close)
    : store_(store)
    , close_(std::move(close)) {
    platform::assertMainThread("SearchCommandFormModel");
    const std::optional<SearchCommand> editing = editingCommand(store_);
    if (!editing)
        return;
    isUpdate_ = true;
    commandName = editing->name;
    commandIcon = editing->icon;
    commandIconColor = editing->iconColor;
    acceptInput = editing->acceptInput;
    keyword = editing->keyword;
    templateActionType = editing->actionType;
    templateText = editing->templateText;
    // The description is not copied, so commandDescription stays empty.
    isFallbackSearchEngine = editing->isFallbackSearchEngine;
}

bool SearchCommandFormModel::isSaveDisabled() const {
    return trimmedText(commandName).isEmpty() || commandIcon.isEmpty() ||
           trimmedText(templateText).isEmpty();
}

std::optional<SearchCommand> SearchCommandFormModel::makeCommand() const {
    SearchCommand command;
    command.name = trimmedText(commandName);
    command.templateText = trimmedText(templateText);
    // These checks repeat isSaveDisabled's, so calling save directly with a blank name or template
    // stores nothing.
    if (command.name.isEmpty() || commandIcon.isEmpty() || command.templateText.isEmpty())
        return std::nullopt;
    command.icon = commandIcon;
    command.iconColor = commandIconColor;
    command.acceptInput = acceptInput;
    command.keyword = normalizedKeyword(keyword);
    command.actionType = templateActionType;
    // Only a link that takes input can stand in as the fallback search engine.
    command.isFallbackSearchEngine =
        isFallbackSearchEngine && templateActionType == TemplateActionType::OpenLink && acceptInput;
    command.assignNewIdentity();
    return command;
}

void SearchCommandFormModel::save() {
    platform::assertMainThread("SearchCommandFormModel::save");
    if (const std::optional<SearchCommand> record = makeCommand())
        storeFormRecord<SearchCommand>(store_, *record);
    // The form closes even when nothing was stored.
    if (close_)
        close_();
    clearEditingCommand();
}

void SearchCommandFormModel::cancel() {
    platform::assertMainThread("SearchCommandFormModel::cancel");
    if (close_)
        close_();
    clearEditingCommand();
}

void SearchCommandFormModel::clearEditingCommand() {
    clearEditingSlots<SearchCommand>(store_);
}

} // namespace corvane

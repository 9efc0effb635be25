#include "commandbar/CommandBarSources.h"

#include "menureader/Menuloom.h"
#include "model/Command+Usage.h"
#include "model/UUIDText.h"

namespace corvane {

std::optional<QList<menuloom::AppCommand>>
MenuloomMenuItems::menuItems(const platform::RunningApplication& app) {
    const std::optional<menuloom::Menuloom> reader = menuloom::Menuloom::create(
        menuloom::RunningApplication(app),
        menuloom::ResultConfiguration{.includeDisabled = false, .includeAlternates = true});
    if (!reader)
        return std::nullopt;
    return reader->menuCommands();
}

void MenuloomMenuItems::press(const menuloom::AppCommand& item) {
    item.pressMenuItem();
}

Command menuItemRow(const menuloom::AppCommand& item) {
    Command row;
    row.name = item.title;
    row.description = item.parentTitles.join(QStringLiteral(" \u203A "));
    row.type = CommandType::MenuItem;
    row.acceptInput = false;
    row.identifier = uuidText(makeRandomUuid());
    row.keyword = item.keyboardShortcut;
    row.representedObject = item;
    applyLastRun(row);
    return row;
}

} // namespace corvane

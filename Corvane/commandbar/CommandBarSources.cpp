/*
 * Reads the frontmost application's enabled menu items, alternates included, through the menu-bar
 * reader, and presses a chosen item.
 */
#include "commandbar/CommandBarSources.h"

#include "menureader/Menuloom.h"

namespace corvane {

std::optional<QList<menuloom::AppCommand>>
MenuloomMenuItems::menuItems(const platform::RunningApplication& app) {
    const std::optional<menuloom::Menuloom> reader = menuloom::Menuloom::create(
        menuloom::RunningApplication(app),
        menuloom::ResultConfiguration{.includeDisabled = false, .includeAlternates = true});
    // A reader that cannot be created gives no list at all, which is distinct from an empty one.
    if (!reader)
        return std::nullopt;
    return reader->menuCommands();
}

void MenuloomMenuItems::press(const menuloom::AppCommand& item) {
    item.pressMenuItem();
}

} // namespace corvane

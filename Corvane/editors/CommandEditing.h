#pragma once

#include "model/SyncStore.h"
#include "model/TextHelpers.h"

#include <QString>
#include <optional>

namespace corvane {

/// A keyword as it is stored: without any whitespace or line break, wherever
/// it stood, and upper-cased (Unicode case mapping, independent of the locale).
QString normalizedKeyword(const QString& typed);

/// `text` without whitespace and line breaks at either end.
QString trimmedText(const QString& text);

/// The command a form edits: the one opened from a table's row menu, else the
/// one opened from the toolbar; none for a new command.
template <SyncItem Item> std::optional<Item> editingCommand(const SyncStore<Item>& store) {
    if (store.editingItemWithContextMenu())
        return store.editingItemWithContextMenu();
    return store.editingItemWithToolbar();
}

/// Empties both editing slots, the row menu's first.
template <SyncItem Item> void clearEditingSlots(SyncStore<Item>& store) {
    store.setEditingItemWithContextMenu(std::nullopt);
    store.setEditingItemWithToolbar(std::nullopt);
}

/// Stores what a form built: appended when no command is being edited;
/// otherwise it takes the edited command's identity and replaces the first
/// item with that identifier in place. When that command is no longer stored
/// (another device removed it meanwhile) the edited command is appended under
/// its identity: the user saved it, so it is kept. The store saves either way.
template <SyncItem Item> void storeFormRecord(SyncStore<Item>& store, Item record) {
    const std::optional<Item> editing = editingCommand(store);
    if (!editing) {
        store.appendItem(record);
        return;
    }
    record.identifier = editing->identifier;
    record.id = editing->id;
    store.replaceOrAppendItem(editing->identifier, record);
}

/// The keyword column's write-through: the first item of `store` with the
/// identifier of `command` gets `typed` as its normalised keyword; the store is
/// saved whether or not an item matched.
template <SyncItem Item>
void writeKeyword(SyncStore<Item>& store, const Item& command, const QString& typed) {
    const QString keyword = normalizedKeyword(typed);
    store.updateItem(command.identifier, [&keyword](Item& item) { item.keyword = keyword; });
}

} // namespace corvane

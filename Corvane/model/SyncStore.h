#pragma once

#include "base/Localization.h"
#include "model/CommandFile.h"
#include "model/StoredListText.h"
#include "model/SyncStore+Coding.h"
#include "model/SyncStoreBase.h"
#include "platform/Queues.h"
#include "platform/SyncedKeyValueStore.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// What a `SyncStore` holds: a copyable record with a JSON form, an in-memory
/// UUID `id`, a stored text `identifier` and a `name`. `fromJson` reads one
/// record (none, with the error in `*error`, when it cannot); `toJson`
/// writes it; `assignNewIdentity` gives it a fresh UUID as `id` and that UUID's
/// text as `identifier`.
template <typename Item>
concept SyncItem = std::copyable<Item> && std::equality_comparable<Item> &&
    requires(Item& item, const Item& constItem, const nlohmann::ordered_json& json,
             QString* error) {
    { item.id } -> std::same_as<QUuid&>;
    { item.identifier } -> std::same_as<QString&>;
    { constItem.name } -> std::convertible_to<QString>;
    { constItem.toJson() } -> std::convertible_to<nlohmann::ordered_json>;
    { Item::fromJson(json, error) } -> std::same_as<std::optional<Item>>;
    item.assignNewIdentity();
};

/// Reads a JSON array of items from UTF-8 `data`. None, with a description in
/// `*error`, when the data is no JSON, not an array, holds more elements than a
/// list may (`syncstore::kLargestList`), or any element is no readable item.
/// `stopRequested` ends the parse as `syncstore::parseJson` tells.
template <SyncItem Item>
std::optional<QList<Item>> decodeItemList(const QByteArray& data, QString* error = nullptr,
                                          const std::function<bool()>& stopRequested = {}) {
    // Counted before anything is built: each element, even "{}", becomes a
    // whole command, so a short text could otherwise fill the memory.
    const std::optional<std::size_t> count =
        syncstore::countArrayElements(data, syncstore::kLargestList);
    if (count && *count > syncstore::kLargestList) {
        if (error)
            *error = syncstore::listBound() + Corvane::tr(" This one holds more.");
        return std::nullopt;
    }
    std::optional<nlohmann::ordered_json> json = syncstore::parseJson(data, error, stopRequested);
    if (!json)
        return std::nullopt;
    if (!json->is_array()) {
        if (error)
            *error = Corvane::tr("Expected a list of commands (a JSON array) but found %1.")
                         .arg(syncstore::describeKind(*json));
        return std::nullopt;
    }
    QList<Item> items;
    items.reserve(static_cast<qsizetype>(json->size()));
    for (std::size_t index = 0; index < json->size(); ++index) {
        QString itemError;
        std::optional<Item> item = Item::fromJson((*json)[index], &itemError);
        if (!item) {
            if (error)
                *error = Corvane::tr("Command %1 of the list: %2")
                             .arg(QString::number(index + 1), itemError);
            return std::nullopt;
        }
        items.append(std::move(*item));
    }
    return items;
}

/// Reads one item (a JSON object) from UTF-8 `data`. None, with a description
/// in `*error`, when the data is no JSON, not an object, or no readable item.
/// `stopRequested` ends the parse as `syncstore::parseJson` tells.
template <SyncItem Item>
std::optional<Item> decodeItem(const QByteArray& data, QString* error = nullptr,
                               const std::function<bool()>& stopRequested = {}) {
    std::optional<nlohmann::ordered_json> json = syncstore::parseJson(data, error, stopRequested);
    if (!json)
        return std::nullopt;
    if (!json->is_object()) {
        if (error)
            *error = Corvane::tr("Expected a single command (a JSON object) but found %1.")
                         .arg(syncstore::describeKind(*json));
        return std::nullopt;
    }
    return Item::fromJson(*json, error);
}

/// What the worker made of an import file: the items, with fresh
/// identities and their stored texts, or why there are none (empty when
/// the failure is silent, or the import was stopped).
template <SyncItem Item> struct ImportedFile {
    QList<Item> items;
    QList<typename StoredListText<Item>::Text> storedTexts;
    bool failed = false;
    bool stopped = false;
    QString error;
};

/// Reads and decodes the import file at `path`: the half of an import that
/// runs on a store's worker, as it touches nothing of the store.
/// `stopRequested`, when given, is asked between the steps and by the parser
/// as it goes; once it answers true the reading ends with nothing (`stopped`).
template <SyncItem Item>
ImportedFile<Item> readImportFile(const QString& path, CommandFile::Contents contents,
                                  const std::function<bool()>& stopRequested) {
    ImportedFile<Item> file;
    file.failed = true;
    const auto stopped = [&file, &stopRequested] {
        file.stopped = stopRequested && stopRequested();
        return file.stopped;
    };
    if (stopped())
        return file;
    std::optional<QByteArray> data;
    {
        // The text is dropped once it is UTF-8 data, before the JSON is
        // built from that data.
        const std::optional<QString> text = CommandFile::readText(path, contents, &file.error);
        if (!text)
            return file;
        data = syncstore::utf8Data(*text);
    }
    if (stopped())
        return file;
    if (!data) {
        file.error.clear(); // text without a UTF-8 form ends silently
        return file;
    }
    if (contents == CommandFile::Contents::List) {
        const std::optional<std::size_t> count =
            syncstore::countArrayElements(*data, syncstore::kLargestList);
        if (count && *count > syncstore::kLargestList) {
            file.error =
                Corvane::tr("The file holds more than %1 commands. %2 Nothing was imported.")
                    .arg(syncstore::countText(syncstore::kLargestList), syncstore::listBound());
            return file;
        }
        std::optional<QList<Item>> items = decodeItemList<Item>(*data, &file.error, stopRequested);
        if (stopped() || !items)
            return file;
        file.items = std::move(*items);
    } else {
        std::optional<Item> item = decodeItem<Item>(*data, &file.error, stopRequested);
        if (stopped() || !item)
            return file;
        file.items = {std::move(*item)};
    }
    for (Item& item : file.items)
        item.assignNewIdentity();
    file.failed = false;
    file.error.clear();
    // Their stored texts are made here too, so that the main thread only
    // joins them (by the same function it would use). An item that has
    // none is left to the main thread, which says why.
    file.storedTexts.reserve(file.items.size());
    for (const Item& item : file.items) {
        std::optional<typename StoredListText<Item>::Text> stored =
            StoredListText<Item>::textOf(item);
        if (!stored) {
            file.storedTexts.clear();
            break;
        }
        file.storedTexts.append(std::move(*stored));
    }
    return file;
}

/// The JSON array of `items` in list order, each in its record's JSON form.
template <SyncItem Item> nlohmann::ordered_json encodeItemList(const QList<Item>& items) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Item& item : items)
        array.push_back(item.toJson());
    return array;
}

/// The list `theirs` (what the store now holds) with the changes that `ours`
/// made to `base` (the list ours was made from) put on top, by `identifier`:
/// an item ours added or changed takes the place of theirs with the same
/// identifier (or is appended when theirs has none), and an item ours removed
/// from `base` is removed from theirs. Everything else is theirs.
template <SyncItem Item>
QList<Item> mergeByIdentity(const QList<Item>& base, const QList<Item>& ours,
                            const QList<Item>& theirs) {
    // Indexed by identifier (the first item holding it, as a search from the
    // front finds), so a merge of long lists stays linear.
    QHash<QString, const Item*> oursById;
    QHash<QString, const Item*> baseById;
    for (const Item& item : ours)
        if (!oursById.contains(item.identifier))
            oursById.insert(item.identifier, &item);
    for (const Item& item : base)
        if (!baseById.contains(item.identifier))
            baseById.insert(item.identifier, &item);
    // Each item ours removed takes out the first of theirs with its identifier.
    QHash<QString, int> removals;
    for (const Item& item : base)
        if (!oursById.contains(item.identifier))
            ++removals[item.identifier];
    QList<Item> merged;
    merged.reserve(theirs.size() + ours.size());
    QHash<QString, qsizetype> firstAt;
    for (const Item& item : theirs) {
        auto removal = removals.find(item.identifier);
        if (removal != removals.end() && *removal > 0) {
            --*removal;
            continue;
        }
        if (!firstAt.contains(item.identifier))
            firstAt.insert(item.identifier, merged.size());
        merged.append(item);
    }
    for (const Item& item : ours) {
        const Item* before = baseById.value(item.identifier);
        if (before && *before == item)
            continue; // not changed by us
        const auto at = firstAt.constFind(item.identifier);
        if (at != firstAt.constEnd()) {
            merged[*at] = item;
        } else {
            firstAt.insert(item.identifier, merged.size());
            merged.append(item);
        }
    }
    return merged;
}

/// An observable list of user-made commands kept in the synced key-value store,
/// where the whole list lives as one JSON text (an array, compact, every "/"
/// written as "\/") under `keyValueStoreKey()`.
///
/// The store loads its list when it is made, writes the whole list back after
/// every change, and reloads when another device changes its key (then emits
/// `storeDidUpdate`). A change is handed to the key-value store, which writes
/// it off the main thread, and only while the stored list is still the one
/// the change was made from; until it is on disk it stays pending, and a list
/// stored meanwhile by another device gets the pending change merged on top
/// of it by `identifier` (`mergeByIdentity`), so both survive. A list shown
/// before the stored values were ever read whole is such a pending change too.
/// A list read with an identifier already taken by an earlier item gives that
/// later item a fresh identity (it is kept) and is written back once. When the key holds nothing,
/// the list is `defaultItems()` and nothing is written until the first change; so it is when the
/// key holds a value that gives no usable text, which is kept aside first (see
/// `keepUnusableValue`). When the stored text cannot be decoded, the list
/// starts empty; the text is kept aside first (see `keepUnreadableText`). A
/// failed write leaves the change in memory and is recorded (`saveFailure`)
/// until this list's own change is on disk. A change that would make a list
/// grow past what the reader accepts (more than `syncstore::kLargestList`
/// items, a stored text over `syncstore::kLargestListText`) is not made at
/// all; an import that would is refused whole with "Failed to Decode". A
/// change that makes a list smaller is always made.
///
/// Import and export move items through command exchange files
/// (`CommandFile`): exported files are pretty-printed with plain slashes;
/// imported items always get a fresh identity.
///
/// Made in two phases: a subclass's factory constructs it, then calls
/// `initialize()`, so the subclass's `defaultItems` is the one used. All
/// operations run on the main thread.
template <SyncItem Item> class SyncStore : public SyncStoreBase {
public:
    /// The items in the user's order.
    const QList<Item>& items() const { return items_; }
    /// Replaces the list in memory (it is not saved) and emits `itemsChanged`.
    void setItems(QList<Item> items) {
        items_ = std::move(items);
        emit itemsChanged();
    }

    /// The item the user chose to edit from a command table's context menu;
    /// none at first. The store itself never reads it.
    const std::optional<Item>& editingItemWithContextMenu() const { return editingWithMenu_; }
    void setEditingItemWithContextMenu(std::optional<Item> item) {
        editingWithMenu_ = std::move(item);
        emit editingItemWithContextMenuChanged();
    }

    /// The item the user chose to edit from the toolbar under a command table;
    /// none at first. The store itself never reads it.
    const std::optional<Item>& editingItemWithToolbar() const { return editingWithToolbar_; }
    void setEditingItemWithToolbar(std::optional<Item> item) {
        editingWithToolbar_ = std::move(item);
        emit editingItemWithToolbarChanged();
    }

    /// The list used when the key-value store holds nothing under the key.
    /// Empty here; subclasses give their own.
    virtual QList<Item> defaultItems() const { return {}; }

    /// Appends `item` at the end, then saves; whether the list was written.
    /// A list that may not grow by one more item stays as it was (false).
    virtual bool appendItem(const Item& item) {
        catchUpWithStore();
        QList<Item> changed = items_;
        changed.append(item);
        return commit(std::move(changed));
    }

    /// Removes the first item whose `identifier` equals `identifier` exactly
    /// (later ones stay), then saves whether or not one was removed; the result
    /// of `saveItems`.
    virtual bool removeItem(const QString& identifier) {
        const QString removed = identifier; // the catch-up may replace where it lives
        catchUpWithStore();
        QList<Item> changed = items_;
        for (qsizetype i = 0; i < changed.size(); ++i) {
            if (changed.at(i).identifier == removed) {
                changed.removeAt(i);
                break;
            }
        }
        return commit(std::move(changed));
    }

    /// The first item whose `id` is `id`; none when there is none.
    virtual std::optional<Item> item(const QUuid& id) const {
        for (const Item& candidate : items_)
            if (candidate.id == id)
                return candidate;
        return std::nullopt;
    }

    /// Offers the whole list for saving as a pretty-printed JSON array, with
    /// `fileName` as the suggested name (see `CommandFile::listFileName`).
    /// "Failed to Export" when the list has no JSON text. The save panel is a
    /// sheet on `sheetWindow` (the settings window); nothing happens without one.
    virtual void exportItems(const QString& fileName, QWidget* sheetWindow) {
        offerForSaving(encodeItemList(items_), fileName, sheetWindow);
    }

    /// Lets the user choose a list file and appends its items, in file order
    /// and in one change, each with a fresh identity; then saves. A file that
    /// is no JSON array of items, holds more commands than a list may, or is
    /// larger than `CommandFile::kLargestListFile` shows "Failed to Decode"
    /// and changes nothing. The file is read and decoded on the store's worker;
    /// the items are appended on the main thread once it is done. An import
    /// under way at quit is dropped whole (see `finishWritesAtQuit`).
    ///
    /// `window` is the window the user started the import from: its failures
    /// are alerts modal to it, which take the keyboard.
    virtual void importItems(QWidget* window) { importFile(CommandFile::Contents::List, window); }

    /// Lets the user choose a file of one item and appends it with a fresh
    /// identity, as `importItem(text)` does; read like `importItems`, from a
    /// file of at most `CommandFile::kLargestItemFile`.
    virtual void importItem(QWidget* window) { importFile(CommandFile::Contents::Item, window); }

    /// Reads one item (a JSON object) from `text`, gives it a fresh identity
    /// and appends it (which saves). None when the text is no such object, or
    /// the list is full: then "Failed to Decode" is shown (on `window` when the
    /// user's act gives one), unless the text has no UTF-8 form, which ends
    /// silently.
    virtual std::optional<Item> importItem(const QString& text, QWidget* window = nullptr) {
        const std::optional<QByteArray> data = syncstore::utf8Data(text);
        if (!data)
            return std::nullopt;
        QString error;
        std::optional<Item> item = decodeItem<Item>(*data, &error);
        if (!item) {
            CommandFile::reportFailure(CommandFile::failedToDecode(), error, window);
            return std::nullopt;
        }
        item->assignNewIdentity();
        if (!appendImported({*item}, window))
            return std::nullopt;
        return item;
    }

    /// The list the key-value store holds: `defaultItems()` when the key holds
    /// no text (or text without a UTF-8 form); an empty list when the text is
    /// no JSON array of items. A value that is there but unusable, as text or as
    /// a list, is kept aside first (`keepUnusableValue`, `keepUnreadableText`),
    /// since the next save replaces it; nothing is written back here.
    virtual QList<Item> loadItems() {
        const std::optional<QString> text = keyValueStore().string(keyValueStoreKey());
        return usableItems(text, readStoredList(text));
    }

    /// Writes the whole list under the key in its stored form. False, writing
    /// nothing, when the list may not be stored (see `storableText`), and false
    /// when the key-value store could not keep it on disk (it holds the list in
    /// memory and writes it with its next successful write); either is
    /// recorded in `saveFailure`. Nothing waits for the upload.
    virtual bool saveItems() {
        QString problem;
        const std::optional<QString> text = storableText(items_, &problem, &base_);
        if (!text) {
            noteRefused(problem);
            return false;
        }
        return write(*text);
    }

    /// Puts `item` in place of the first item whose `identifier` equals
    /// `identifier` (same position; later matches stay), then saves whether or
    /// not one was replaced.
    void replaceItem(const QString& identifier, const Item& item) {
        updateItem(identifier, [item](Item& stored) { stored = item; });
    }

    /// Like `replaceItem`, but when no item has `identifier` (another device
    /// removed it while it was being edited) `item` is appended, so the edit
    /// is kept. True when it replaced an item.
    bool replaceOrAppendItem(QString identifier, Item item) {
        catchUpWithStore();
        QList<Item> changed = items_;
        auto stored = std::find_if(changed.begin(), changed.end(), [&](const Item& candidate) {
            return candidate.identifier == identifier;
        });
        const bool found = stored != changed.end();
        if (found)
            *stored = item;
        else
            changed.append(item);
        commit(std::move(changed));
        return found;
    }

    /// Applies `change` to the first item whose `identifier` equals
    /// `identifier` in the newest list, then saves whether or not one matched.
    /// True when one did.
    /// `identifier` is a copy: the catch-up may replace the item it came from.
    template <typename Change> bool updateItem(QString identifier, Change&& change) {
        catchUpWithStore();
        QList<Item> changed = items_;
        bool found = false;
        for (Item& candidate : changed) {
            if (candidate.identifier == identifier) {
                change(candidate);
                found = true;
                break;
            }
        }
        if (found)
            commit(std::move(changed));
        else
            saveItems();
        return found;
    }

    /// Takes in a list another device stored since this store last looked,
    /// with this store's unwritten change merged on top of it, so a local
    /// change made now is made on the newest list. Reads memory only.
    /// A stored text longer than `kLongestTextReadInPlace` is read on a
    /// worker instead: the change is made on the list shown meanwhile and
    /// merged on top of the stored list once that is read.
    void catchUpWithStore() {
        const std::optional<QString> stored = keyValueStore().storedString(keyValueStoreKey());
        if (stored == basedOn_)
            return;
        if (readsInPlace(stored))
            takeInStoredList(stored, readStoredList(stored));
        else
            readInBackground(stored);
    }

    /// Offers `item` for saving as a pretty-printed JSON object, suggesting
    /// `CommandFile::itemFileName` of its name, as a sheet on `sheetWindow`.
    void exportItem(const Item& item, QWidget* sheetWindow) {
        offerForSaving(item.toJson(), CommandFile::itemFileName(item.name), sheetWindow);
    }

    /// A long stored text is read on a worker first (see `catchUpWithStore`);
    /// `storeDidUpdate` follows once it is taken in.
    void reloadFromStore() override {
        const std::optional<QString> stored = keyValueStore().storedString(keyValueStoreKey());
        if (readsInPlace(stored)) {
            takeInStoredList(stored, readStoredList(stored));
        } else if (stored == basedOn_) {
            // Read already: the list this one is based on is what it holds.
            takeInStoredList(stored, StoredList{StoredList::State::Read, base_, {}});
        } else {
            readInBackground(stored);
            return;
        }
        emit storeDidUpdate();
    }

    /// The names of the items whose change is not on disk yet: added or
    /// changed since the list last read from the store; for a removal, the
    /// name of the removed item.
    QStringList unwrittenItemNames() const override {
        if (!keyValueStore().hasUnwrittenChange(keyValueStoreKey()) && !saveFailure())
            return {};
        QHash<QString, const Item*> before; // the first item holding each identifier
        for (const Item& old : base_)
            if (!before.contains(old.identifier))
                before.insert(old.identifier, &old);
        QSet<QString> kept;
        QStringList names;
        for (const Item& item : items_) {
            kept.insert(item.identifier);
            const Item* old = before.value(item.identifier);
            if (!old || !(*old == item))
                names.append(item.name);
        }
        for (const Item& old : base_)
            if (!kept.contains(old.identifier))
                names.append(old.name);
        return names;
    }

protected:
    using SyncStoreBase::SyncStoreBase;

    /// The second phase of making a store: starts observing external changes,
    /// then loads the list (observers are told).
    void initialize() {
        startObservingRemoteChanges();
        adoptStoredList(keyValueStore().storedString(keyValueStoreKey()), loadItems());
    }

private:
    /// Stored texts up to this long are read on the main thread when they
    /// change (a few milliseconds); longer ones on a worker.
    static constexpr qsizetype kLongestTextReadInPlace = 256 * 1024;

    /// What a stored value reads as.
    struct StoredList {
        enum class State { NoText, NoUtf8, Unreadable, Read } state = State::NoText;
        QList<Item> items; // when read
        QString error;     // when unreadable
    };

    /// Reads `text` (a stored value) as a list. Touches nothing else, so it
    /// runs on any thread.
    static StoredList readStoredList(const std::optional<QString>& text) {
        StoredList list;
        if (!text)
            return list;
        const std::optional<QByteArray> data = syncstore::utf8Data(*text);
        if (!data) {
            list.state = StoredList::State::NoUtf8;
            return list;
        }
        if (std::optional<QList<Item>> decoded = decodeItemList<Item>(*data, &list.error)) {
            list.state = StoredList::State::Read;
            list.items = std::move(*decoded);
        } else {
            list.state = StoredList::State::Unreadable;
        }
        return list;
    }

    static bool readsInPlace(const std::optional<QString>& text) {
        return !text || text->size() <= kLongestTextReadInPlace;
    }

    /// The list `list` (read from `text`) gives: `defaultItems()` for a value
    /// that gives no usable text, an empty list for text that is no list;
    /// either value is kept aside first.
    QList<Item> usableItems(const std::optional<QString>& text, StoredList list) {
        switch (list.state) {
        case StoredList::State::NoText:
            keepUnusableValue(QStringLiteral("the stored value is no text"));
            return defaultItems();
        case StoredList::State::NoUtf8:
            keepUnusableValue(QStringLiteral("the stored text has no UTF-8 form"));
            return defaultItems();
        case StoredList::State::Unreadable:
            keepUnreadableText(*text, list.error);
            return {};
        case StoredList::State::Read:
            break;
        }
        return std::move(list.items);
    }

    /// Reads `stored` on a worker of the store's, then takes it in on the
    /// main thread (and emits `storeDidUpdate`) unless the store holds another
    /// text by then: that one is read in turn. A read of the same text
    /// already under way is not started again.
    void readInBackground(const std::optional<QString>& stored) {
        if (readingText_ && *readingText_ == stored)
            return;
        readingText_ = stored;
        const quint64 request = ++readRequests_;
        runInBackground([this, request, stored] {
            auto list = std::make_shared<StoredList>(readStoredList(stored));
            // Posted to the store, which waits for its worker when destroyed.
            QMetaObject::invokeMethod(
                this,
                [this, request, stored, list] { tookRead(request, stored, std::move(*list)); },
                Qt::QueuedConnection);
        });
    }

    void tookRead(quint64 request, const std::optional<QString>& stored, StoredList list) {
        if (request != readRequests_)
            return; // a read of a newer text is under way
        readingText_.reset();
        const std::optional<QString> now = keyValueStore().storedString(keyValueStoreKey());
        if (now != stored) {
            if (now != basedOn_)
                reloadFromStore(); // changed again while it was read
            return;
        }
        takeInStoredList(stored, std::move(list));
        emit storeDidUpdate();
    }

    /// The list becomes `items`, based on the stored text `stored`; a later
    /// item whose identifier an earlier one already has gets a fresh identity,
    /// and then the list is written back once, with one printed line.
    void adoptStoredList(const std::optional<QString>& stored, QList<Item> items) {
        basedOn_ = stored;
        int renamed = 0;
        freshenRepeatedIdentifiers(items, &renamed);
        base_ = items;
        setItems(std::move(items));
        if (renamed == 0)
            return;
        reportFreshIdentifiers(renamed);
        saveItems();
    }

    /// The list the store holds now (`stored`, read as `list`): adopted when
    /// this store has no change waiting to be written; otherwise that change
    /// is merged on top of it by identifier and the merged list is written.
    void takeInStoredList(const std::optional<QString>& stored, StoredList list) {
        const bool unwritten =
            keyValueStore().hasUnwrittenChange(keyValueStoreKey()) || items_ != base_;
        if (!unwritten) {
            adoptStoredList(stored, usableItems(stored, std::move(list)));
            return;
        }
        QList<Item> theirs = base_; // nothing stored: nothing changed there
        if (stored) {
            if (list.state == StoredList::State::Read)
                theirs = std::move(list.items);
            else
                keepUnreadableText(*stored, list.error); // kept aside before ours replaces it
        }
        QList<Item> merged = mergeByIdentity(base_, items_, theirs);
        int renamed = 0;
        freshenRepeatedIdentifiers(merged, &renamed);
        basedOn_ = stored;
        base_ = std::move(theirs);
        setItems(std::move(merged));
        saveItems();
    }

    static void freshenRepeatedIdentifiers(QList<Item>& items, int* renamed) {
        QSet<QString> taken;
        for (Item& item : items) {
            if (taken.contains(item.identifier)) {
                item.assignNewIdentity();
                ++*renamed;
            }
            taken.insert(item.identifier);
        }
    }

    void importFile(CommandFile::Contents contents, QWidget* window) {
        CommandFile::chooseFileToImport(
            contents, this,
            [this, contents, origin = QPointer<QWidget>(window)](const QString& path) {
                const ImportStop stop = importStop();
                runInBackground([this, contents, path, origin, stop] {
                    auto file = std::make_shared<ImportedFile<Item>>(
                        readImportFile<Item>(path, contents, [&stop] { return stop->load(); }));
                    if (file->stopped) {
                        reportDroppedImport(path);
                        return;
                    }
                    // Posted to the store, which waits for its worker when destroyed.
                    QMetaObject::invokeMethod(
                        this,
                        [this, file, origin, stop, path] {
                            // Read whole, but quit came before it was taken in.
                            if (stop->load()) {
                                reportDroppedImport(path);
                                return;
                            }
                            takeImport(std::move(*file), origin);
                        },
                        Qt::QueuedConnection);
                });
            });
    }

    void takeImport(ImportedFile<Item> file, QWidget* window) {
        platform::assertMainThread("SyncStore import");
        if (file.failed) {
            if (!file.error.isEmpty())
                CommandFile::reportFailure(CommandFile::failedToDecode(), file.error, window);
            return;
        }
        appendImported(std::move(file.items), window, std::move(file.storedTexts));
    }

    /// Appends `imported` in one change and writes the list, unless the list
    /// could then not be stored: then "Failed to Decode" says why and nothing
    /// changes. True when the items were appended (a failed write leaves them
    /// in memory, recorded in `saveFailure`). `storedTexts`, when given, are
    /// the items' stored texts, made already.
    bool appendImported(QList<Item> imported, QWidget* window,
                        QList<typename StoredListText<Item>::Text> storedTexts = {}) {
        catchUpWithStore();
        const std::size_t total = std::size_t(items_.size()) + std::size_t(imported.size());
        if (total > syncstore::kLargestList) {
            CommandFile::reportFailure(
                CommandFile::failedToDecode(),
                Corvane::tr("The file holds %1 command(s) and the list already holds %2. %3 "
                            "Nothing was imported.")
                    .arg(syncstore::countText(std::size_t(imported.size())),
                         syncstore::countText(std::size_t(items_.size())), syncstore::listBound()),
                window);
            return false;
        }
        if (storedTexts.size() == imported.size())
            for (qsizetype i = 0; i < imported.size(); ++i)
                listText_.keep(imported.at(i), std::move(storedTexts[i]));
        QList<Item> changed = items_ + imported;
        QString problem;
        const std::optional<QString> text = storableText(changed, &problem);
        if (!text) {
            CommandFile::reportFailure(CommandFile::failedToDecode(),
                                       problem + Corvane::tr(" Nothing was imported."), window);
            return false;
        }
        setItems(std::move(changed));
        write(*text);
        return true;
    }

    /// Makes `changed` the list and writes it; whether it was written. When it
    /// may not be stored, the list stays as it was and the refusal is recorded.
    bool commit(QList<Item> changed) {
        QString problem;
        const std::optional<QString> text = storableText(changed, &problem, &items_);
        if (!text) {
            noteRefused(problem);
            return false;
        }
        setItems(std::move(changed));
        return write(*text);
    }

    /// Hands `text`, the list's stored text, to the key-value store, to be
    /// written while the store still holds the list this one was made from;
    /// `written` and `notWritten` tell how that went. A damaged stored list
    /// whose copy is still owed is not written over: the change stays in
    /// memory until the copy can be made. False when the change is known
    /// not to be written (yet).
    bool write(const QString& text) {
        if (!takeOwedCopy()) {
            noteNotWritten(QStringLiteral("the stored list is unreadable and no copy of it could "
                                          "be made yet, so it is not written over"));
            return false;
        }
        postedText_ = text;
        postedItems_ = items_;
        keyValueStore().post(keyValueStoreKey(), text,
                             platform::SyncedKeyValueStore::Expected::stored(basedOn_));
        const std::optional<SaveFailure>& failure = saveFailure();
        return !(failure && failure->kind == SaveFailure::Kind::NotWritten &&
                 keyValueStore().hasUnwrittenChange(keyValueStoreKey()));
    }

    void noteStored() override {
        const std::optional<QString> stored = keyValueStore().storedString(keyValueStoreKey());
        if (stored != postedText_)
            return;
        basedOn_ = stored;
        base_ = postedItems_;
    }

    /// The stored text of `items`; none, with the reason in `*problem`, when
    /// it would grow past what the reader accepts (more than
    /// `syncstore::kLargestList` items, a text over `syncstore::kLargestListText`)
    /// or it has no JSON text. A list no larger than `current` (in items and
    /// in bytes) is never refused for its size: a list over the bound, made
    /// elsewhere, can still be made smaller. Such a list is never written.
    std::optional<QString> storableText(const QList<Item>& items, QString* problem,
                                        const QList<Item>* current = nullptr) {
        const bool growsPastCount = std::size_t(items.size()) > syncstore::kLargestList &&
                                    (!current || items.size() > current->size());
        if (growsPastCount) {
            *problem = syncstore::listBound();
            return std::nullopt;
        }
        std::optional<typename StoredListText<Item>::Text> text = listText_.of(items, problem);
        if (!text)
            return std::nullopt;
        const qsizetype bytes = text->utf8Bytes;
        if (bytes > syncstore::kLargestListText) {
            if (current) {
                const auto before = listText_.of(*current);
                if (before && before->utf8Bytes >= bytes && items.size() <= current->size())
                    return std::move(text->text);
            }
            const auto megabytes = [](qsizetype size) {
                return QString::number(double(size) / (1024 * 1024), 'f', 1);
            };
            *problem = Corvane::tr("The list would take %1 MB when stored; a command list "
                                   "takes at most %2 MB.")
                           .arg(megabytes(bytes), megabytes(syncstore::kLargestListText));
            return std::nullopt;
        }
        return std::move(text->text);
    }

    void offerForSaving(const nlohmann::ordered_json& json, const QString& fileName,
                        QWidget* sheetWindow) {
        QString error;
        const std::optional<QString> text = syncstore::fileText(json, &error);
        if (!text) {
            CommandFile::reportFailure(CommandFile::failedToExport(), error, sheetWindow);
            return;
        }
        QPointer<SyncStoreBase> self(this);
        CommandFile::offerForSaving(*text, fileName, sheetWindow, [self](const QString& path) {
            if (self)
                emit self->exported(path);
        });
    }

    QList<Item> items_;
    // The list as the store last held it, and its stored text: what a change
    // of ours is made from, and what a merge takes it from.
    QList<Item> base_;
    std::optional<QString> basedOn_;
    // The last list handed to the key-value store, and its text.
    std::optional<QString> postedText_;
    QList<Item> postedItems_;
    std::optional<Item> editingWithMenu_;
    std::optional<Item> editingWithToolbar_;
    // Each item's stored text, kept while the item stays as it was.
    StoredListText<Item> listText_;
    // The stored text a read on the worker is under way for, and the number
    // of the newest such read (an older one's outcome is dropped).
    std::optional<std::optional<QString>> readingText_;
    quint64 readRequests_ = 0;
};

} // namespace corvane

#pragma once

#include "model/Browser.h"
#include "model/SearchCommand.h"
#include "model/SyncStore.h"

#include <memory>
#include <optional>

namespace corvane {

/// The synced store of the user's search commands, kept under the key
/// "searchCommands". A new user starts with the default search commands; the
/// command bar asks it for the commands to offer in front of a browser.
class SearchCommandStore : public SyncStore<SearchCommand> {
    Q_OBJECT
public:
    /// The key-value store key: "searchCommands".
    static QString storeKey();
    /// The store's notification: "searchCommandStoreDidUpdate".
    static QString notificationName();

    /// A new, loaded store (the application context holds the one it uses).
    static std::unique_ptr<SearchCommandStore> create();

    /// The search commands a new user starts with, in this order: "Google
    /// Search", "Google Site Search", "Search for Tabs", "DuckDuckGo", under a
    /// Simplified-Chinese locale the Baidu search, then "Merriam-Webster
    /// Dictionary", "Open Link in Safari", "Open Link in Chrome". The same
    /// values (and identities) for the life of the process.
    static QList<SearchCommand> defaultSearchCommands(bool simplifiedChinese);

    /// `defaultSearchCommands` for the user's locale, as it was when the store
    /// was made.
    QList<SearchCommand> defaultItems() const override;

    /// The items to offer in front of `browser`, in list order: every item,
    /// except that tab-search commands (template exactly "corvane://tabs" or
    /// "cv://tabs") are left out for browsers that cannot list their tabs
    /// (the Firefox family, NetNewsWire) and when there is no browser.
    virtual QList<SearchCommand> commands(std::optional<Browser> browser) const;

signals:
    /// Emitted with `storeDidUpdate`: the list was reloaded after another
    /// device changed it.
    void searchCommandStoreDidUpdate();

private:
    SearchCommandStore();

    bool simplifiedChinese_;
};

} // namespace corvane

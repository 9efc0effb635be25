#pragma once

#include "model/AppleScriptCommand.h"
#include "model/SyncStore.h"

#include <memory>

namespace corvane {

/// The synced store of the user's AppleScript commands, kept under the key
/// "AppleScriptCommands". A new user starts with none.
class ScriptCommandStore : public SyncStore<AppleScriptCommand> {
    Q_OBJECT
public:
    /// The key-value store key: "AppleScriptCommands".
    static QString storeKey();
    /// The store's notification: "scriptCommandStoreDidUpdate".
    static QString notificationName();

    /// A new, loaded store (the application context holds the one it uses).
    static std::unique_ptr<ScriptCommandStore> create();

    /// None: a new user has no script commands.
    QList<AppleScriptCommand> defaultItems() const override { return {}; }

signals:
    /// Emitted with `storeDidUpdate`: the list was reloaded after another
    /// device changed it.
    void scriptCommandStoreDidUpdate();

private:
    ScriptCommandStore();
};

} // namespace corvane

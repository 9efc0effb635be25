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

    /// The shared store, made (and loaded) on first use and kept. Main thread.
    static ScriptCommandStore& shared();
    /// Destroys the shared store, so the next `shared()` makes a fresh one from
    /// the services installed then. For tests that install new fakes; a
    /// reference taken before must not be used afterwards.
    static void resetSharedForTesting();
    /// A new, loaded store that is not the shared one.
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

/*
 * Defines the script command store's key and notification name and builds the store in two steps:
 * the private constructor relays the base update signal, and create then loads the store.
 */
#include "ScriptCommandStore.h"

namespace corvane {

QString ScriptCommandStore::storeKey() {
    return QStringLiteral("AppleScriptCommands");
}

QString ScriptCommandStore::notificationName() {
    return QStringLiteral("scriptCommandStoreDidUpdate");
}

ScriptCommandStore::ScriptCommandStore()
    : SyncStore(storeKey(), notificationName()) {
    // Re-emits the base store's storeDidUpdate as this type's own signal, so observers can connect
    // to it by name.
    connect(this, &SyncStoreBase::storeDidUpdate, this,
            &ScriptCommandStore::scriptCommandStoreDidUpdate);
}

std::unique_ptr<ScriptCommandStore> ScriptCommandStore::create() {
    std::unique_ptr<ScriptCommandStore> store(new ScriptCommandStore);
    // Called only after construction has finished, so any virtual call that initialize makes
    // reaches this class's overrides.
    store->initialize();
    return store;
}

} // namespace corvane

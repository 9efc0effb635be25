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
    connect(this, &SyncStoreBase::storeDidUpdate, this,
            &ScriptCommandStore::scriptCommandStoreDidUpdate);
}

ScriptCommandStore& ScriptCommandStore::shared() {
    return SharedSyncStore<ScriptCommandStore>::get("ScriptCommandStore::shared");
}

void ScriptCommandStore::resetSharedForTesting() {
    SharedSyncStore<ScriptCommandStore>::reset("ScriptCommandStore::resetSharedForTesting");
}

std::unique_ptr<ScriptCommandStore> ScriptCommandStore::create() {
    std::unique_ptr<ScriptCommandStore> store(new ScriptCommandStore);
    store->initialize();
    return store;
}

} // namespace corvane

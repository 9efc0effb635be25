#include "ScriptCommandStore.h"

#include "platform/Queues.h"

namespace corvane {
namespace {

std::unique_ptr<ScriptCommandStore>& sharedSlot() {
    static std::unique_ptr<ScriptCommandStore> store;
    return store;
}

} // namespace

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
    platform::assertMainThread("ScriptCommandStore::shared");
    std::unique_ptr<ScriptCommandStore>& store = sharedSlot();
    if (!store)
        store = create();
    return *store;
}

void ScriptCommandStore::resetSharedForTesting() {
    platform::assertMainThread("ScriptCommandStore::resetSharedForTesting");
    sharedSlot().reset();
}

std::unique_ptr<ScriptCommandStore> ScriptCommandStore::create() {
    std::unique_ptr<ScriptCommandStore> store(new ScriptCommandStore);
    store->initialize();
    return store;
}

} // namespace corvane

/*
 * Defines the one key string that every store implementation shares.
 */
#include "SyncedKeyValueStore.h"

namespace corvane::platform {

QString SyncedKeyValueStore::changedKeysKey() {
    return QStringLiteral("NSUbiquitousKeyValueStoreChangedKeysKey");
}

} // namespace corvane::platform

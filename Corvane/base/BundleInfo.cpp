/*
 * Keeps one process-wide information dictionary behind a mutex; readers get a copy of the map.
 */
#include "base/BundleInfo.h"

#include <mutex>

namespace corvane {
namespace {

std::mutex& infoLock() {
    static std::mutex lock;
    return lock;
}

QVariantMap& storedInfo() {
    static QVariantMap info;
    return info;
}

} // namespace

QVariantMap mainBundleInfo() {
    std::lock_guard guard(infoLock());
    return storedInfo();
}

void setMainBundleInfo(const QVariantMap& info) {
    std::lock_guard guard(infoLock());
    storedInfo() = info;
}

QString infoString(const QString& key, const QVariantMap& info) {
    const QVariant value = info.value(key);
    // Only a value stored as a string counts: a number under the key also gives the warning sign,
    // not its text.
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("\u26A0\uFE0F");
    return value.toString();
}

QString infoString(const QString& key) {
    return infoString(key, mainBundleInfo());
}

} // namespace corvane

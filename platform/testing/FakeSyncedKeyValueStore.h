#pragma once

#include "../SyncedKeyValueStore.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <mutex>
#include <optional>

namespace corvane::platform::testing {

/// An in-memory synced key-value store. It counts the writes per key and can
/// post any external-change payload, well-formed or not, so tests can check
/// how observers handle it. Safe from any thread.
class FakeSyncedKeyValueStore final : public SyncedKeyValueStore {
    Q_OBJECT
public:
    std::optional<QString> string(const QString& key) const override {
        std::lock_guard guard(lock_);
        const QVariant value = values_.value(key);
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }

    void setString(const QString& key, const QString& value) override {
        std::lock_guard guard(lock_);
        values_.insert(key, value);
        ++writes_[key];
    }

    /// Puts any value under `key` (also one that is not text) as if it had
    /// arrived from elsewhere; counts no write and posts nothing. An invalid
    /// QVariant removes the key.
    void setRawValue(const QString& key, const QVariant& value) {
        std::lock_guard guard(lock_);
        if (value.isValid())
            values_.insert(key, value);
        else
            values_.remove(key);
    }

    /// The value under `key` as stored (invalid when there is none).
    QVariant rawValue(const QString& key) const {
        std::lock_guard guard(lock_);
        return values_.value(key);
    }

    /// How often `setString` wrote `key`.
    int writeCount(const QString& key) const {
        std::lock_guard guard(lock_);
        return writes_.value(key);
    }

    /// Posts the external-change notification with `userInfo` exactly as given.
    void postExternalChange(const QVariant& userInfo) { emit didChangeExternally(userInfo); }

    /// Another device wrote `value` under `key` (none removes it): the value is
    /// changed, then the well-formed notification naming `key` is posted.
    void changeExternally(const QString& key, const std::optional<QString>& value) {
        setRawValue(key, value ? QVariant(*value) : QVariant());
        postExternalChange(QVariantMap{{changedKeysKey(), QStringList{key}}});
    }

private:
    mutable std::mutex lock_;
    QVariantMap values_;
    QHash<QString, int> writes_;
};

} // namespace corvane::platform::testing

#pragma once

#include "../SyncedKeyValueStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <mutex>
#include <optional>

namespace corvane::platform::testing {

/// An in-memory synced key-value store. It counts the writes per key, holds
/// values of any type, and posts external changes on request. Safe from any
/// thread.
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

    std::optional<QByteArray> valueAsJson(const QString& key) const override {
        std::lock_guard guard(lock_);
        if (!values_.contains(key))
            return std::nullopt;
        const QByteArray array =
            QJsonDocument(QJsonArray{QJsonValue::fromVariant(values_.value(key))})
                .toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }

    bool setString(const QString& key, const QString& value, QString* error = nullptr) override {
        std::lock_guard guard(lock_);
        values_.insert(key, value);
        ++writes_[key];
        if (failure_) {
            unwritten_.insert(key);
            if (error)
                *error = *failure_;
            return false;
        }
        // Every value is written with any write, as the real store does.
        unwritten_.clear();
        return true;
    }

    /// Writes at once; `written` or `notWritten` is emitted before it returns.
    void post(const QString& key, const QString& value, const Expected& expected) override {
        (void)expected;
        QStringList before;
        {
            std::lock_guard guard(lock_);
            before = QStringList(unwritten_.begin(), unwritten_.end());
        }
        QString error;
        if (setString(key, value, &error)) {
            if (!before.contains(key))
                before.append(key);
            emit written(before);
        } else {
            emit notWritten({key}, error);
        }
    }

    bool hasUnwrittenChange(const QString& key) const override {
        std::lock_guard guard(lock_);
        return unwritten_.contains(key);
    }

    QStringList finishWrites(QString* error, QString* notKept) override {
        std::lock_guard guard(lock_);
        if (failure_ && error)
            *error = *failure_;
        if (!unwritten_.isEmpty() && recoveryFailure_ && notKept)
            *notKept = *recoveryFailure_;
        QStringList keys(unwritten_.begin(), unwritten_.end());
        keys.sort();
        return keys;
    }

    /// Makes every later write fail with `reason` (none: writes succeed again);
    /// the values are still kept in memory, as the real store keeps them.
    void setWriteFailure(std::optional<QString> reason) {
        std::lock_guard guard(lock_);
        failure_ = std::move(reason);
    }

    /// Makes `finishWrites` report that what is unwritten could not be kept
    /// either, for `reason` (none: it is kept).
    void setRecoveryFailure(std::optional<QString> reason) {
        std::lock_guard guard(lock_);
        recoveryFailure_ = std::move(reason);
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

    /// Posts the external-change notification naming `keys`.
    void postExternalChange(const QStringList& keys) { emit didChangeExternally(keys); }

    /// Another device wrote `value` under `key` (none removes it): the value is
    /// changed, then the notification naming `key` is posted.
    void changeExternally(const QString& key, const std::optional<QString>& value) {
        setRawValue(key, value ? QVariant(*value) : QVariant());
        postExternalChange({key});
    }

private:
    mutable std::mutex lock_;
    QVariantMap values_;
    QHash<QString, int> writes_;
    std::optional<QString> failure_;
    std::optional<QString> recoveryFailure_;
    QSet<QString> unwritten_;
};

} // namespace corvane::platform::testing

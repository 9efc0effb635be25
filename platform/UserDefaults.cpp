#include "UserDefaults.h"

#include "Queues.h"

#include <QCoreApplication>
#include <QPointer>

namespace corvane::platform {

UserDefaults::UserDefaults(std::unique_ptr<DefaultsStorage> storage)
    : storage_(std::move(storage)) {
    if (storage_)
        persistent_ = storage_->load();
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::value(const QString& key) const {
    QReadLocker guard(&lock_);
    auto found = persistent_.constFind(key);
    if (found != persistent_.constEnd())
        return *found;
    return registered_.value(key);
}

QVariant UserDefaults::persistentValue(const QString& key) const {
    QReadLocker guard(&lock_);
    return persistent_.value(key);
}

QVariantMap UserDefaults::persistentDomain() const {
    QReadLocker guard(&lock_);
    return persistent_;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    {
        QWriteLocker guard(&lock_);
        persistent_.insert(key, value);
        if (storage_)
            storage_->save(persistent_);
    }
    notifyChanged(key);
}

void UserDefaults::removeValue(const QString& key) {
    {
        QWriteLocker guard(&lock_);
        if (persistent_.remove(key) == 0)
            return;
        if (storage_)
            storage_->save(persistent_);
    }
    notifyChanged(key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QWriteLocker guard(&lock_);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        registered_.insert(it.key(), it.value());
}

QVariantMap UserDefaults::registeredDefaults() const {
    QReadLocker guard(&lock_);
    return registered_;
}

void UserDefaults::notifyChanged(const QString& key) {
    if (isMainThread()) {
        emit valueChanged(key);
        return;
    }
    // Off the main thread the signal is posted to the main loop; the object
    // may be gone by then.
    QPointer<UserDefaults> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, key] {
            if (self)
                emit self->valueChanged(key);
        },
        Qt::QueuedConnection);
}

} // namespace corvane::platform

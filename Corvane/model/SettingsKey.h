#pragma once

#include "model/RawValue.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace corvane {

/// How a setting's value type is kept in the user defaults. `store` gives the
/// property-list form (an invalid QVariant for none); `load` gives none when
/// the stored value cannot be read as this type.
template <typename T, typename = void> struct SettingsCodec;

template <> struct SettingsCodec<bool> {
    static QVariant store(bool value) { return value; }
    static std::optional<bool> load(const QVariant& stored) {
        if (stored.typeId() != QMetaType::Bool)
            return std::nullopt;
        return stored.toBool();
    }
};

/// An invalid date has no stored form: writing one removes the entry.
template <> struct SettingsCodec<QDateTime> {
    static QVariant store(const QDateTime& value) {
        return value.isValid() ? QVariant(value.toUTC()) : QVariant();
    }
    static std::optional<QDateTime> load(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QDateTime)
            return std::nullopt;
        return stored.toDateTime();
    }
};

template <> struct SettingsCodec<QByteArray> {
    static QVariant store(const QByteArray& value) { return value; }
    static std::optional<QByteArray> load(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        return stored.toByteArray();
    }
};

/// Dictionary from text to number (run times).
template <> struct SettingsCodec<QMap<QString, double>> {
    static QVariant store(const QMap<QString, double>& value);
    static std::optional<QMap<QString, double>> load(const QVariant& stored);
};

/// Dictionary from text to a list of 64-bit integers (visited history rows).
template <> struct SettingsCodec<QMap<QString, QList<qint64>>> {
    static QVariant store(const QMap<QString, QList<qint64>>& value);
    static std::optional<QMap<QString, QList<qint64>>> load(const QVariant& stored);
};

/// Enumerations are kept as their raw value text.
template <typename Enum> struct SettingsCodec<Enum, std::enable_if_t<std::is_enum_v<Enum>>> {
    static QVariant store(Enum value) { return rawValue(value); }
    static std::optional<Enum> load(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QString)
            return std::nullopt;
        return fromRawValue<Enum>(stored.toString());
    }
};

/// An optional value: none is the absence of an entry.
template <typename T> struct SettingsCodec<std::optional<T>> {
    static QVariant store(const std::optional<T>& value) {
        return value ? SettingsCodec<T>::store(*value) : QVariant();
    }
    static std::optional<std::optional<T>> load(const QVariant& stored) {
        auto value = SettingsCodec<T>::load(stored);
        if (!value)
            return std::nullopt;
        return std::optional<T>(std::move(*value));
    }
};

/// One typed preference in the standard user defaults.
///
/// Made once as a shared global. A key whose default is not none registers the
/// default's stored form under its name in the registration domain of the
/// installed user defaults (again whenever a different user defaults object
/// has been installed since, as tests do). Reads never fail: nothing stored or
/// a value of the wrong type reads as the default. Writing none to an optional
/// key removes the entry.
template <typename T> class SettingsKey final {
public:
    SettingsKey(QString name, T defaultValue)
        : name_(std::move(name))
        , default_(std::move(defaultValue)) {
        ensureRegistered();
    }

    const QString& name() const { return name_; }
    const T& defaultValue() const { return default_; }

    /// The stored value, or the default when none is usable.
    T read() const {
        auto defaults = ensureRegistered();
        auto value = SettingsCodec<T>::load(defaults->value(name_));
        return value ? std::move(*value) : default_;
    }

    /// Stores `value` (removes the entry when an optional value is none).
    void write(const T& value) const {
        auto defaults = ensureRegistered();
        const QVariant stored = SettingsCodec<T>::store(value);
        if (stored.isValid())
            defaults->setValue(name_, stored);
        else
            defaults->removeValue(name_);
    }

    /// Calls `handler` with the current value at once, then with each new value
    /// on the main thread, until `owner` goes away.
    QMetaObject::Connection observe(QObject* owner, std::function<void(const T&)> handler) const {
        auto defaults = ensureRegistered();
        handler(read());
        const SettingsKey* self = this;
        return QObject::connect(defaults.get(), &platform::UserDefaults::valueChanged, owner,
                                [self, handler](const QString& changed) {
                                    if (changed == self->name_)
                                        handler(self->read());
                                });
    }

private:
    std::shared_ptr<platform::UserDefaults> ensureRegistered() const {
        // Every read passes here, so take only the one handle, not the whole set.
        std::shared_ptr<platform::UserDefaults> defaults = platform::userDefaultsHandle();
        if (!defaults) {
            platform::userDefaults(); // stops the process with a clear message
        }
        std::lock_guard guard(registrationLock_);
        if (registeredWith_.lock() != defaults) {
            const QVariant stored = SettingsCodec<T>::store(default_);
            if (stored.isValid())
                defaults->registerDefaults({{name_, stored}});
            registeredWith_ = defaults;
        }
        return defaults;
    }

    QString name_;
    T default_;
    mutable std::mutex registrationLock_;
    mutable std::weak_ptr<platform::UserDefaults> registeredWith_;
};

} // namespace corvane

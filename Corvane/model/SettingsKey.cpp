#include "SettingsKey.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace corvane {
namespace {

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

/// An integer that fits in 64 signed bits.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

} // namespace

QVariant SettingsCodec<QMap<QString, double>>::store(const QMap<QString, double>& value) {
    QVariantMap map;
    for (auto it = value.constBegin(); it != value.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

std::optional<QMap<QString, double>>
SettingsCodec<QMap<QString, double>>::load(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    // An entry that is no number is skipped alone: the others are still the
    // user's run history, and the next write would otherwise drop them all.
    // A time that is no finite number (NaN, an infinity) is no time: it would
    // never grow old enough to be pruned and has no place in a recent-first
    // order, so it reads as absent and the next recorded run drops it.
    QMap<QString, double> result;
    const QVariantMap map = stored.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (isNumber(it.value()) && std::isfinite(it.value().toDouble()))
            result.insert(it.key(), it.value().toDouble());
    return result;
}

QVariant
SettingsCodec<QMap<QString, QList<qint64>>>::store(const QMap<QString, QList<qint64>>& value) {
    QVariantMap map;
    for (auto it = value.constBegin(); it != value.constEnd(); ++it) {
        QVariantList ids;
        for (qint64 id : it.value())
            ids.append(id);
        map.insert(it.key(), ids);
    }
    return map;
}

std::optional<QMap<QString, QList<qint64>>>
SettingsCodec<QMap<QString, QList<qint64>>>::load(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, QList<qint64>> result;
    const QVariantMap map = stored.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QList<qint64> ids;
        for (const QVariant& id : it.value().toList()) {
            if (!isInteger(id))
                return std::nullopt;
            ids.append(id.toLongLong());
        }
        result.insert(it.key(), ids);
    }
    return result;
}

} // namespace corvane

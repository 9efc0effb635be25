#include "KeyFileGroup.h"

#include <QFile>

namespace corvane::platform::linux_impl {
namespace {

/// Key files are a few kilobytes; anything far larger is no key file.
constexpr qint64 kMaxKeyFileSize = 1024 * 1024;

} // namespace

std::optional<KeyFileGroup> readKeyFileGroup(const QString& path, const QString& groupName) {
    QFile file(path);
    if (file.size() > kMaxKeyFileSize || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(kMaxKeyFileSize));
    const QString header = QLatin1Char('[') + groupName + QLatin1Char(']');

    KeyFileGroup values;
    bool inGroup = false;
    bool sawGroup = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    if (!sawGroup)
        return std::nullopt;
    return values;
}

} // namespace corvane::platform::linux_impl

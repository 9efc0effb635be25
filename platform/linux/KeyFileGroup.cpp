#include "KeyFileGroup.h"

#include "../OutputSink.h"
#include "../RegularFile.h"
#include "../Services.h"

namespace corvane::platform::linux_impl {
namespace {

/// Key files are a few kilobytes; anything far larger is no key file.
constexpr qint64 kMaxKeyFileSize = 1024 * 1024;

} // namespace

std::optional<KeyFileGroup> readKeyFileGroup(const QString& path, const QString& groupName) {
    const RegularFile::Contents file = RegularFile::read(path, kMaxKeyFileSize);
    if (!file.isRead()) {
        if (file.outcome == RegularFile::Contents::Outcome::Refused)
            output().printLine(
                QStringLiteral("readKeyFileGroup() %1 %2; ignored").arg(path, file.problem));
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.bytes);
    text.remove(u'\r'); // what a text-mode read did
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

/*
 * Parses desktop key files line by line into hashes of key to raw value, keeping only the
 * requested groups. readKeyFileGroup is the one-group case of readKeyFileGroups and takes its
 * group out of the result. Reading goes through RegularFile with a size cap, and only a refused
 * read prints a line.
 */
#include "KeyFileGroup.h"

#include "../OutputSink.h"
#include "../RegularFile.h"
#include "../Services.h"

namespace corvane::platform::linux_impl {
namespace {

/// Key files are a few kilobytes; anything far larger is no key file.
constexpr qint64 kMaxKeyFileSize = 1024 * 1024;

} // namespace

std::optional<QHash<QString, KeyFileGroup>> readKeyFileGroups(const QString& path,
                                                              const QStringList& groupNames) {
    const RegularFile::Contents file = RegularFile::read(path, kMaxKeyFileSize);
    if (!file.isRead()) {
        // Only a refused read is reported; other read failures return none quietly.
        if (file.outcome == RegularFile::Contents::Outcome::Refused)
            output().printLine(
                QStringLiteral("readKeyFileGroup() %1 %2; ignored").arg(path, file.problem));
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.bytes);
    text.remove(u'\r'); // what a text-mode read did

    QHash<QString, KeyFileGroup> groups;
    KeyFileGroup* current = nullptr;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString name =
                line.endsWith(QLatin1Char(']')) ? line.mid(1, line.size() - 2) : QString();
            // A header whose name is not among groupNames sets current to null, so lines are
            // skipped until the next wanted header. A wanted header that repeats reuses the same
            // hash entry, so its lines merge.
            current = groupNames.contains(name) ? &groups[name] : nullptr;
            continue;
        }
        if (!current)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An index of 0 means an empty key ("=x") and -1 means there is no '='; both lines are
        // skipped.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first value of a key wins: "Exec=a" then "Exec=b" leaves "a".
        if (!current->contains(key))
            current->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

std::optional<KeyFileGroup> readKeyFileGroup(const QString& path, const QString& groupName) {
    std::optional<QHash<QString, KeyFileGroup>> groups = readKeyFileGroups(path, {groupName});
    // A readable file without the group yields none rather than an empty group.
    if (!groups || !groups->contains(groupName))
        return std::nullopt;
    return groups->take(groupName);
}

} // namespace corvane::platform::linux_impl

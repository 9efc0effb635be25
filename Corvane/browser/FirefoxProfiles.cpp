/*
 * Finds a Firefox-family browser's default profiles by parsing its two ini files with a small
 * line-based reader. `readIni` turns a file into ordered sections of key/value pairs.
 * `iniDefaultProfiles` walks those sections in three passes and sends every candidate through one
 * lambda that resolves, cleans and deduplicates the path.
 */
#include "browser/FirefoxProfiles.h"

#include "platform/OutputSink.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QDir>
#include <QList>
#include <utility>

namespace corvane {
namespace {

/// The browser's ini files are small; a larger file is not one of them.
constexpr qint64 kLargestIniFile = 1024 * 1024;

struct IniSection {
    QString name;
    QList<std::pair<QString, QString>> entries;

    // Returns the first entry with exactly this key (case-sensitive), or an empty string, so a
    // missing key and an empty value look the same to callers.
    QString value(const QString& key) const {
        for (const auto& [entryKey, entryValue] : entries)
            if (entryKey == key)
                return entryValue;
        return {};
    }
};

/// The sections of a Mozilla ini file in file order: "[Name]" lines open a
/// section, "key=value" lines fill it, anything else is skipped.
QList<IniSection> readIni(const QString& path) {
    const platform::RegularFile::Contents file = platform::RegularFile::read(path, kLargestIniFile);
    if (!file.isRead()) {
        // Only a refused read is reported; any other unread outcome returns no sections without a
        // message.
        if (file.outcome == platform::RegularFile::Contents::Outcome::Refused)
            platform::output().printLine(
                QStringLiteral("iniDefaultProfiles() %1 %2; ignored").arg(path, file.problem));
        return {};
    }
    QList<IniSection> sections;
    for (const QByteArray& rawLine : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A key needs at least one character before '='. Entries before the first header have no
        // section to join and are dropped.
        if (equals <= 0 || sections.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        sections.last().entries.append(
            {line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return sections;
}

} // namespace

QStringList iniDefaultProfiles(const QString& profilesFolder) {
    if (profilesFolder.isEmpty())
        return {};
    const QDir folder(profilesFolder);
    QStringList profiles;
    auto add = [&](const QString& path, bool relative) {
        if (path.isEmpty())
            return;
        // A relative path joins the profiles folder: for example, "Profiles/abc.default" under
        // "/home/u/.mozilla/firefox" becomes "/home/u/.mozilla/firefox/Profiles/abc.default".
        // `cleanPath` removes ".." and doubled slashes so duplicates compare equal.
        const QString absolute =
            QDir::cleanPath(relative || QDir::isRelativePath(path) ? folder.filePath(path) : path);
        if (!profiles.contains(absolute))
            profiles.append(absolute);
    };

    for (const IniSection& section : readIni(folder.filePath(QStringLiteral("installs.ini"))))
        add(section.value(QStringLiteral("Default")), true);

    const QList<IniSection> sections = readIni(folder.filePath(QStringLiteral("profiles.ini")));
    for (const IniSection& section : sections)
        if (section.name.startsWith(QStringLiteral("Install")))
            add(section.value(QStringLiteral("Default")), true);
    // A missing IsRelative counts as relative. With "0", a path that is itself relative is still
    // joined to the folder.
    for (const IniSection& section : sections)
        if (section.name.startsWith(QStringLiteral("Profile")) &&
            section.value(QStringLiteral("Default")) == QStringLiteral("1"))
            add(section.value(QStringLiteral("Path")),
                section.value(QStringLiteral("IsRelative")) != QStringLiteral("0"));
    return profiles;
}

} // namespace corvane

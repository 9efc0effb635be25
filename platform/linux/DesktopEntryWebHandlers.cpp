#include "DesktopEntryWebHandlers.h"

#include "DesktopIdAliases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace corvane::platform::linux_impl {
namespace {

/// Desktop entries are a few kilobytes; anything far larger is no desktop entry.
constexpr qint64 kMaxEntrySize = 1024 * 1024;

struct EntryFile {
    QString desktopId; ///< e.g. "google-chrome.desktop", "kde4-konqueror.desktop"
    QString path;
};

/// The desktop entries of every data folder, each id once: the first folder
/// that has an id wins. Folder order is kept; ids are sorted within a folder.
QList<EntryFile> visibleEntryFiles(const QStringList& dataDirectories) {
    QList<EntryFile> result;
    QSet<QString> seen;
    for (const QString& dataDirectory : dataDirectories) {
        if (dataDirectory.isEmpty())
            continue;
        const QDir applications(QDir(dataDirectory).filePath(QStringLiteral("applications")));
        if (!applications.exists())
            continue;
        QList<EntryFile> inFolder;
        QDirIterator files(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (files.hasNext()) {
            const QString path = files.next();
            QString id = applications.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            inFolder.append({id, path});
        }
        std::sort(inFolder.begin(), inFolder.end(),
                  [](const EntryFile& a, const EntryFile& b) { return a.desktopId < b.desktopId; });
        for (const EntryFile& entry : std::as_const(inFolder)) {
            if (seen.contains(entry.desktopId))
                continue;
            seen.insert(entry.desktopId);
            result.append(entry);
        }
    }
    return result;
}

/// Resolves the escapes of a desktop-entry value. In a list (`isList`),
/// "\;" stands for a ";" inside an item and a plain ";" ends the item.
QStringList unescapedItems(const QString& value, bool isList) {
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            switch (next.unicode()) {
            case 's':
                current += QLatin1Char(' ');
                break;
            case 'n':
                current += QLatin1Char('\n');
                break;
            case 't':
                current += QLatin1Char('\t');
                break;
            case 'r':
                current += QLatin1Char('\r');
                break;
            case '\\':
                current += QLatin1Char('\\');
                break;
            case ';':
                current += QLatin1Char(';');
                break;
            default:
                current += c;
                current += next;
                break;
            }
        } else if (isList && c == QLatin1Char(';')) {
            if (!current.isEmpty())
                items.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || !isList)
        items.append(current);
    return items;
}

QString stringValue(const QString& raw) {
    return unescapedItems(raw, false).value(0);
}

bool booleanValue(const QString& raw) {
    return raw == QLatin1String("true") || raw == QLatin1String("1");
}

/// The keys of the "[Desktop Entry]" group (unlocalised keys only; a repeated
/// key keeps its last value). Empty when the file cannot be read.
QHash<QString, QString> desktopEntryGroup(const QString& path) {
    QHash<QString, QString> keys;
    QFile file(path);
    if (file.size() > kMaxEntrySize || !file.open(QIODevice::ReadOnly))
        return keys;
    const QString text = QString::fromUtf8(file.readAll());
    bool inGroup = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            inGroup = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QStringView key = line.first(equals).trimmed();
        if (key.contains(QLatin1Char('[')))
            continue; // a localised variant such as Name[de]
        QStringView value = line.sliced(equals + 1);
        while (!value.isEmpty() && value.front().isSpace())
            value = value.sliced(1);
        keys.insert(key.toString(), value.toString());
    }
    return keys;
}

/// True when the TryExec program names an executable that exists, as the
/// desktop requires before it offers the entry.
bool tryExecFound(const QString& program) {
    if (program.isEmpty())
        return true;
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool opensHttps(const QHash<QString, QString>& keys) {
    const QStringList types = unescapedItems(keys.value(QStringLiteral("MimeType")), true);
    return std::any_of(types.begin(), types.end(), [](const QString& type) {
        return type.trimmed().compare(QLatin1String("x-scheme-handler/https"),
                                      Qt::CaseInsensitive) == 0;
    });
}

} // namespace

DesktopEntryWebHandlers::DesktopEntryWebHandlers(QStringList dataDirectories)
    : dataDirectories_(std::move(dataDirectories)) {}

QList<WebHandlerApplication> DesktopEntryWebHandlers::applicationsOpeningHttps() const {
    QList<WebHandlerApplication> applications;
    for (const EntryFile& entry : visibleEntryFiles(dataDirectories_)) {
        const QHash<QString, QString> keys = desktopEntryGroup(entry.path);
        if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
            continue;
        if (booleanValue(keys.value(QStringLiteral("Hidden"))))
            continue;
        if (!tryExecFound(stringValue(keys.value(QStringLiteral("TryExec")))))
            continue;
        if (!opensHttps(keys))
            continue;

        const QString id = DesktopIdAliases::withoutDesktopSuffix(entry.desktopId);
        WebHandlerApplication application;
        application.location = entry.path;
        application.bundleIdentifier =
            DesktopIdAliases::bundleIdentifierForDesktopId(entry.desktopId).value_or(id);
        const QString name = stringValue(keys.value(QStringLiteral("Name")));
        application.displayName = name.isEmpty() ? id : name;
        applications.append(application);
    }
    return applications;
}

} // namespace corvane::platform::linux_impl

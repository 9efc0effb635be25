/*
 * Parses the "Desktop Entry" group of a desktop file: unescaping values, choosing the localised
 * Name, and splitting Exec into a command line with field codes expanded. `DesktopEntryFinder`
 * resolves a desktop id to a file in the "applications" folder of each data folder, in order,
 * including the vendor-folder form. It then decides whether the entry can be started: not hidden,
 * its TryExec present, and its program found. `takesURLArgument` and `handlesMimeType` answer
 * questions about an entry already read.
 */
#include "DesktopEntry.h"

#include "KeyFileGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace corvane::platform::linux_impl {
namespace {

/// Resolves the escapes of a value: the general ones (\s \n \t \r \\) and,
/// in a list (`isList`), "\;" for a ";" inside an item, where a plain ";" ends
/// the item and empty items are dropped. A string value gives one item.
QStringList unescapedItems(const QString& value, bool isList) {
    QStringList items;
    QString current;
    current.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A plain ";" splits only in a list, and empty items are dropped: "a;b\;c;;" gives "a" and
        // "b;c".
        if (isList && c == QLatin1Char(';')) {
            if (!current.isEmpty())
                items.append(current);
            current.clear();
            continue;
        }
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            current += c;
            continue;
        }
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
            if (isList) {
                current += QLatin1Char(';');
                break;
            }
            // Outside a list, "\;" is kept as both characters.
            [[fallthrough]];
        // Unknown escapes keep their backslash, so "\x" stays "\x".
        default:
            current += c;
            current += next;
            break;
        }
    }
    // A string value always yields exactly one item, even when empty, so `first()` in `unescaped`
    // always has an element. An empty list value yields no items.
    if (!current.isEmpty() || !isList)
        items.append(current);
    return items;
}

QString unescaped(const QString& value) {
    // Takes the single item that a non-list value always produces.
    return unescapedItems(value, false).first();
}

/// The locale keys to try for a localised value, most specific first, as the
/// Desktop Entry rules match them: lang_COUNTRY@MODIFIER, lang_COUNTRY,
/// lang@MODIFIER, lang.
QStringList localeKeys(const QString& localeName) {
    // Example: "sr_RS.UTF-8@latin" gives name "sr_RS", then modifier "latin", lang "sr" and
    // country "RS", so the keys are "sr_RS@latin", "sr_RS", "sr@latin" and "sr". An empty locale
    // gives no keys, and only the plain Name is used.
    QString name = localeName.section(QLatin1Char('.'), 0, 0); // drop any encoding
    const QString modifier =
        localeName.contains(QLatin1Char('@')) ? localeName.section(QLatin1Char('@'), 1) : QString();
    name = name.section(QLatin1Char('@'), 0, 0);
    const QString lang = name.section(QLatin1Char('_'), 0, 0);
    const QString country =
        name.contains(QLatin1Char('_')) ? name.section(QLatin1Char('_'), 1) : QString();
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        keys << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        keys << lang + QLatin1Char('@') + modifier;
    if (!lang.isEmpty())
        keys << lang;
    return keys;
}

bool isTrue(const QString& value) {
    // Only "true" and "1" count as true; any other value, including "True", is false.
    return value == QLatin1String("true") || value == QLatin1String("1");
}

/// Splits an Exec value into arguments, each with a flag telling whether it
/// was quoted. None when a quote is left open.
std::optional<QList<std::pair<QString, bool>>> splitArguments(const QString& exec) {
    QList<std::pair<QString, bool>> arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                const QChar next = exec.at(i + 1);
                if (next == QLatin1Char('"') || next == QLatin1Char('`') ||
                    next == QLatin1Char('$') || next == QLatin1Char('\\')) {
                    current += next;
                    ++i;
                } else {
                    current += c;
                }
            } else {
                current += c;
            }
            continue;
        }
        // Runs of whitespace produce no empty arguments. A pair of empty quotes still makes one,
        // because the quote sets `inArgument`.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                arguments.append({current, quoted});
            current.clear();
            inArgument = false;
            quoted = false;
        } else if (c == QLatin1Char('"')) {
            inArgument = true;
            inQuotes = true;
            quoted = true;
        } else {
            inArgument = true;
            current += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments.append({current, quoted});
    return arguments;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& localeName) {
    const std::optional<KeyFileGroup> group =
        readKeyFileGroup(path, QStringLiteral("Desktop Entry"));
    if (!group)
        return std::nullopt;
    const KeyFileGroup& values = *group;

    DesktopEntry entry;
    entry.type = values.value(QStringLiteral("Type"));
    entry.name = unescaped(values.value(QStringLiteral("Name")));
    // The most specific localised Name present replaces the plain Name; if none is present, the
    // plain Name stays.
    for (const QString& locale : localeKeys(localeName)) {
        const QString key = QStringLiteral("Name[") + locale + QLatin1Char(']');
        if (values.contains(key)) {
            entry.name = unescaped(values.value(key));
            break;
        }
    }
    entry.exec = unescaped(values.value(QStringLiteral("Exec")));
    entry.tryExec = unescaped(values.value(QStringLiteral("TryExec")));
    entry.icon = unescaped(values.value(QStringLiteral("Icon")));
    entry.mimeTypes = unescapedItems(values.value(QStringLiteral("MimeType")), true);
    entry.hidden = isTrue(values.value(QStringLiteral("Hidden")));
    entry.noDisplay = isTrue(values.value(QStringLiteral("NoDisplay")));
    return entry;
}

bool DesktopEntry::isAvailableApplication() const {
    // NoDisplay is not checked here; only the type and Hidden are.
    if (type != QLatin1String("Application") || hidden)
        return false;
    if (tryExec.isEmpty())
        return true;
    // An absolute TryExec must be an executable file; any other value is looked up on the
    // executable search path.
    if (QDir::isAbsolutePath(tryExec)) {
        const QFileInfo program(tryExec);
        return program.isFile() && program.isExecutable();
    }
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

std::optional<QStringList> DesktopEntry::commandLine(const QString& exec, const QString& url) {
    const auto arguments = splitArguments(exec);
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    QStringList argv;
    for (const auto& [argument, quoted] : *arguments) {
        QString expanded;
        bool onlyDroppedCodes = true;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            const QChar c = argument.at(i);
            if (c != QLatin1Char('%') || i + 1 >= argument.size()) {
                expanded += c;
                onlyDroppedCodes = false;
                continue;
            }
            const QChar code = argument.at(++i);
            if (code == QLatin1Char('%')) {
                expanded += QLatin1Char('%');
                onlyDroppedCodes = false;
            } else if (!quoted && !url.isEmpty() &&
                       (code == QLatin1Char('u') || code == QLatin1Char('U'))) {
                expanded += url;
                onlyDroppedCodes = false;
            }
            // Every other field code (%f %F %i %c %k and the deprecated ones) is dropped.
        }
        // An argument made only of dropped codes, such as "%f", is left out. An empty quoted
        // argument is kept as "".
        if (onlyDroppedCodes && expanded.isEmpty() && !argument.isEmpty())
            continue;
        argv.append(expanded);
    }
    // The first argument is the program, so it must be non-empty.
    if (argv.isEmpty() || argv.first().isEmpty())
        return std::nullopt;
    return argv;
}

DesktopEntryFinder::DesktopEntryFinder(QStringList dataDirectories)
    : dataDirectories_(std::move(dataDirectories)) {}

std::optional<QString> desktopFileIn(const QString& applicationsFolder, const QString& desktopId) {
    // Ids with a "/", a NUL, a leading "." or without the ".desktop" suffix are refused, so the
    // path cannot leave the folder.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) ||
        desktopId.contains(QChar(u'\0')) || !desktopId.endsWith(QLatin1String(".desktop")) ||
        desktopId.startsWith(QLatin1Char('.')) || applicationsFolder.isEmpty())
        return std::nullopt;
    const QString direct = applicationsFolder + QLatin1Char('/') + desktopId;
    if (QFileInfo(direct).isFile())
        return direct;
    // "vendor-app.desktop" may lie at "vendor/app.desktop" (one folder level).
    for (qsizetype dash = desktopId.indexOf(QLatin1Char('-')); dash > 0;
         dash = desktopId.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString nested = applicationsFolder + QLatin1Char('/') + desktopId.left(dash) +
                               QLatin1Char('/') + desktopId.mid(dash + 1);
        if (QFileInfo(nested).isFile())
            return nested;
    }
    return std::nullopt;
}

bool execProgramExists(const QString& exec) {
    const std::optional<QStringList> argv = DesktopEntry::commandLine(exec, QString());
    if (!argv)
        return false;
    const QString& program = argv->constFirst();
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable();
    }
    // A relative program containing "/" is refused; a bare name must be on the search path.
    return !program.contains(QLatin1Char('/')) &&
           !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<QString> DesktopEntryFinder::pathForId(const QString& desktopId) const {
    for (const QString& dataDirectory : dataDirectories_) {
        if (dataDirectory.isEmpty())
            continue;
        // The first data folder that holds the id wins.
        if (auto path = desktopFileIn(QDir(dataDirectory).filePath(QStringLiteral("applications")),
                                      desktopId))
            return path;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryFinder::startableEntry(const QString& desktopId) const {
    for (const QString& dataDirectory : dataDirectories_) {
        if (dataDirectory.isEmpty())
            continue;
        const std::optional<QString> path =
            desktopFileIn(QDir(dataDirectory).filePath(QStringLiteral("applications")), desktopId);
        if (!path)
            continue;
        std::optional<DesktopEntry> entry = DesktopEntry::read(*path, QLocale::system().name());
        // A hidden entry masks any later folder. An unreadable or unavailable entry instead lets
        // the search go on to the next folder.
        if (entry && entry->hidden)
            return std::nullopt;
        if (entry && entry->isAvailableApplication() && execProgramExists(entry->exec))
            return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryFinder::applicationEntry(const QString& desktopId) const {
    // Only the first file found is considered; unlike `startableEntry`, there is no fallback to
    // later folders and no check that the program exists.
    const std::optional<QString> path = pathForId(desktopId);
    if (!path)
        return std::nullopt;
    std::optional<DesktopEntry> entry = DesktopEntry::read(*path, QLocale::system().name());
    if (!entry || !entry->isAvailableApplication())
        return std::nullopt;
    return entry;
}

bool DesktopEntry::takesURLArgument() const {
    // Scans the raw Exec value. "%%u" is skipped because the second "%" is consumed as the code.
    // Unlike `commandLine`, it counts %f and %F and also quoted codes.
    for (qsizetype i = 0; i + 1 < exec.size(); ++i) {
        if (exec.at(i) != QLatin1Char('%'))
            continue;
        const QChar code = exec.at(++i);
        if (code == QLatin1Char('u') || code == QLatin1Char('U') || code == QLatin1Char('f') ||
            code == QLatin1Char('F'))
            return true;
    }
    return false;
}

bool DesktopEntry::handlesMimeType(const QString& mimeType) const {
    // Exact match ignoring case; no wildcard or parent types are considered.
    return mimeTypes.contains(mimeType, Qt::CaseInsensitive);
}

} // namespace corvane::platform::linux_impl

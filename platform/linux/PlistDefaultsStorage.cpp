#include "PlistDefaultsStorage.h"

#include "../AtomicFile.h"
#include "../OutputSink.h"
#include "../Paths.h"
#include "../PrivateFile.h"
#include "../PropertyList.h"
#include "../RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace corvane::platform::linux_impl {

PlistDefaultsStorage::PlistDefaultsStorage(QString filePath, std::shared_ptr<OutputSink> output,
                                           qint64 largestFile)
    : filePath_(std::move(filePath))
    , output_(std::move(output))
    , largestFile_(largestFile) {}

QString PlistDefaultsStorage::defaultFilePath(const Paths& paths) {
    const QString folder = paths.appConfigDirectory();
    const QString base = folder.isEmpty()
                             ? QDir(paths.roots().configHome).filePath(QStringLiteral("Corvane"))
                             : folder;
    return QDir(base).filePath(QStringLiteral("defaults.plist"));
}

QVariantMap PlistDefaultsStorage::load() {
    // A folder that saves would refuse (another user's, a link that leads
    // nowhere) is not read either, nor is anything in it moved or removed;
    // no save may then replace the file that was not read.
    const QString folderProblem = Paths::ownDirectoryProblem(QFileInfo(filePath_).absolutePath());
    if (!folderProblem.isEmpty()) {
        unsavable_ = folderProblem;
        report(QStringLiteral("loadUserDefaults() %1: %2; starting with default preferences, "
                              "which are not saved")
                   .arg(filePath_, folderProblem));
        return {};
    }
    // Saves cut short by a kill leave their temporary files beside the file.
    AtomicFile::removeLeftovers(filePath_);
    // Anything that is no regular file, or a file far larger than any
    // preferences, counts as unreadable: moved aside like a damaged one.
    const RegularFile::Contents file = RegularFile::read(filePath_, largestFile_);
    using Outcome = RegularFile::Contents::Outcome;
    if (file.outcome == Outcome::Missing)
        return {}; // a new user: nothing stored yet

    unsavable_.clear();
    QString problem = file.problem;
    if (file.isRead()) {
        if (auto domain = PropertyList::parseDictionary(file.bytes))
            return keepableEntries(*domain, {});
        // One entry the reader refuses costs only itself: the entries are
        // read again one by one, and the file is kept for the ones that fail.
        if (auto entries = PropertyList::parseDictionaryEntries(file.bytes);
            entries && !entries->unread.isEmpty())
            return keepableEntries(entries->read, entries->unread);
        problem = QStringLiteral("not a property-list dictionary");
    }

    const QString backup = PrivateFile::moveAside(filePath_, QStringLiteral("plist"));
    report(QStringLiteral("loadUserDefaults() %1: %2; %3; starting with default preferences")
               .arg(filePath_, problem,
                    backup.isEmpty() ? QStringLiteral("no backup could be made")
                                     : QStringLiteral("moved to %1").arg(backup)));
    return {};
}

namespace {

/// How the report line names an entry that does not read: by its key and the
/// line it starts on. A key that does not read itself is shown as the file
/// holds it, its control characters written out and a long one cut short.
QString unreadEntryName(const PropertyList::UnreadEntry& entry) {
    const QString line = QStringLiteral("line %1").arg(entry.line);
    if (!entry.keyRead && entry.key.isEmpty())
        return QStringLiteral("<%1> without a key (%2)").arg(entry.element, line);
    constexpr qsizetype longest = 80;
    QString key;
    for (const QChar c : QStringView(entry.key).first(std::min(entry.key.size(), longest))) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            key += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            key += c;
    }
    if (entry.key.size() > longest)
        key += QStringLiteral("...");
    if (!entry.keyRead)
        return QStringLiteral("the key \"%1\" (%2)").arg(key, line);
    if (entry.element.isEmpty())
        return QStringLiteral("\"%1\" (no value, %2)").arg(key, line);
    return QStringLiteral("\"%1\" (<%2> at %3)").arg(key, entry.element, line);
}

} // namespace

QVariantMap PlistDefaultsStorage::keepableEntries(QVariantMap domain,
                                                  const QList<PropertyList::UnreadEntry>& unread) {
    QStringList unkept;
    for (auto [key, value] : domain.asKeyValueRange()) {
        if (!PropertyList::normalized(QVariantMap{{key, value}})) // the key counts too
            unkept.append(key);
    }
    if (unkept.isEmpty() && unread.isEmpty())
        return domain;
    // The file stays as it is until the next save; a copy keeps these entries
    // past it. Without a copy the whole file is moved aside instead, and
    // without either the entries stay, so that no save can write over them.
    const QFileInfo info(filePath_);
    QString copy = PrivateFile::unusedTimestampedPath(
        info.absolutePath(), info.completeBaseName() + QStringLiteral(".unkept-"),
        QStringLiteral("plist"));
    if (copy.isEmpty() || !PrivateFile::copy(filePath_, copy))
        copy = PrivateFile::moveAside(filePath_, QStringLiteral("plist"));
    QStringList losses;
    if (!unkept.isEmpty())
        losses.append(QStringLiteral("\"%1\" hold a value that cannot be written back (a date "
                                     "beyond the calendar, or text XML cannot carry)")
                          .arg(unkept.join(QStringLiteral("\", \""))));
    if (!unread.isEmpty()) {
        QStringList names;
        for (const PropertyList::UnreadEntry& entry : unread)
            names.append(unreadEntryName(entry));
        losses.append(QStringLiteral("these entries cannot be read: %1")
                          .arg(names.join(QStringLiteral(", "))));
    }
    if (copy.isEmpty()) {
        // The entries that do not read exist only in the file: no save may
        // replace it.
        if (!unread.isEmpty())
            unsavable_ = QStringLiteral("the file holds entries that cannot be read, and no copy "
                                        "of it could be made");
        report(QStringLiteral("loadUserDefaults() %1: %2; no copy could be made; preferences "
                              "will not be saved")
                   .arg(filePath_, losses.join(QStringLiteral("; "))));
        return domain;
    }
    for (const QString& key : unkept)
        domain.remove(key);
    report(QStringLiteral("loadUserDefaults() %1: %2; the file is kept at %3; continuing without "
                          "them")
               .arg(filePath_, losses.join(QStringLiteral("; ")), copy));
    return domain;
}

bool PlistDefaultsStorage::save(const QVariantMap& domain, QString& problem) {
    if (!unsavable_.isEmpty())
        return failSave(unsavable_, problem);
    QString folderProblem;
    if (!Paths::ensurePrivateDirectory(QFileInfo(filePath_).absolutePath(), &folderProblem))
        return failSave(folderProblem, problem);
    const std::optional<QByteArray> xml = PropertyList::toXml(domain);
    if (!xml)
        return failSave(QStringLiteral("a value has no property-list form"), problem);
    // The next load refuses a larger file and would start from the defaults.
    if (xml->size() > largestFile_)
        return failSave(QStringLiteral("the preferences would take %1 bytes, over the %2 the "
                                       "file may hold")
                            .arg(xml->size())
                            .arg(largestFile_),
                        problem);
    QString writeProblem;
    if (!PrivateFile::write(filePath_, *xml, &writeProblem))
        return failSave(writeProblem, problem);
    return true;
}

bool PlistDefaultsStorage::failSave(QString why, QString& problem) const {
    if (output_)
        output_->printErrorLine(QStringLiteral("saveUserDefaults() %1: %2").arg(filePath_, why));
    problem = std::move(why);
    return false;
}

void PlistDefaultsStorage::report(const QString& line) const {
    if (output_)
        output_->printLine(line);
}

} // namespace corvane::platform::linux_impl

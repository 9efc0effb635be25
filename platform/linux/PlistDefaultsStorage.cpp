#include "PlistDefaultsStorage.h"

#include "../AtomicFile.h"
#include "../OutputSink.h"
#include "../Paths.h"
#include "../PrivateFile.h"
#include "../PropertyList.h"
#include "../RegularFile.h"

#include <QDir>
#include <QFileInfo>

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
    // Saves cut short by a kill leave their temporary files beside the file.
    AtomicFile::removeLeftovers(filePath_);
    // Anything that is no regular file, or a file far larger than any
    // preferences, counts as unreadable: moved aside like a damaged one.
    const RegularFile::Contents file = RegularFile::read(filePath_, largestFile_);
    using Outcome = RegularFile::Contents::Outcome;
    if (file.outcome == Outcome::Missing)
        return {}; // a new user: nothing stored yet

    QString problem = file.problem;
    if (file.isRead()) {
        if (auto domain = PropertyList::parseDictionary(file.bytes))
            return *domain;
        problem = QStringLiteral("not a property-list dictionary");
    }

    const QString backup = PrivateFile::moveAside(filePath_, QStringLiteral("plist"));
    report(QStringLiteral("loadUserDefaults() %1: %2; %3; starting with default preferences")
               .arg(filePath_, problem,
                    backup.isEmpty() ? QStringLiteral("no backup could be made")
                                     : QStringLiteral("moved to %1").arg(backup)));
    return {};
}

bool PlistDefaultsStorage::save(const QVariantMap& domain, QString& problem) {
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!Paths::ensurePrivateDirectory(folder))
        return failSave(QStringLiteral("the folder %1 cannot be made private").arg(folder),
                        problem);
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

#include "PlistDefaultsStorage.h"

#include "../OutputSink.h"
#include "../Paths.h"
#include "../PrivateFile.h"
#include "../PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::platform::linux_impl {

PlistDefaultsStorage::PlistDefaultsStorage(QString filePath, std::shared_ptr<OutputSink> output)
    : filePath_(std::move(filePath))
    , output_(std::move(output)) {}

QString PlistDefaultsStorage::defaultFilePath(const Paths& paths) {
    const QString folder = paths.appConfigDirectory();
    const QString base = folder.isEmpty()
                             ? QDir(paths.roots().configHome).filePath(QStringLiteral("Corvane"))
                             : folder;
    return QDir(base).filePath(QStringLiteral("defaults.plist"));
}

QVariantMap PlistDefaultsStorage::load() {
    if (!QFileInfo::exists(filePath_))
        return {}; // a new user: nothing stored yet

    QString problem;
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            problem = file.errorString();
        } else if (auto domain = PropertyList::parseDictionary(bytes)) {
            return *domain;
        } else {
            problem = QStringLiteral("not a property-list dictionary");
        }
    }
    file.close();

    const QString backup = PrivateFile::moveAside(filePath_, QStringLiteral("plist"));
    report(QStringLiteral("loadUserDefaults() %1: %2; %3; starting with default preferences")
               .arg(filePath_, problem,
                    backup.isEmpty() ? QStringLiteral("no backup could be made")
                                     : QStringLiteral("moved to %1").arg(backup)));
    return {};
}

bool PlistDefaultsStorage::save(const QVariantMap& domain) {
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!Paths::ensurePrivateDirectory(folder)) {
        report(
            QStringLiteral("saveUserDefaults() %1: the folder cannot be made private").arg(folder));
        return false;
    }
    const std::optional<QByteArray> xml = PropertyList::toXml(domain);
    if (!xml) {
        report(QStringLiteral("saveUserDefaults() %1: a value has no property-list form")
                   .arg(filePath_));
        return false;
    }
    QString problem;
    if (!PrivateFile::write(filePath_, *xml, &problem)) {
        report(QStringLiteral("saveUserDefaults() %1: %2").arg(filePath_, problem));
        return false;
    }
    return true;
}

void PlistDefaultsStorage::report(const QString& line) const {
    if (output_)
        output_->printLine(line);
}

} // namespace corvane::platform::linux_impl

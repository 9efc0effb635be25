#include "PlistDefaultsStorage.h"

#include "../OutputSink.h"
#include "../Paths.h"
#include "../PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane::platform::linux_impl {
namespace {

constexpr QFileDevice::Permissions ownerReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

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

    const QString backup = keepBrokenFile();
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
    QSaveFile file(filePath_);
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(ownerReadWrite) &&
                         file.write(*xml) == xml->size() && file.commit();
    if (!written) {
        report(QStringLiteral("saveUserDefaults() %1: %2").arg(filePath_, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

QString PlistDefaultsStorage::keepBrokenFile() const {
    const QFileInfo info(filePath_);
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString stem =
        info.dir().filePath(info.completeBaseName() + QStringLiteral(".broken-") + stamp);
    QString backup = stem + QStringLiteral(".plist");
    for (int n = 2; QFileInfo::exists(backup) && n < 1000; ++n)
        backup = stem + QStringLiteral("-%1.plist").arg(n);
    if (QFileInfo::exists(backup))
        return {};
    // Renaming keeps the bytes and needs no read access; a copy is the fallback.
    if (QFile::rename(filePath_, backup))
        return backup;
    if (QFile::copy(filePath_, backup)) {
        QFile::setPermissions(backup, ownerReadWrite);
        return backup;
    }
    return {};
}

void PlistDefaultsStorage::report(const QString& line) const {
    if (output_)
        output_->printLine(line);
}

} // namespace corvane::platform::linux_impl

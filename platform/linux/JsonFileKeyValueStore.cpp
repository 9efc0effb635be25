#include "JsonFileKeyValueStore.h"

#include "../OutputSink.h"
#include "../Paths.h"
#include "../PrivateFile.h"
#include "../RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>

namespace corvane::platform::linux_impl {
namespace {

QStringList changedKeys(const QJsonObject& before, const QJsonObject& after) {
    QSet<QString> keys;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            keys.insert(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            keys.insert(it.key());
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted;
}

} // namespace

JsonFileKeyValueStore::JsonFileKeyValueStore(QString filePath, std::shared_ptr<OutputSink> output)
    : filePath_(std::move(filePath))
    , output_(std::move(output)) {
    QString error;
    switch (readFile(&values_, &error)) {
    case FileState::Read:
    case FileState::Missing:
        break;
    case FileState::Unreadable:
        moveUnreadableFileAside(QStringLiteral("loadSyncedValues()"), error,
                                QStringLiteral("starting with no synced values"));
        break;
    }

    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { takeInOutsideChanges(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { takeInOutsideChanges(); });
    watchFile();
}

void JsonFileKeyValueStore::moveUnreadableFileAside(const QString& when, const QString& error,
                                                    const QString& outcome) {
    const QString backup = PrivateFile::moveAside(filePath_, QStringLiteral("json"));
    report(QStringLiteral("%1 %2: %3; %4; %5")
               .arg(when, filePath_, error,
                    backup.isEmpty() ? QStringLiteral("no backup could be made")
                                     : QStringLiteral("moved to %1").arg(backup),
                    outcome));
}

QString JsonFileKeyValueStore::defaultFilePath(const Paths& paths) {
    const QString folder = paths.appDataDirectory();
    const QString base = folder.isEmpty()
                             ? QDir(paths.roots().dataHome).filePath(QStringLiteral("Corvane"))
                             : folder;
    return QDir(base).filePath(QStringLiteral("synced-values.json"));
}

std::optional<QString> JsonFileKeyValueStore::string(const QString& key) const {
    QMutexLocker guard(&lock_);
    const QJsonValue value = values_.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> JsonFileKeyValueStore::valueAsJson(const QString& key) const {
    QMutexLocker guard(&lock_);
    if (!values_.contains(key))
        return std::nullopt;
    const QByteArray array =
        QJsonDocument(QJsonArray{values_.value(key)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool JsonFileKeyValueStore::setString(const QString& key, const QString& value,
                                      QString* failure) {
    // Another device may have written since we last looked: take that in first
    // so the whole-file write below keeps it. A file a sync tool left unreadable
    // is kept aside before the write replaces it.
    QString error;
    if (takeInOutsideChanges(&error) == FileState::Unreadable)
        moveUnreadableFileAside(QStringLiteral("saveSyncedValues()"), error,
                                QStringLiteral("writing the values this program knows"));

    QJsonObject values;
    {
        QMutexLocker guard(&lock_);
        values_.insert(key, value);
        unsavedKeys_.insert(key);
        values = values_;
    }
    const bool written = writeFile(values, &error);
    if (written) {
        QMutexLocker guard(&lock_);
        unsavedKeys_.clear();
    } else {
        report(QStringLiteral("saveSyncedValues() %1: %2").arg(filePath_, error));
        if (failure)
            *failure = error;
    }
    watchFile();
    return written;
}

void JsonFileKeyValueStore::refresh() {
    // An unreadable file is left for the watcher's next look, as a sync tool's
    // transient state; a write moves it aside.
    takeInOutsideChanges();
}

JsonFileKeyValueStore::FileState JsonFileKeyValueStore::readFile(QJsonObject* values,
                                                                 QString* error) const {
    // Anything that is no regular file, or a file far larger than any list of
    // values, counts as unreadable: moved aside like a damaged one.
    RegularFile::Contents file = RegularFile::read(filePath_, kLargestFile);
    if (file.outcome == RegularFile::Contents::Outcome::Missing)
        return FileState::Missing;
    if (!file.isRead()) {
        *error = file.problem;
        return FileState::Unreadable;
    }
    const QByteArray bytes = std::move(file.bytes);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return FileState::Unreadable;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("the file holds no JSON object");
        return FileState::Unreadable;
    }
    *values = document.object();
    return FileState::Read;
}

JsonFileKeyValueStore::FileState JsonFileKeyValueStore::takeInOutsideChanges(QString* error) {
    watchFile();
    QJsonObject current;
    QString ignored;
    const FileState state = readFile(&current, error ? error : &ignored);
    if (state != FileState::Read)
        return state; // mid-replace or half-written by a sync tool: wait for its next change

    QStringList keys;
    {
        QMutexLocker guard(&lock_);
        for (const QString& key : std::as_const(unsavedKeys_)) // ours are newer
            current.insert(key, values_.value(key));
        keys = changedKeys(values_, current);
        if (keys.isEmpty())
            return state;
        values_ = current;
    }
    emit didChangeExternally(keys);
    return state;
}

bool JsonFileKeyValueStore::writeFile(const QJsonObject& values, QString* error) const {
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!Paths::ensurePrivateDirectory(folder)) {
        *error = QStringLiteral("the folder %1 cannot be made private").arg(folder);
        return false;
    }
    return PrivateFile::write(filePath_, QJsonDocument(values).toJson(QJsonDocument::Indented),
                              error);
}

void JsonFileKeyValueStore::watchFile() {
    // An atomic replace gives the path a new file, which the watcher drops; the
    // folder is watched too so a file that appears (or re-appears) is seen.
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir())
        watcher_.addPath(folder);
    if (!watcher_.files().contains(filePath_) && QFileInfo::exists(filePath_))
        watcher_.addPath(filePath_);
}

void JsonFileKeyValueStore::report(const QString& line) const {
    if (output_)
        output_->printLine(line);
}

} // namespace corvane::platform::linux_impl

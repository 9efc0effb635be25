#pragma once

#include "../SyncedKeyValueStore.h"

#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <memory>

namespace corvane::platform {
class OutputSink;
class Paths;
} // namespace corvane::platform

namespace corvane::platform::linux_impl {

/// The synced key-value store of a Linux desktop: one JSON object in a file of
/// the application's private data folder, which a sync tool (or a second copy
/// of the program) may share between machines.
///
/// Every write replaces the file atomically (mode 0600), after first taking in
/// what others changed since the last look, so a write never undoes another
/// key's outside change. The file is watched; when it changes from outside,
/// the values are re-read and `didChangeExternally` names the keys whose values
/// differ from what this store last knew (added, changed or removed). Our own
/// writes post nothing. A missing or unreadable file seen while watching is
/// taken as a transient state of the sync tool and ignored until the next
/// change. A file that is unreadable at start-up, or when a write is about to
/// replace it, is moved aside to a timestamped copy next to it (one printed
/// line), so no write of ours destroys it.
///
/// Lives on the main thread; `string` is safe from any thread.
class JsonFileKeyValueStore final : public SyncedKeyValueStore {
    Q_OBJECT
public:
    /// A larger file is no values of ours: it is read as unreadable.
    static constexpr qint64 kLargestFile = 64 * 1024 * 1024;

    /// Loads `filePath` (when it exists) and starts watching it. Problems are
    /// printed to `output`.
    JsonFileKeyValueStore(QString filePath, std::shared_ptr<OutputSink> output);

    /// "synced-values.json" in the application's private data folder.
    static QString defaultFilePath(const Paths& paths);

    QString filePath() const { return filePath_; }

    std::optional<QString> string(const QString& key) const override;
    std::optional<QByteArray> valueAsJson(const QString& key) const override;
    bool setString(const QString& key, const QString& value, QString* error = nullptr) override;
    /// Re-reads the file now instead of waiting for the watcher.
    void refresh() override;

private:
    enum class FileState { Read, Missing, Unreadable };

    FileState readFile(QJsonObject* values, QString* error) const;
    /// Takes in the file's current values and posts the keys that changed; the
    /// state in which the file was found.
    FileState takeInOutsideChanges(QString* error = nullptr);
    /// Moves the unreadable file aside and prints one line; `when` names the
    /// moment ("loadSyncedValues()", "saveSyncedValues()").
    void moveUnreadableFileAside(const QString& when, const QString& error, const QString& outcome);
    bool writeFile(const QJsonObject& values, QString* error) const;
    void watchFile();
    void report(const QString& line) const;

    QString filePath_;
    std::shared_ptr<OutputSink> output_;
    QFileSystemWatcher watcher_;
    mutable QMutex lock_;
    QJsonObject values_; // what the file held when we last read or wrote it (under lock_)
    // Keys set here whose write failed (a full disk): the file still holds
    // their older values, which must not replace ours when it is read again;
    // the next write carries them (under lock_).
    QSet<QString> unsavedKeys_;
};

} // namespace corvane::platform::linux_impl

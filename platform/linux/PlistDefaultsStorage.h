#pragma once

#include "../PropertyList.h"
#include "../UserDefaults.h"

#include <QString>
#include <memory>

namespace corvane::platform {
class OutputSink;
class Paths;
} // namespace corvane::platform

namespace corvane::platform::linux_impl {

/// Keeps the persistent domain of the user defaults as an XML property list
/// (a dictionary at the root).
///
/// The folder is made private (0700) and the file is written atomically
/// (a temporary file renamed over the old one) with mode 0600. A file that
/// exists but cannot be read, is larger than the limit, or is no property-list
/// dictionary (also one that expands far beyond its size) loads as an empty
/// domain; it is first moved aside to a timestamped backup beside it
/// ("defaults.broken-20250101T120000Z.plist") and one line reports it, so the
/// next save does not silently destroy the user's preferences.
///
/// An entry whose value reads but cannot be written back (a date beyond
/// QDateTime's range or NaN, text an XML 1.0 file cannot carry; see
/// `PropertyList::normalized`), or that does not read at all while the file
/// is XML the reader can follow (a date that is no day of the calendar, an
/// integer beyond 64 bits, a NUL; see `PropertyList::parseDictionaryEntries`),
/// is never dropped silently: the file is first copied to
/// "defaults.unkept-20250101T120000Z.plist" beside it (or, when no copy can be
/// made, moved aside as above), one line names the entries (an unread one by
/// its key and line) and the copy, and the other entries load. When neither
/// can be made the entries load as read and every save fails rather than
/// delete them.
///
/// A save never writes a file that the load would refuse: a domain whose file
/// would be over the limit is not written, and that save fails. Every failed
/// save is printed as an error line.
class PlistDefaultsStorage final : public DefaultsStorage {
public:
    /// A larger file is no preferences of ours: it is read as unreadable.
    static constexpr qint64 kLargestFile = 64 * 1024 * 1024;

    /// Stores the domain in `filePath`; `output` receives the report lines.
    /// Files over `largestFile` bytes are neither read nor written.
    PlistDefaultsStorage(QString filePath, std::shared_ptr<OutputSink> output,
                         qint64 largestFile = kLargestFile);

    /// "defaults.plist" in the application's configuration folder.
    static QString defaultFilePath(const Paths& paths);

    QString filePath() const { return filePath_; }

    QVariantMap load() override;
    bool save(const QVariantMap& domain, QString& problem) override;

private:
    /// `domain` without the entries that cannot be written back, once the
    /// file holding them and the `unread` entries is kept elsewhere and the
    /// loss is reported.
    QVariantMap keepableEntries(QVariantMap domain, const QList<PropertyList::UnreadEntry>& unread);
    void report(const QString& line) const;
    /// Prints why a save failed and hands the reason on; false.
    bool failSave(QString why, QString& problem) const;

    QString filePath_;
    std::shared_ptr<OutputSink> output_;
    qint64 largestFile_;
    /// Why no save may replace the file; empty when saves may.
    QString unsavable_;
};

} // namespace corvane::platform::linux_impl

#pragma once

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
/// exists but cannot be read or is no property-list dictionary loads as an
/// empty domain; it is first moved aside to a timestamped backup beside it
/// ("defaults.broken-20250101T120000Z.plist") and one line reports it, so the
/// next save does not silently destroy the user's preferences.
class PlistDefaultsStorage final : public DefaultsStorage {
public:
    /// A larger file is no preferences of ours: it is read as unreadable.
    static constexpr qint64 kLargestFile = 64 * 1024 * 1024;

    /// Stores the domain in `filePath`; `output` receives the report lines.
    PlistDefaultsStorage(QString filePath, std::shared_ptr<OutputSink> output);

    /// "defaults.plist" in the application's configuration folder.
    static QString defaultFilePath(const Paths& paths);

    QString filePath() const { return filePath_; }

    QVariantMap load() override;
    bool save(const QVariantMap& domain) override;

private:
    void report(const QString& line) const;

    QString filePath_;
    std::shared_ptr<OutputSink> output_;
};

} // namespace corvane::platform::linux_impl

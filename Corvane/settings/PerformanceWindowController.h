#pragma once

#include "base/AppVersion.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace corvane {

namespace platform {
class UserDefaults;
}

/// The diagnostics panel: memory in use, time since launch and version, each
/// under a title in the user's language. It floats above ordinary windows,
/// never takes the keyboard, has no title-bar buttons (its own "×" closes it)
/// and keeps updating while hidden: memory every second, uptime every minute,
/// for the life of the process.
class PerformanceWindowController final : public QWidget {
    Q_OBJECT
public:
    /// Reads the process's resident memory in bytes; none on failure.
    using MemoryReader = std::function<std::optional<qint64>()>;

    /// The resident set of this process from /proc/self/statm (pages times
    /// the page size); none when the file cannot be read.
    static std::optional<qint64> memoryFootprint();
    /// Green up to 100,000,000 bytes, orange up to 200,000,000, red above.
    static QColor memoryColor(qint64 bytes);
    /// Decimal units as a file size is shown: "999 bytes", "12 KB", "123.4 MB",
    /// "1.23 GB" (the word "bytes" translated).
    static QString formatBytes(qint64 bytes);
    /// Days, hours and minutes in short units, translated: "2 days, 3 hr, 4 min".
    static QString formatUptime(qint64 seconds);
    /// The version line's value, without the word the title already says:
    /// "1.4 (27)".
    static QString versionValue(const AppVersion& version);

    PerformanceWindowController(platform::UserDefaults& defaults, const AppVersion& version,
                                MemoryReader readMemory = &memoryFootprint,
                                QWidget* parent = nullptr);

    QLabel* memoryLabel() const { return memoryLabel_; }
    QLabel* uptimeLabel() const { return uptimeLabel_; }
    QLabel* versionLabel() const { return versionLabel_; }

    void updateMemoryLabel();
    void updateUptimeLabel();
    void showWindow();

private:
    /// A title (with its colon, as the language writes it) and a value label
    /// named `name`; the value label.
    QLabel* addLine(const QString& name, const QString& title);
    static void setValue(QLabel* label, const QString& value, const QColor& color);

    platform::UserDefaults& defaults_;
    MemoryReader readMemory_;
    QLabel* memoryLabel_;
    QLabel* uptimeLabel_;
    QLabel* versionLabel_;
};

} // namespace corvane

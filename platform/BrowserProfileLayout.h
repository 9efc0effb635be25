#pragma once

#include <QString>

#include <optional>

namespace corvane::platform {

/// Where each known browser keeps its profile folder, relative to the home
/// folder, keyed by the browser's bundle identifier.
///
/// Two tables exist: the macOS layout ("Library/Application Support/...") and
/// the Linux layout (the XDG folders of the browsers that exist on Linux). The
/// application uses the Linux table; tests may use either under a temporary home.
class BrowserProfileLayout {
public:
    enum class Table { MacOS, Linux };

    BrowserProfileLayout(Table table, QString homeDirectory);

    Table table() const { return table_; }
    QString homeDirectory() const { return home_; }

    /// The profile folder relative to the home folder; none when the browser has
    /// no profile folder in this layout (or the identifier is unknown).
    std::optional<QString> relativeProfileDirectory(const QString& bundleIdentifier) const;

    /// The home folder plus the relative profile folder. Existence is not checked.
    std::optional<QString> profileDirectory(const QString& bundleIdentifier) const;

private:
    Table table_;
    QString home_;
};

} // namespace corvane::platform

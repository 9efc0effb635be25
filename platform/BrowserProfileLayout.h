#pragma once

#include <QString>
#include <optional>

namespace corvane::platform {

/// Where each known browser keeps its profile folder, relative to the home
/// folder, keyed by the browser's bundle identifier.
///
/// Two tables exist: the macOS layout ("Library/Application Support/...") and
/// the Linux layout (the folders the Linux builds of the browsers use, such as
/// ".config/google-chrome/Default"; browsers without a Linux build have none).
/// The application uses the Linux table; tests may use either under a temporary
/// home. For the Firefox family the folder is the one that holds the profiles.
class BrowserProfileLayout {
public:
    enum class Table {
        MacOS, ///< "Library/Application Support/..." folders
        Linux, ///< dot-folders and XDG config folders of the Linux builds
    };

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

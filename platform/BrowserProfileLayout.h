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

    /// `configHome` is the XDG config folder ($XDG_CONFIG_HOME); empty means
    /// ".config" in the home folder.
    BrowserProfileLayout(Table table, QString homeDirectory, QString configHome = {});

    Table table() const { return table_; }
    QString homeDirectory() const { return home_; }

    /// The native profile folder relative to the home folder, as the table
    /// lists it; none when the browser has no profile folder in this layout (or
    /// the identifier is unknown).
    std::optional<QString> relativeProfileDirectory(const QString& bundleIdentifier) const;

    /// The home folder plus the relative profile folder. On Linux the Chromium
    /// family's ".config" folders lie in the XDG config folder instead, and for
    /// Firefox, Chromium and Chrome the folder of their Snap or Flatpak package
    /// is taken when it exists (the first of Snap, then Flatpak). Otherwise the
    /// folder's existence is not checked.
    std::optional<QString> profileDirectory(const QString& bundleIdentifier) const;

private:
    Table table_;
    QString home_;
    QString configHome_;
};

} // namespace corvane::platform

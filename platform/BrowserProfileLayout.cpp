#include "BrowserProfileLayout.h"

#include <QFileInfo>

namespace corvane::platform {
namespace {

/// One browser's profile folder in each layout, relative to the home folder;
/// nullptr where the browser has none. Firefox-family rows name the folder that
/// holds the profiles, not a profile. A Linux folder that begins with
/// ".config/" lies in the XDG config folder, which the Chromium family follows.
struct ProfileFolders {
    const char* bundleIdentifier;
    const char* onMacOS;
    const char* onLinux;
};

constexpr ProfileFolders kFolders[] = {
    {"com.google.Chrome", "Library/Application Support/Google/Chrome/Default",
     ".config/google-chrome/Default"},
    {"org.chromium.Chromium", "Library/Application Support/Chromium/Default",
     ".config/chromium/Default"},
    // Chrome Canary has no Linux build (the Linux beta and dev channels are other browsers).
    {"com.google.Chrome.canary", "Library/Application Support/Google/Chrome Canary/Default",
     nullptr},
    {"com.microsoft.edgemac", "Library/Application Support/Microsoft Edge/Default",
     ".config/microsoft-edge/Default"},
    {"com.microsoft.edgemac.Dev", "Library/Application Support/Microsoft Edge Dev/Default",
     ".config/microsoft-edge-dev/Default"},
    {"com.microsoft.edgemac.Beta", "Library/Application Support/Microsoft Edge Beta/Default",
     ".config/microsoft-edge-beta/Default"},
    {"com.microsoft.edgemac.Canary", "Library/Application Support/Microsoft Edge Canary/Default",
     nullptr},
    {"com.apple.Safari", "Library/Safari", nullptr},
    {"com.brave.Browser", "Library/Application Support/BraveSoftware/Brave-Browser/Default",
     ".config/BraveSoftware/Brave-Browser/Default"},
    {"com.brave.Browser.beta",
     "Library/Application Support/BraveSoftware/Brave-Browser-Beta/Default",
     ".config/BraveSoftware/Brave-Browser-Beta/Default"},
    {"com.brave.Browser.nightly",
     "Library/Application Support/BraveSoftware/Brave-Browser-Nightly/Default",
     ".config/BraveSoftware/Brave-Browser-Nightly/Default"},
    {"com.vivaldi.Vivaldi", "Library/Application Support/Vivaldi/Default",
     ".config/vivaldi/Default"},
    // Opera keeps its single profile directly in its folder on both systems.
    {"com.operasoftware.Opera", "Library/Application Support/com.operasoftware.Opera",
     ".config/opera"},
    {"company.thebrowser.Browser", "Library/Application Support/Arc/User Data/Default", nullptr},
    {"com.bookry.wavebox", "Library/Application Support/WaveboxApp/Default", nullptr},
    {"com.pushplaylabs.sidekick", "Library/Application Support/Sidekick/Default", nullptr},
    {"org.mozilla.firefox", "Library/Application Support/Firefox/Profiles", ".mozilla/firefox"},
    {"org.mozilla.floorp", "Library/Application Support/Floorp/Profiles", ".floorp"},
    {"com.ranchero.NetNewsWire-Evergreen", nullptr, nullptr},
    {"com.kagi.kagimacOS", "Library/Application Support/Orion/Defaults", nullptr},
    {"app.zen-browser.zen", "Library/Application Support/zen/Profiles", ".zen"},
};

/// Where the Snap and Flatpak packages of a browser keep the same folder,
/// relative to the home folder. Each package has a home of its own, which
/// exists only once that package has run.
struct SandboxedFolders {
    const char* bundleIdentifier;
    const char* folders[3]; ///< ends with nullptr
};

constexpr SandboxedFolders kSandboxedFolders[] = {
    {"org.mozilla.firefox",
     {"snap/firefox/common/.mozilla/firefox", ".var/app/org.mozilla.firefox/.mozilla/firefox",
      nullptr}},
    {"org.chromium.Chromium",
     {"snap/chromium/common/chromium/Default",
      ".var/app/org.chromium.Chromium/config/chromium/Default", nullptr}},
    // Chrome has no Snap package.
    {"com.google.Chrome", {".var/app/com.google.Chrome/config/google-chrome/Default", nullptr}},
};

const QString& configPrefix() {
    static const QString prefix = QStringLiteral(".config/");
    return prefix;
}

} // namespace

BrowserProfileLayout::BrowserProfileLayout(Table table, QString homeDirectory, QString configHome)
    : table_(table)
    , home_(std::move(homeDirectory))
    , configHome_(configHome.isEmpty() ? home_ + QStringLiteral("/.config")
                                       : std::move(configHome)) {}

std::optional<QString>
BrowserProfileLayout::relativeProfileDirectory(const QString& bundleIdentifier) const {
    for (const ProfileFolders& row : kFolders) {
        if (bundleIdentifier != QLatin1String(row.bundleIdentifier))
            continue;
        const char* folder = table_ == Table::MacOS ? row.onMacOS : row.onLinux;
        if (!folder)
            return std::nullopt;
        return QString::fromLatin1(folder);
    }
    return std::nullopt;
}

std::optional<QString>
BrowserProfileLayout::profileDirectory(const QString& bundleIdentifier) const {
    auto relative = relativeProfileDirectory(bundleIdentifier);
    if (!relative)
        return std::nullopt;
    if (table_ == Table::MacOS)
        return home_ + QLatin1Char('/') + *relative;

    // A Snap or Flatpak home exists only once that package has run, while the
    // native folder may be left over from before a move to a package (as when
    // Ubuntu moved Firefox and Chromium to Snap): the first package home that
    // exists wins over the native folder.
    for (const SandboxedFolders& row : kSandboxedFolders) {
        if (bundleIdentifier != QLatin1String(row.bundleIdentifier))
            continue;
        for (const char* const* folder = row.folders; *folder; ++folder) {
            const QString path = home_ + QLatin1Char('/') + QLatin1String(*folder);
            if (QFileInfo(path).isDir())
                return path;
        }
    }
    if (relative->startsWith(configPrefix()))
        return configHome_ + QLatin1Char('/') + relative->mid(configPrefix().size());
    return home_ + QLatin1Char('/') + *relative;
}

} // namespace corvane::platform

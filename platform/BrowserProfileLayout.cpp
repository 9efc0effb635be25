#include "BrowserProfileLayout.h"

namespace corvane::platform {
namespace {

/// One browser's profile folder in each layout, relative to the home folder;
/// nullptr where the browser has none. Firefox-family rows name the folder that
/// holds the profiles, not a profile.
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

} // namespace

BrowserProfileLayout::BrowserProfileLayout(Table table, QString homeDirectory)
    : table_(table)
    , home_(std::move(homeDirectory)) {}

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
    return home_ + QLatin1Char('/') + *relative;
}

} // namespace corvane::platform

#include "DesktopIdAliases.h"

namespace corvane::platform::linux_impl {
namespace {

/// One browser's names on a Linux desktop. Lists end with nullptr.
struct Alias {
    const char* bundleIdentifier;
    const char* desktopIds[4];
    const char* wmClasses[5];
};

// Names of the packages the vendors ship (.deb/.rpm), of Debian's own builds and
// of the Flatpak packages (whose desktop id is the application id).
// Browsers without a Linux build (Safari, Arc, Orion, Chrome and Edge Canary,
// NetNewsWire, Sidekick) have no row; neither do Chrome's beta and unstable
// channels, which are not browsers of the catalogue.
constexpr Alias kAliases[] = {
    {"com.google.Chrome",
     {"google-chrome", "com.google.Chrome", nullptr},
     {"google-chrome", nullptr}},
    {"org.chromium.Chromium",
     {"chromium", "chromium-browser", "org.chromium.Chromium", nullptr},
     {"chromium", "chromium-browser", nullptr}},
    {"com.microsoft.edgemac", {"microsoft-edge", nullptr}, {"microsoft-edge", nullptr}},
    {"com.microsoft.edgemac.Dev", {"microsoft-edge-dev", nullptr}, {"microsoft-edge-dev", nullptr}},
    {"com.microsoft.edgemac.Beta",
     {"microsoft-edge-beta", nullptr},
     {"microsoft-edge-beta", nullptr}},
    {"com.brave.Browser", {"brave-browser", nullptr}, {"brave-browser", nullptr}},
    {"com.brave.Browser.beta", {"brave-browser-beta", nullptr}, {"brave-browser-beta", nullptr}},
    {"com.brave.Browser.nightly",
     {"brave-browser-nightly", nullptr},
     {"brave-browser-nightly", nullptr}},
    {"com.vivaldi.Vivaldi", {"vivaldi-stable", nullptr}, {"vivaldi-stable", nullptr}},
    {"com.operasoftware.Opera", {"opera", nullptr}, {"opera", nullptr}},
    // Firefox windows share the instance name "Navigator" with Floorp and Zen, so
    // only the class names identify the browser.
    {"org.mozilla.firefox",
     {"firefox", "firefox-esr", "org.mozilla.firefox", nullptr},
     {"firefox", "firefox-esr", nullptr}},
    {"org.mozilla.floorp", {"floorp", nullptr}, {"floorp", nullptr}},
    {"app.zen-browser.zen", {"zen", "zen-browser", nullptr}, {"zen", "zen-browser", nullptr}},
};

const QString& desktopSuffix() {
    static const QString suffix = QStringLiteral(".desktop");
    return suffix;
}

} // namespace

QString DesktopIdAliases::withoutDesktopSuffix(const QString& desktopId) {
    return desktopId.endsWith(desktopSuffix()) ? desktopId.chopped(desktopSuffix().size())
                                               : desktopId;
}

std::optional<QString> DesktopIdAliases::bundleIdentifierForDesktopId(const QString& desktopId) {
    const QString id = withoutDesktopSuffix(desktopId);
    for (const Alias& alias : kAliases) {
        for (const char* const* name = alias.desktopIds; *name; ++name) {
            if (id == QLatin1String(*name))
                return QString::fromLatin1(alias.bundleIdentifier);
        }
    }
    return std::nullopt;
}

std::optional<QString> DesktopIdAliases::bundleIdentifierForWmClass(const QString& wmClass) {
    for (const Alias& alias : kAliases) {
        for (const char* const* name = alias.wmClasses; *name; ++name) {
            if (wmClass.compare(QLatin1String(*name), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(alias.bundleIdentifier);
        }
    }
    return std::nullopt;
}

QStringList DesktopIdAliases::desktopIdsForBundleIdentifier(const QString& bundleIdentifier) {
    QStringList ids;
    for (const Alias& alias : kAliases) {
        if (bundleIdentifier != QLatin1String(alias.bundleIdentifier))
            continue;
        for (const char* const* name = alias.desktopIds; *name; ++name)
            ids.append(QString::fromLatin1(*name) + desktopSuffix());
    }
    return ids;
}

} // namespace corvane::platform::linux_impl

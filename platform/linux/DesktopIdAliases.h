#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform::linux_impl {

/// The one table from the names a Linux desktop gives browsers (desktop-entry
/// ids of the distributions' and vendors' packages, and the WM_CLASS names of
/// their windows) to the bundle identifiers of the browser catalogue, e.g.
/// "google-chrome" -> "com.google.Chrome", "firefox-esr" -> "org.mozilla.firefox".
///
/// Only native packages are listed. Flatpak exports whose reverse-DNS ids already
/// equal a catalogue identifier (org.chromium.Chromium, com.brave.Browser) need
/// no alias; callers take such an id as it stands.
class DesktopIdAliases final {
public:
    /// The bundle identifier for a desktop id, given with or without its
    /// ".desktop" suffix; exact, case-sensitive comparison as for desktop ids.
    /// None for an id the table does not know.
    static std::optional<QString> bundleIdentifierForDesktopId(const QString& desktopId);

    /// The bundle identifier for a window's WM_CLASS instance or class name,
    /// compared case-insensitively ("Google-chrome" and "google-chrome" agree).
    static std::optional<QString> bundleIdentifierForWmClass(const QString& wmClass);

    /// The desktop ids (with ".desktop") known for a bundle identifier, in the
    /// table's order of preference; empty for an identifier without a Linux alias.
    static QStringList desktopIdsForBundleIdentifier(const QString& bundleIdentifier);

    /// `desktopId` without a trailing ".desktop".
    static QString withoutDesktopSuffix(const QString& desktopId);
};

} // namespace corvane::platform::linux_impl

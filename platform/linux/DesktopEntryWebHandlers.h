#pragma once

#include "../WebHandlerApplications.h"

#include <QStringList>

namespace corvane::platform::linux_impl {

/// The applications that open https links, read from the desktop entries below
/// "applications/" of each data folder (searched recursively; the desktop id is
/// the path below "applications/" with "/" turned into "-").
///
/// As on the desktop, an id found in an earlier data folder shadows the same id
/// in later ones, even when the earlier entry is hidden or no browser. An entry
/// counts when it is of Type "Application", is not Hidden, its TryExec program
/// (if any) exists, and its MimeType list holds "x-scheme-handler/https".
/// NoDisplay entries count: they stay out of menus but still open links.
///
/// Each result has the entry's file as `location`, its unlocalised Name as
/// `displayName` (the desktop id when the entry has none) and as
/// `bundleIdentifier` the catalogue identifier of `DesktopIdAliases`, or, for
/// an id the alias table does not know, the desktop id itself without
/// ".desktop" (reverse-DNS ids such as "org.chromium.Chromium" then match the
/// catalogue directly; other ids match nothing). Results come in data-folder
/// order, and by desktop id within one folder.
class DesktopEntryWebHandlers final : public WebHandlerApplications {
public:
    /// `dataDirectories` in lookup order, normally `Paths::dataSearchDirectories()`.
    explicit DesktopEntryWebHandlers(QStringList dataDirectories);

    /// Reads the desktop entries afresh at every call.
    QList<WebHandlerApplication> applicationsOpeningHttps() const override;

private:
    QStringList dataDirectories_;
};

} // namespace corvane::platform::linux_impl

/*
 * Builds the Linux `Services` bundle, giving each slot a concrete desktop implementation, and
 * assembles the browser pages from that bundle. One `Paths`, read from the environment, feeds the
 * files, search directories and profile layout. The output sink is made first, because the
 * defaults storage, key events and key-value store are each handed it. `makeSessionBrowserPages`
 * must follow `makeLinuxServices`: it reuses the bundle's workspace, profile layout and key
 * events.
 */
#include "LinuxServices.h"

#include "../BrowserProfileLayout.h"
#include "../Paths.h"
#include "../UserDefaults.h"
#include "../WebHandlerApplications.h"
#include "AtSpiAccessibility.h"
#include "ClipboardPasteboard.h"
#include "DesktopEntryWebHandlers.h"
#include "DialogFolderGrants.h"
#include "JsonFileKeyValueStore.h"
#include "LinuxAppleScriptHost.h"
#include "LinuxWorkspace.h"
#include "MessageBoxAlerts.h"
#include "NetworkLinkMetadata.h"
#include "PlistDefaultsStorage.h"
#include "QtCurrentEventSource.h"
#include "QtFilePanels.h"
#include "StdoutSink.h"
#include "SystemClock.h"
#include "X11BrowserWindows.h"
#include "XTestKeyEvents.h"

#include <QProcessEnvironment>

namespace corvane::platform::linux_impl {

Services makeLinuxServices() {
    Services services;
    auto paths = std::make_shared<Paths>(Paths::fromEnvironment());
    services.paths = paths;
    services.output = std::make_shared<StdoutSink>();
    // `services.output` must already be set here and before the key events and key-value store
    // below, or they would receive an empty sink.
    services.userDefaults = std::make_shared<UserDefaults>(std::make_unique<PlistDefaultsStorage>(
        PlistDefaultsStorage::defaultFilePath(*paths), services.output));
    services.pasteboard = std::make_shared<ClipboardPasteboard>();
    services.clock = std::make_shared<SystemClock>();
    services.browserProfiles = std::make_shared<BrowserProfileLayout>(
        BrowserProfileLayout::Table::Linux, paths->homeDirectory(), paths->roots().configHome);
    services.appleScript = std::make_shared<LinuxAppleScriptHost>();
    services.webHandlers =
        std::make_shared<DesktopEntryWebHandlers>(paths->dataSearchDirectories());
    // $XDG_CURRENT_DESKTOP is colon-separated, so "ubuntu:GNOME" gives ["ubuntu", "GNOME"]; empty
    // pieces are dropped, and an unset variable gives an empty list.
    services.workspace = std::make_shared<LinuxWorkspace>(
        paths->dataSearchDirectories(), paths->configSearchDirectories(),
        QProcessEnvironment::systemEnvironment()
            .value(QStringLiteral("XDG_CURRENT_DESKTOP"))
            .split(QLatin1Char(':'), Qt::SkipEmptyParts));
    services.keyEvents = std::make_shared<XTestKeyEvents>(services.output);
    services.currentEvents = std::make_shared<QtCurrentEventSource>();
    services.syncedKeyValues = std::make_shared<JsonFileKeyValueStore>(
        JsonFileKeyValueStore::defaultFilePath(*paths), services.output);
    services.filePanels = std::make_shared<QtFilePanels>();
    services.alerts = std::make_shared<MessageBoxAlerts>();
    services.folderGrants = std::make_shared<DialogFolderGrants>();
    services.linkMetadata = std::make_shared<NetworkLinkMetadata>();
    services.accessibility = std::make_shared<AtSpiAccessibility>();
    return services;
}

std::shared_ptr<BrowserPages>
makeSessionBrowserPages(const Services& services, QSet<QString> servedBundleIdentifiers,
                        SessionBrowserPages::HistoryTitles historyTitles) {
    // The cast fails when the bundle's workspace is of another type or null. The fallback then has
    // no desktop names, so only the plain mimeapps lists count for defaults, not desktop-specific
    // ones.
    auto workspace = std::dynamic_pointer_cast<const LinuxWorkspace>(services.workspace);
    if (!workspace)
        workspace = std::make_shared<LinuxWorkspace>(services.paths->dataSearchDirectories(),
                                                     services.paths->configSearchDirectories(),
                                                     QStringList{});
    return std::make_shared<SessionBrowserPages>(
        services.browserProfiles, std::move(servedBundleIdentifiers),
        std::make_shared<X11BrowserWindows>(std::move(workspace)), services.keyEvents,
        std::move(historyTitles));
}

} // namespace corvane::platform::linux_impl

#pragma once

#include <memory>

/// The platform services the application needs from its desktop, behind small
/// interfaces. `main` installs the Linux set once at start-up; tests install
/// fakes for the length of one scope through `ScopedServices`.
namespace corvane::platform {

class UserDefaults;
class Pasteboard;
class Paths;
class Clock;
class OutputSink;
class BrowserProfileLayout;
class WebHandlerApplications;
class Accessibility;
class AppleScriptHost;
class Workspace;
class KeyEvents;
class CurrentEventSource;
class SyncedKeyValueStore;
class FilePanels;
class Alerts;
class FolderGrants;
class LinkMetadata;
class BrowserPages;

/// One set of platform services. A missing member is a programming error that
/// stops the process on first use.
struct Services {
    std::shared_ptr<UserDefaults> userDefaults;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<Paths> paths;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<OutputSink> output;
    std::shared_ptr<BrowserProfileLayout> browserProfiles;
    std::shared_ptr<WebHandlerApplications> webHandlers;
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<AppleScriptHost> appleScript;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<KeyEvents> keyEvents;
    std::shared_ptr<CurrentEventSource> currentEvents;
    std::shared_ptr<SyncedKeyValueStore> syncedKeyValues;
    std::shared_ptr<FilePanels> filePanels;
    std::shared_ptr<Alerts> alerts;
    std::shared_ptr<FolderGrants> folderGrants;
    std::shared_ptr<LinkMetadata> linkMetadata;
    /// Chosen at start-up: the session-file reader on Linux, the script path
    /// where browsers answer scripts. Handed to its users, not looked up.
    std::shared_ptr<BrowserPages> browserPages;
};

/// Replaces the installed set. Done once by `main`, or by a test scope.
void installServices(Services services);

/// The installed set (empty members when nothing was installed).
Services currentServices();

UserDefaults& userDefaults();
/// The installed user defaults as a shared handle (for callers that must keep
/// it alive across a call); null when none is installed.
std::shared_ptr<UserDefaults> userDefaultsHandle();
Pasteboard& pasteboard();
Paths& paths();
Clock& clock();
OutputSink& output();
BrowserProfileLayout& browserProfiles();
WebHandlerApplications& webHandlers();
Accessibility& accessibility();
AppleScriptHost& appleScript();
Workspace& workspace();
KeyEvents& keyEvents();
CurrentEventSource& currentEvents();
SyncedKeyValueStore& syncedKeyValueStore();
FilePanels& filePanels();
Alerts& alerts();
FolderGrants& folderGrants();
LinkMetadata& linkMetadata();

/// Installs a set for the life of the guard and puts the previous one back.
class ScopedServices final {
public:
    explicit ScopedServices(Services services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

} // namespace corvane::platform

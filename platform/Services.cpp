/*
 * Keeps one process-wide set of platform services behind a reader-writer lock. installServices
 * swaps the whole set under the exclusive lock, and each accessor takes the shared lock, looks up
 * its member and aborts, printing the member's name, when it is null. The references returned
 * outlive the lock, so a later install can release the object behind one already handed out.
 * ScopedServices saves the current set and puts it back when it is destroyed.
 */
#include "Services.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

namespace corvane::platform {
namespace {

// A function-local static, so the lock is built on first use, whatever order static initialisation
// runs in.
std::shared_mutex& servicesLock() {
    static std::shared_mutex lock;
    return lock;
}

Services& installed() {
    static Services services;
    return services;
}

// Takes a pointer to a Services member, so each accessor names only its member and the name
// printed on abort.
template <typename T> T& require(std::shared_ptr<T> Services::*member, const char* name) {
    std::shared_lock guard(servicesLock());
    T* service = (installed().*member).get();
    if (!service) {
        std::fprintf(stderr, "Platform service '%s' is not installed\n", name);
        std::abort();
    }
    return *service;
}

} // namespace

void installServices(Services services) {
    std::unique_lock guard(servicesLock());
    // Move-assigns the whole struct, so every member of the previous set is replaced, a missing
    // one by null.
    installed() = std::move(services);
}

Services currentServices() {
    std::shared_lock guard(servicesLock());
    return installed();
}

UserDefaults& userDefaults() {
    return require(&Services::userDefaults, "userDefaults");
}

// Copies the shared pointer under the lock, so the caller co-owns the object even if another set
// is installed later.
std::shared_ptr<UserDefaults> userDefaultsHandle() {
    std::shared_lock guard(servicesLock());
    return installed().userDefaults;
}
Pasteboard& pasteboard() {
    return require(&Services::pasteboard, "pasteboard");
}
Paths& paths() {
    return require(&Services::paths, "paths");
}
Clock& clock() {
    return require(&Services::clock, "clock");
}
OutputSink& output() {
    return require(&Services::output, "output");
}
BrowserProfileLayout& browserProfiles() {
    return require(&Services::browserProfiles, "browserProfiles");
}
WebHandlerApplications& webHandlers() {
    return require(&Services::webHandlers, "webHandlers");
}
Accessibility& accessibility() {
    return require(&Services::accessibility, "accessibility");
}
AppleScriptHost& appleScript() {
    return require(&Services::appleScript, "appleScript");
}
Workspace& workspace() {
    return require(&Services::workspace, "workspace");
}
KeyEvents& keyEvents() {
    return require(&Services::keyEvents, "keyEvents");
}
CurrentEventSource& currentEvents() {
    return require(&Services::currentEvents, "currentEvents");
}
SyncedKeyValueStore& syncedKeyValueStore() {
    return require(&Services::syncedKeyValues, "syncedKeyValues");
}
FilePanels& filePanels() {
    return require(&Services::filePanels, "filePanels");
}
Alerts& alerts() {
    return require(&Services::alerts, "alerts");
}
FolderGrants& folderGrants() {
    return require(&Services::folderGrants, "folderGrants");
}
LinkMetadata& linkMetadata() {
    return require(&Services::linkMetadata, "linkMetadata");
}

// previous_ is copied before installing, so nested guards destroyed in reverse order restore each
// outer set.
ScopedServices::ScopedServices(Services services)
    : previous_(currentServices()) {
    installServices(std::move(services));
}

ScopedServices::~ScopedServices() {
    installServices(std::move(previous_));
}

} // namespace corvane::platform

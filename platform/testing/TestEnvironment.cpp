/*
 * Builds a full set of fake platform services over directories under `root_`, installs them as the
 * current services while the object lives, and puts back the services that were current before
 * when it is destroyed. `collect` copies the member pointers into a `Services`, so the installed
 * services share the same fake objects the test steers. Replacing a member pointer takes effect
 * only after `reinstall` (or `useLayout`, which calls it).
 */
#include "TestEnvironment.h"

#include <QDir>

namespace corvane::platform::testing {

// `previous_` is read before anything is installed, so the destructor restores what was current
// before this environment.
TestEnvironment::TestEnvironment(BrowserProfileLayout::Table layout)
    : previous_(currentServices()) {
    const QString base = root_.path();
    Paths::Roots roots;
    roots.home = base + QStringLiteral("/home");
    roots.dataHome = roots.home + QStringLiteral("/.local/share");
    roots.cacheHome = roots.home + QStringLiteral("/.cache");
    roots.configHome = roots.home + QStringLiteral("/.config");
    roots.dataDirs = {base + QStringLiteral("/usr/share")};
    roots.configDirs = {base + QStringLiteral("/etc/xdg")};
    // Only the home, data, cache and config homes are created; the `dataDirs` and `configDirs`
    // paths are not.
    for (const QString& dir : {roots.home, roots.dataHome, roots.cacheHome, roots.configHome})
        QDir().mkpath(dir);

    paths = std::make_shared<Paths>(roots);
    userDefaults = std::make_shared<UserDefaults>();
    clock = std::make_shared<FakeClock>();
    output = std::make_shared<CapturedOutput>();
    pasteboard = std::make_shared<FakePasteboard>();
    browserProfiles = std::make_shared<BrowserProfileLayout>(layout, roots.home, roots.configHome);
    webHandlers = std::make_shared<FakeWebHandlerApplications>();
    accessibility = std::make_shared<FakeAccessibility>();
    appleScript = std::make_shared<FakeAppleScriptHost>();
    workspace = std::make_shared<FakeWorkspace>();
    keyEvents = std::make_shared<FakeKeyEvents>();
    currentEvents = std::make_shared<FakeCurrentEvent>();
    syncedKeyValues = std::make_shared<FakeSyncedKeyValueStore>();
    filePanels = std::make_shared<FakeFilePanels>();
    alerts = std::make_shared<FakeAlerts>();
    folderGrants = std::make_shared<FakeFolderGrants>();
    linkMetadata = std::make_shared<FakeLinkMetadata>();
    browserPages = std::make_shared<FakeBrowserPages>();
    // Installed last, once every member is set, so no installed service is null.
    installServices(collect());
}

TestEnvironment::~TestEnvironment() {
    installServices(previous_);
}

void TestEnvironment::useLayout(BrowserProfileLayout::Table table) {
    // Uses the same home and config roots the constructor gave, so profile paths stay inside the
    // test tree.
    browserProfiles = std::make_shared<BrowserProfileLayout>(table, paths->homeDirectory(),
                                                             paths->roots().configHome);
    reinstall();
}

void TestEnvironment::reinstall() {
    installServices(collect());
}

// Copies shared pointers, not objects, so a test's later changes to a fake are seen without
// reinstalling.
Services TestEnvironment::collect() const {
    Services services;
    services.paths = paths;
    services.userDefaults = userDefaults;
    services.clock = clock;
    services.output = output;
    services.pasteboard = pasteboard;
    services.browserProfiles = browserProfiles;
    services.webHandlers = webHandlers;
    services.accessibility = accessibility;
    services.appleScript = appleScript;
    services.workspace = workspace;
    services.keyEvents = keyEvents;
    services.currentEvents = currentEvents;
    services.syncedKeyValues = syncedKeyValues;
    services.filePanels = filePanels;
    services.alerts = alerts;
    services.folderGrants = folderGrants;
    services.linkMetadata = linkMetadata;
    services.browserPages = browserPages;
    return services;
}

} // namespace corvane::platform::testing

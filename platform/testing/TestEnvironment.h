#pragma once

#include "../BrowserProfileLayout.h"
#include "../Paths.h"
#include "../Services.h"
#include "../UserDefaults.h"
#include "CapturedOutput.h"
#include "FakeAccessibility.h"
#include "FakeAlerts.h"
#include "FakeAppleScriptHost.h"
#include "FakeBrowserPages.h"
#include "FakeClock.h"
#include "FakeCurrentEvent.h"
#include "FakeFilePanels.h"
#include "FakeFolderGrants.h"
#include "FakeKeyEvents.h"
#include "FakeLinkMetadata.h"
#include "FakePasteboard.h"
#include "FakeSyncedKeyValueStore.h"
#include "FakeWebHandlerApplications.h"
#include "FakeWorkspace.h"

#include <QTemporaryDir>
#include <memory>

namespace corvane::platform::testing {

/// Installs a complete set of fakes for one test's scope: a temporary home with
/// XDG folders, in-memory user defaults, a settable clock, captured output, an
/// in-memory pasteboard and scripted web-handler applications. The browser
/// profile layout uses the Linux table unless the test asks for another.
class TestEnvironment final {
public:
    explicit TestEnvironment(
        BrowserProfileLayout::Table layout = BrowserProfileLayout::Table::Linux);
    ~TestEnvironment();

    QString home() const { return paths->homeDirectory(); }
    /// Replaces the profile layout table (e.g. to test the macOS layout).
    void useLayout(BrowserProfileLayout::Table table);
    /// Installs a member replaced by the test after construction.
    void reinstall();

    std::shared_ptr<Paths> paths;
    std::shared_ptr<UserDefaults> userDefaults;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<CapturedOutput> output;
    std::shared_ptr<FakePasteboard> pasteboard;
    std::shared_ptr<BrowserProfileLayout> browserProfiles;
    std::shared_ptr<FakeWebHandlerApplications> webHandlers;
    std::shared_ptr<FakeAccessibility> accessibility;
    std::shared_ptr<FakeAppleScriptHost> appleScript;
    std::shared_ptr<FakeWorkspace> workspace;
    std::shared_ptr<FakeKeyEvents> keyEvents;
    std::shared_ptr<FakeCurrentEvent> currentEvents;
    std::shared_ptr<FakeSyncedKeyValueStore> syncedKeyValues;
    std::shared_ptr<FakeFilePanels> filePanels;
    std::shared_ptr<FakeAlerts> alerts;
    std::shared_ptr<FakeFolderGrants> folderGrants;
    std::shared_ptr<FakeLinkMetadata> linkMetadata;
    std::shared_ptr<FakeBrowserPages> browserPages;

private:
    Services collect() const;

    QTemporaryDir root_;
    Services previous_;
};

} // namespace corvane::platform::testing

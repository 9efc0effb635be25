// Renders every settings pane (the Searches and Scripts panes with the real
// command editors over their stores) and the quick-start, tips,
// acknowledgments and diagnostics windows to PNG files, in light and dark
// appearance, over in-memory services (a few shortcuts recorded, one
// permission granted). The quick-start window is also rendered as a desktop
// that composites windows shows it, see-through.
// Usage: settings_snapshots [output folder]   (QT_QPA_PLATFORM=offscreen)
#include "Glyphwell/SymbolCatalogue.h"
#include "base/SymbolImages.h"
#include "editors/ApplicationChooser.h"
#include "editors/CommandPanes.h"
#include "editors/EditorServices.h"
#include "menureader/AccessibilityHelper.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SelectApp.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DesktopApplicationDirectory.h"
#include "platform/testing/FakeDefaultsStorage.h"
#include "platform/testing/FakeHotKeys.h"
#include "platform/testing/FakeLoginItem.h"
#include "platform/testing/FakeUpdater.h"
#include "platform/testing/TestEnvironment.h"
#include "settings/AcknowledgmentsWindowController.h"
#include "settings/PerformanceWindowController.h"
#include "settings/SettingPane.h"
#include "settings/SettingsWindowController.h"
#include "settings/TutorialWindowController.h"
#include "shell/MainMenu.h"
#include "tools/SnapshotAppearance.h"
#include "tools/SnapshotSamples.h"

#include <QApplication>
#include <QStyle>

using namespace corvane;

namespace {

using corvane::snapshots::appearance;
using corvane::snapshots::save;
using corvane::snapshots::settle;

// Turning accessibility on always fails, so the panes show that switch as not taking effect.
class NoSwitch final : public platform::AccessibilitySwitch {
public:
    bool enable() override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = snapshots::begin(argc, argv);

    platform::testing::TestEnvironment environment;
    // The environment reports accessibility as not trusted.
    environment.accessibility->setTrusted(false);
    platform::testing::FakeHotKeys hotKeys;
    // Two shortcuts are recorded so the shortcut settings show filled-in values.
    hotKeys.shortcuts.insert(QStringLiteral("activateCorvane"), QKeySequence("Ctrl+Alt+Space"));
    hotKeys.shortcuts.insert(QStringLiteral("copyPageURL"), QKeySequence("Ctrl+Shift+C"));
    platform::testing::FakeLoginItem loginItem;
    loginItem.enabled = true;
    platform::testing::FakeUpdater updater;
    menuloom::AccessibilityHelper accessibility;
    NoSwitch accessibilitySwitch;
    SymbolImages symbols;

    SettingsServices services;
    services.defaults = environment.userDefaults.get();
    services.hotKeys = &hotKeys;
    services.loginItem = &loginItem;
    services.updater = &updater;
    services.accessibility = &accessibility;
    services.accessibilitySwitch = &accessibilitySwitch;
    services.symbols = &symbols;
    services.versionText = fillFormat(Corvane::tr("Version %@ (%@)"), {"0.1.0", "1"});
    services.installedBrowsers = {{Browser::Chrome, QStringLiteral("Google Chrome")},
                                  {Browser::Brave, QStringLiteral("Brave Browser")}};
    // The command editors over the two stores (the built-in searches and one script).
    std::unique_ptr<SearchCommandStore> searches = SearchCommandStore::create();
    std::unique_ptr<ScriptCommandStore> scripts = ScriptCommandStore::create();
    // The script store starts with one sample command. The full-disk step below adds a second and
    // later resets it to one.
    scripts->setItems({snapshots::sampleScriptCommand()});
    glyphwell::SymbolCatalogue catalogue;
    SelectApp chosen;
    // Applications for the chooser come from the test environment's workspace, with "en" as the
    // language.
    platform::linux_impl::DesktopApplicationDirectory applications(*environment.workspace, {},
                                                                   QStringLiteral("en"));
    ApplicationChooser chooser(chosen, applications);
    EditorServices editors{*searches,
                           *scripts,
                           chooser,
                           *environment.appleScript,
                           *environment.pasteboard,
                           symbols,
                           {symbols, catalogue}};
    // Both factories capture `editors` by reference. It lives until main returns, so it outlasts
    // every settings window built in the loop.
    services.makeSearchCommandsPane = [&editors](QWidget* parent) {
        return makeSearchCommandsPane(editors, parent);
    };
    services.makeScriptCommandsPane = [&editors](QWidget* parent) {
        return makeScriptCommandsPane(editors, parent);
    };

    // The last startup time is set to 5400 seconds (90 minutes) ago.
    environment.userDefaults->setValue(QStringLiteral("lastStartupTime"),
                                       QDateTime::currentDateTimeUtc().addSecs(-5400));

    bool ok = true;
    for (bool dark : {false, true}) {
        QApplication::setPalette(appearance(dark));
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // The pane's raw value is written under the settings key before each window is
        // constructed, giving one window and one file per pane. Example: a pane whose raw value is
        // "general" in the light pass goes to "settings-general-light". Failures are collected
        // with &=, so one bad write does not stop the other shots.
        for (SettingPane pane : settingPane::allCases()) {
            environment.userDefaults->setValue(settingPane::storageKey(),
                                               settingPane::rawValue(pane));
            SettingsWindowController window(services);
            // The main menu is filled with an empty second argument before saving.
            fillMainMenu(*window.menuBar(), {}); // as the program shows it
            ok &= save(window, folder,
                       QStringLiteral("settings-") + settingPane::rawValue(pane) + suffix);
        }
        TutorialWindowController quickStart(TutorialType::Tutorial, services);
        ok &= save(quickStart, folder, QStringLiteral("quick-start") + suffix);
        // The copy differs only in `translucentWindows`, so the two quick-start shots compare the
        // same window with and without see-through composition.
        SettingsServices composited = services;
        composited.translucentWindows = true;
        TutorialWindowController translucent(TutorialType::Tutorial, composited);
        ok &= save(translucent, folder, QStringLiteral("quick-start-translucent") + suffix);
        TutorialWindowController tips(TutorialType::Tips, services);
        ok &= save(tips, folder, QStringLiteral("tips") + suffix);
        AcknowledgmentsWindowController acknowledgments(acknowledgedRepositories(), {});
        ok &= save(acknowledgments, folder, QStringLiteral("acknowledgments") + suffix);
        PerformanceWindowController diagnostics(*environment.userDefaults,
                                                AppVersion{"0.1.0", "1"});
        // The diagnostics window is sized to its contents before it is saved.
        diagnostics.adjustSize();
        ok &= save(diagnostics, folder, QStringLiteral("diagnostics") + suffix);

        // A disk that is full: a preference change and a new script command
        // that could not be saved, as the General and Scripts panes tell it.
        const QString full = QStringLiteral("No space left on device");
        // Every write through this storage fails with the "No space left on device" text. The
        // `showMenuItems` change is made through it so the General pane has a failed preference to
        // show.
        auto control = std::make_shared<platform::testing::FakeDefaultsStorage::Control>();
        control->failWith(full);
        platform::UserDefaults failing(
            std::make_unique<platform::testing::FakeDefaultsStorage>(control));
        failing.setValue(QStringLiteral("showMenuItems"), false);
        SettingsServices unsaved = services;
        unsaved.defaults = &failing;
        // The write failure is set only around the append, so just the new script command's save
        // fails. Later writes to the synced store succeed again.
        environment.syncedKeyValues->setWriteFailure(full);
        scripts->appendItem(snapshots::sampleScriptCommand());
        environment.syncedKeyValues->setWriteFailure(std::nullopt);
        for (SettingPane pane : {SettingPane::General, SettingPane::ScriptCommands}) {
            // The chosen pane is written into the failing defaults that `unsaved` carries.
            failing.setValue(settingPane::storageKey(), settingPane::rawValue(pane));
            SettingsWindowController window(unsaved);
            fillMainMenu(*window.menuBar(), {});
            ok &= save(window, folder,
                       QStringLiteral("settings-") + settingPane::rawValue(pane) +
                           QStringLiteral("-not-saved") + suffix);
        }
        // The script store goes back to one sample command, so the dark pass starts from the same
        // contents as the light pass.
        scripts->setItems({snapshots::sampleScriptCommand()});
    }
    return ok ? 0 : 1;
}

#pragma once

#include "Blinkpost/Blinkpost.h"
#include "browser/BrowserTabs.h"
#include "model/BrowserTab.h"
#include "platform/ActivationPolicy.h"
#include "platform/CrashReporter.h"
#include "platform/HotKeys.h"
#include "platform/Updater.h"
#include "run/AppShell.h"
#include "settings/SettingsServices.h"
#include "shell/AppURLRouter.h"
#include "shell/MainMenu.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AcknowledgmentsWindowController;
class AppContext;
class CommandBarWindowController;
class PerformanceWindowController;
class SettingsWindowController;
class TutorialWindowController;

/// What owns the command bar of the process: its controller and whatever the
/// controller is built from (list sources, dispatcher, panel).
class CommandBarParts {
public:
    virtual ~CommandBarParts() = default;
    virtual CommandBarWindowController& controller() = 0;
};

/// The application's delegate and shell: it owns the command bar, runs the
/// launch sequence, answers the desktop's reopen and open-URL requests, the
/// hot keys and the scripting commands, records the updater's answers, keeps
/// the settings, quick-start, tips and acknowledgments windows (each made on
/// first use and kept), and switches between an accessory and a regular
/// application around the settings window. A Linux desktop has no menu bar
/// of the application's own: the settings window carries the main menu.
/// Main thread only.
class AppDelegate final : public QObject, public AppShell {
    Q_OBJECT
public:
    /// What the delegate is built from; every reference must outlive it.
    struct Dependencies {
        AppContext& context;
        platform::HotKeys& hotKeys;
        platform::ApplicationActivation& activation;
        platform::Updater& updater;
        platform::CrashReporter& crashReporter;
        /// Makes the command bar; the shell it gets is this delegate.
        std::function<std::unique_ptr<CommandBarParts>(AppShell&)> makeCommandBar;
        /// What the settings and tutorial windows are built from; the
        /// delegate fills in `showQuickStart` and `showTips` itself.
        SettingsServices settings;
        /// Looks up the current page of the front or default browser
        /// (`fetchCurrentBrowserTab`) and hands it to the function it is
        /// given, on the main thread.
        std::function<void(std::function<void(CurrentBrowserPage)>)> fetchCurrentBrowserTab;
        /// Opens a maker page: a web URL in the default browser, another one
        /// (mailto:) with the application registered for it.
        std::function<void(const QString& url)> openURL;
        /// Starts installing a shared command from an "install" link; none
        /// leaves such links unhandled.
        std::function<void(InstallType, const UrlComponents&)> installCommand;
    };

    /// The four hot keys, in the order they are registered at launch.
    static QString activateCorvane() { return QStringLiteral("activateCorvane"); }
    static QString copyPageURLName() { return QStringLiteral("copyPageURL"); }
    static QString activateSearchForTabs() { return QStringLiteral("activateSearchForTabs"); }
    static QString copyPageAsMarkdownName() { return QStringLiteral("copyPageAsMarkdown"); }

    /// The maker's pages behind the seven main-menu actions.
    enum class MakerPage {
        MoreApps,
        URLSchemes,
        AppleScriptCommands,
        Twitter,
        EmailUs,
        PrivacyPolicy,
        TermsOfServices
    };
    static QString makerPageURL(MakerPage page);

    /// The options the crash reporter is started with.
    static platform::CrashReporterOptions configureCrashReporter();

    explicit AppDelegate(Dependencies dependencies);
    ~AppDelegate() override;

    CommandBarWindowController& commandBar();
    platform::HotKeys& hotKeys() { return deps_.hotKeys; }

    // --- launch and the desktop's requests ----------------------------------

    /// The launch sequence: the four hot-key actions, the updater, the
    /// quick-start decision, "lastStartupTime", the crash reporter.
    void applicationDidFinishLaunching();
    /// The quick-start window on the first launch, and while no activation
    /// shortcut is recorded.
    void showQuickStartIfNeeded();
    /// The program was started again (or its task-bar entry clicked): the
    /// settings window when no window of the program is visible, or brought to
    /// the front when it is open. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    /// Whether any window of the program that can take the focus is visible
    /// now (notices left out).
    static bool hasVisibleWindows();
    /// URLs handed to the program: the first one is routed, the rest dropped.
    void openURLs(const QStringList& urls);
    /// The settings window's closing: back to an accessory application.
    void settingsWindowWillClose();

    // --- hot-key actions and scripting commands -----------------------------

    void toggleCommandBar();
    void toggleTabSearch();
    void copyPageURL();
    void copyPageAsMarkdown();
    /// "Failed to Copy": no supported browser is running, or when
    /// `pageNotKnownIn` names one, that browser's page cannot be told.
    void showCopyFailedNotification(const QString& pageNotKnownIn = {});

    // --- updater ------------------------------------------------------------

    void recordAvailableUpdate(const platform::UpdateItem& item);
    void recordNoUpdate();
    /// Whether the "Check for Updates…" action is enabled: the updater can check now.
    bool validateCheckForUpdates() const;

    // --- main-menu actions --------------------------------------------------

    void orderFrontSettings() { showSettingsWindow(); }
    void showAcknowledgments();
    void showQuickStart();
    void showTips();
    void openMakerPage(MakerPage page);

    // --- AppShell -----------------------------------------------------------

    /// The user's own act (the palette's command, the menu, starting the
    /// program again): the settings window comes forward with the keyboard.
    void showSettingsWindow() override;
    /// A link from outside: the settings window is shown and raised without
    /// taking the keyboard from what the user is typing in, and asks for
    /// attention.
    void showSettingsWindowFromLink();
    QWidget* settingsWindow() override;
    void checkForUpdates() override;
    bool isUpdateAvailable() const override { return isUpdateAvailable_; }
    QString newVersion() const override { return newVersion_; }
    bool handleAppURL(const QString& text, const UrlComponents& components) override;

    // --- the window controllers, each made on first use and kept ----------

    SettingsWindowController& settingsWindowController();
    TutorialWindowController& quickStartWindowController();
    TutorialWindowController& tipsWindowController();
    AcknowledgmentsWindowController& acknowledgmentsWindowController();
    /// The diagnostics panel has its place here, but nothing in the program
    /// asks for it.
    PerformanceWindowController& performanceWindowController();

    /// The kept windows; null until made.
    SettingsWindowController* settingsWindowIfMade() const { return settingsWindow_.get(); }
    TutorialWindowController* quickStartWindow() const { return quickStartWindow_.get(); }
    TutorialWindowController* tipsWindow() const { return tipsWindow_.get(); }
    AcknowledgmentsWindowController* acknowledgmentsWindow() const {
        return acknowledgmentsWindow_.get();
    }
    PerformanceWindowController* performanceWindow() const { return performanceWindow_.get(); }
    bool isNotificationAdded() const { return isNotificationAdded_; }

    /// Quits once the command lists are written; what cannot be written is
    /// named in a notice before the program goes, saying which commands are
    /// kept for the next start and which are lost, and why.
    void quitAfterFinishingWrites();

private:
    /// The main menu's items, answered by this delegate.
    MainMenuActions mainMenuActions();
    bool eventFilter(QObject* watched, QEvent* event) override;
    static void showWindow(QWidget* window);
    void noteSettingsWindowClosing(QWidget& settings);
    /// Copies the current page once it is looked up (off the main thread).
    void copyPage(bool asMarkdown);
    void copyFetchedPage(const CurrentBrowserPage& found, bool asMarkdown);
    const blinkpost::Presenter& notices() const;

    Dependencies deps_;
    AppURLRouter router_;
    std::unique_ptr<CommandBarParts> commandBar_;
    bool isUpdateAvailable_ = false;
    QString newVersion_;
    bool updaterStarted_ = false;
    std::unique_ptr<SettingsWindowController> settingsWindow_;
    std::unique_ptr<TutorialWindowController> quickStartWindow_;
    std::unique_ptr<AcknowledgmentsWindowController> acknowledgmentsWindow_;
    std::unique_ptr<TutorialWindowController> tipsWindow_;
    std::unique_ptr<PerformanceWindowController> performanceWindow_;
    bool isNotificationAdded_ = false;
};

} // namespace corvane

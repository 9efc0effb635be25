/*
 * Drives the application at the top level. At launch it binds the four hot keys, starts the
 * updater once, may show the quick start and starts the crash reporter. It makes the settings,
 * quick start, tips, acknowledgments and performance windows on first use and keeps them until it
 * is destroyed. Links and URLs go through the router, which calls back into the settings window,
 * the command bar's tab search or the command installer. Showing the settings window makes the
 * application a regular one, and an event filter makes it an accessory again when that window
 * closes. Results of a copy, an update check or the final save are reported as notices through the
 * context's presenter.
 */
#include "shell/AppDelegate.h"

#include "base/Localization.h"
#include "base/ShowWithoutKeyboard.h"
#include "commandbar/CommandBarWindowController.h"
#include "model/BuiltInCommand.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SettingsKeys.h"
#include "model/URLHelpers.h"
#include "platform/Clock.h"
#include "platform/Queues.h"
#include "run/BuiltInCommand+Page.h"
#include "settings/AcknowledgmentsWindowController.h"
#include "settings/PerformanceWindowController.h"
#include "settings/SettingsPanes.h"
#include "settings/SettingsWindowController.h"
#include "settings/TutorialWindowController.h"
#include "settings/UpdateCheckOutcomeText.h"
#include "shell/AppContext.h"
#include "shell/MainMenu.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>

namespace corvane {

// Every address is built from the About pane's links: the privacy and terms pages add a path to
// the home page, and the mail link uses the home page's host.
QString AppDelegate::makerPageURL(MakerPage page) {
    // The About pane links to the same pages; one set of addresses serves both.
    const QString home = aboutLinks::homePage().toString();
    switch (page) {
    case MakerPage::MoreApps:
        return home;
    case MakerPage::URLSchemes:
        return aboutLinks::urlSchemesPage().toString();
    case MakerPage::AppleScriptCommands:
        return aboutLinks::scriptsPage().toString();
    case MakerPage::Twitter:
        return aboutLinks::profileOnX().toString();
    case MakerPage::EmailUs:
        return QStringLiteral("mailto:support@") + aboutLinks::homePage().host();
    case MakerPage::PrivacyPolicy:
        return home + QStringLiteral("/privacy-policy");
    case MakerPage::TermsOfServices:
        return home + QStringLiteral("/terms-of-service");
    }
    // Reached only for a value outside the listed pages, which gives an empty string.
    return {};
}

// The crash reporter gets fixed options: every trace is sampled, session tracking runs at a set
// interval, and swizzling, hang tracking and debug output are off.
platform::CrashReporterOptions AppDelegate::configureCrashReporter() {
    platform::assertMainThread("AppDelegate::configureCrashReporter");
    platform::CrashReporterOptions options;
    options.endpoint = QStringLiteral("https://crashes.corvane.io/corvane");
    options.debug = false;
    options.enableSwizzling = false;
    options.tracesSampleRate = 1.0;
    options.enableAutoSessionTracking = true;
    options.sessionTrackingIntervalMillis = 60000;
    options.enableAppHangTracking = false;
    return options;
}

// The router tells a link from other origins: a link opens the settings window and the tab search
// without the keyboard, and any other origin gives them the keyboard. Installs are passed on only
// when an installer is supplied. The workspace is required, because the router takes it by
// reference.
AppDelegate::AppDelegate(Dependencies dependencies)
    : deps_(std::move(dependencies))
    , router_(AppURLRouter::Actions{
                  .showSettingsWindow =
                      [this](AppURLRouter::Origin origin) {
                          if (origin == AppURLRouter::Origin::Link)
                              showSettingsWindowFromLink();
                          else
                              showSettingsWindow();
                      },
                  .showTabSearch =
                      [this](AppURLRouter::Origin origin) {
                          commandBar().showTabSearch(
                              origin == AppURLRouter::Origin::Link
                                  ? CommandBarWindowController::Showing::WithoutKeyboard
                                  : CommandBarWindowController::Showing::WithKeyboard);
                      },
                  .installCommand =
                      [this](InstallType type, const UrlComponents& url) {
                          if (deps_.installCommand)
                              deps_.installCommand(type, url);
                      },
              },
              *deps_.context.services().workspace) {
    platform::assertMainThread("AppDelegate");
    // The settings panes' quick-start and tips buttons open the windows this delegate owns.
    deps_.settings.showQuickStart = [this] { showQuickStart(); };
    deps_.settings.showTips = [this] { showTips(); };
    // Made once the router and the settings callbacks are in place; the factory receives the
    // delegate itself.
    commandBar_ = deps_.makeCommandBar(*this);
}

AppDelegate::~AppDelegate() {
    // The windows may hold on to the command bar's state: they go first.
    settingsWindow_.reset();
    quickStartWindow_.reset();
    tipsWindow_.reset();
    acknowledgmentsWindow_.reset();
    performanceWindow_.reset();
    commandBar_.reset();
}

CommandBarWindowController& AppDelegate::commandBar() {
    return commandBar_->controller();
}

void AppDelegate::quitAfterFinishingWrites() {
    // Both stores are asked to finish their pending writes before the application may quit.
    const SyncStoreBase::UnsavedAtQuit unsaved = SyncStoreBase::finishWritesAtQuit(
        {&deps_.context.searchCommands(), &deps_.context.scriptCommands()});
    // Nothing unsaved: quit right away, with no notice.
    if (unsaved.isEmpty()) {
        QApplication::quit();
        return;
    }
    // The user is told before the program goes: the notice stays its time.
    // It says "kept" only of what the next start takes in.
    QStringList sentences;
    const QString separator = QStringLiteral(", ");
    // For example, kept names "A" and "B" with one lost group "C" and reason R give two sentences,
    // "…saved: A, B. They are kept…" and "…are lost: C (R).", joined by a space.
    if (!unsaved.kept.isEmpty())
        sentences.append(fillFormat(Corvane::tr("These commands could not be saved: %@. They "
                                                "are kept and saved at the next start."),
                                    {unsaved.kept.join(separator)}));
    for (const SyncStoreBase::UnsavedAtQuit::Lost& lost : unsaved.lost)
        sentences.append(fillFormat(Corvane::tr("These commands could not be saved and are "
                                                "lost: %@ (%@)."),
                                    {lost.names.join(separator), lost.reason}));
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Not Saved");
    notice.message = sentences.join(u' ');
    notice.icon = blinkpost::NotificationIcon::error();
    blinkpost::showNotification(notices(), notice);
    platform::runOnMainAfter(notice.timeout, [] { QApplication::quit(); });
}

const blinkpost::Presenter& AppDelegate::notices() const {
    return deps_.context.notices();
}

// ---- launch -----------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching() {
    platform::assertMainThread("AppDelegate::applicationDidFinishLaunching");
    // Each action fires when its named hot key is released.
    deps_.hotKeys.onKeyUp(activateCorvane(), [this] { toggleCommandBar(); });
    deps_.hotKeys.onKeyUp(copyPageURLName(), [this] { copyPageURL(); });
    deps_.hotKeys.onKeyUp(activateSearchForTabs(), [this] { toggleTabSearch(); });
    deps_.hotKeys.onKeyUp(copyPageAsMarkdownName(), [this] { copyPageAsMarkdown(); });

    // A second launch notification does not start the updater again. Its callbacks only record
    // what they find; nothing is shown.
    if (!updaterStarted_) {
        updaterStarted_ = true;
        platform::UpdaterDelegate delegate;
        delegate.didFindValidUpdate = [this](const platform::UpdateItem& item) {
            recordAvailableUpdate(item);
        };
        delegate.didNotFindUpdate = [this] { recordNoUpdate(); };
        deps_.updater.start(std::move(delegate));
    }

    // Runs before the start time is written, and the crash reporter starts last.
    showQuickStartIfNeeded();
    Settings::lastStartupTime().write(deps_.context.services().clock->now());
    deps_.crashReporter.start(configureCrashReporter());
}

void AppDelegate::showQuickStartIfNeeded() {
    platform::assertMainThread("AppDelegate::showQuickStartIfNeeded");
    // On the first launch the quick start is shown and the flag cleared. Later launches show it
    // again only while the activation hot key has no shortcut.
    if (Settings::isFirstLaunch().read()) {
        showQuickStart();
        Settings::isFirstLaunch().write(false);
    } else if (!deps_.hotKeys.hasShortcut(activateCorvane())) {
        showQuickStart();
    }
}

bool AppDelegate::hasVisibleWindows() {
    // Counts visible top-level windows, except those not drawn on screen and those that refuse the
    // focus.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Notices never take the focus and do not count.
        if (widget->isVisible() && widget->isWindow() &&
            !widget->testAttribute(Qt::WA_DontShowOnScreen) &&
            !(widget->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            return true;
    }
    return false;
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    platform::assertMainThread("AppDelegate::applicationShouldHandleReopen");
    // Started again while the settings window is open, perhaps behind another
    // program's window: the user is looking for it.
    const bool settingsOpen = settingsWindow_ && settingsWindow_->isVisible();
    // Reopening with no visible window also shows the settings window. The request is always
    // reported as handled.
    if (!hasVisibleWindows || settingsOpen)
        showSettingsWindow();
    return true;
}

void AppDelegate::openURLs(const QStringList& urls) {
    platform::assertMainThread("AppDelegate::openURLs");
    router_.openURLs(urls);
}

// ---- windows ----------------------------------------------------------------

SettingsWindowController& AppDelegate::settingsWindowController() {
    // Made on first use, and its main menu is filled just once, at creation.
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindowController>(deps_.settings);
        fillMainMenu(*settingsWindow_->menuBar(), mainMenuActions());
    }
    return *settingsWindow_;
}

MainMenuActions AppDelegate::mainMenuActions() {
    using Page = MakerPage;
    // Makes, for each page, an action that opens that page; every web-page menu item below is
    // built this way.
    const auto page = [this](Page page) { return [this, page] { openMakerPage(page); }; };
    return MainMenuActions{
        .showAcknowledgments = [this] { showAcknowledgments(); },
        .orderFrontSettings = [this] { orderFrontSettings(); },
        .checkForUpdates = [this] { checkForUpdates(); },
        .validateCheckForUpdates = [this] { return validateCheckForUpdates(); },
        .quit = [this] { quitAfterFinishingWrites(); },
        .openURLSchemes = page(Page::URLSchemes),
        .openAppleScriptCommands = page(Page::AppleScriptCommands),
        .openMoreApps = page(Page::MoreApps),
        .openTwitter = page(Page::Twitter),
        .emailUs = page(Page::EmailUs),
        .openPrivacyPolicy = page(Page::PrivacyPolicy),
        .openTermsOfServices = page(Page::TermsOfServices),
    };
}

TutorialWindowController& AppDelegate::quickStartWindowController() {
    if (!quickStartWindow_)
        quickStartWindow_ =
            std::make_unique<TutorialWindowController>(TutorialType::Tutorial, deps_.settings);
    return *quickStartWindow_;
}

TutorialWindowController& AppDelegate::tipsWindowController() {
    if (!tipsWindow_)
        tipsWindow_ =
            std::make_unique<TutorialWindowController>(TutorialType::Tips, deps_.settings);
    return *tipsWindow_;
}

AcknowledgmentsWindowController& AppDelegate::acknowledgmentsWindowController() {
    // Links in the acknowledgments open through the same function the settings panes use.
    if (!acknowledgmentsWindow_)
        acknowledgmentsWindow_ = std::make_unique<AcknowledgmentsWindowController>(
            acknowledgedRepositories(), deps_.settings.openURL);
    return *acknowledgmentsWindow_;
}

PerformanceWindowController& AppDelegate::performanceWindowController() {
    if (!performanceWindow_)
        performanceWindow_ = std::make_unique<PerformanceWindowController>(
            *deps_.settings.defaults, AppVersion::ofApplication());
    return *performanceWindow_;
}

// Shown first, so the raise and the activation act on a visible window.
void AppDelegate::showWindow(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::showSettingsWindow() {
    platform::assertMainThread("AppDelegate::showSettingsWindow");
    // Becoming a regular application comes before the window is made and activated; closing the
    // window turns the application back into an accessory.
    deps_.activation.setPolicy(platform::ActivationPolicy::Regular);
    SettingsWindowController& settings = settingsWindowController();
    deps_.activation.activateIgnoringOtherApps();
    showWindow(&settings);
    noteSettingsWindowClosing(settings);
}

void AppDelegate::showSettingsWindowFromLink() {
    platform::assertMainThread("AppDelegate::showSettingsWindowFromLink");
    deps_.activation.setPolicy(platform::ActivationPolicy::Regular);
    SettingsWindowController& settings = settingsWindowController();
    // Unlike showSettingsWindow, this one neither activates the application over the others nor
    // takes the keyboard, so the program the link came from keeps it.
    showWithoutKeyboard(settings);
    noteSettingsWindowClosing(settings);
}

void AppDelegate::noteSettingsWindowClosing(QWidget& settings) {
    // Installing once is enough: the settings window, once made, is only destroyed with the
    // delegate.
    if (!isNotificationAdded_) {
        settings.installEventFilter(this);
        isNotificationAdded_ = true;
    }
}

// Makes the settings window if it does not exist yet.
QWidget* AppDelegate::settingsWindow() {
    return &settingsWindowController();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Only the settings window's Close event is acted on. The base result is returned, so the
    // event is not consumed and the window still closes.
    if (watched == settingsWindow_.get() && event->type() == QEvent::Close)
        settingsWindowWillClose();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::settingsWindowWillClose() {
    platform::assertMainThread("AppDelegate::settingsWindowWillClose");
    deps_.activation.setPolicy(platform::ActivationPolicy::Accessory);
}

void AppDelegate::showQuickStart() {
    platform::assertMainThread("AppDelegate::showQuickStart");
    showWindow(&quickStartWindowController());
}

void AppDelegate::showTips() {
    platform::assertMainThread("AppDelegate::showTips");
    showWindow(&tipsWindowController());
}

void AppDelegate::showAcknowledgments() {
    platform::assertMainThread("AppDelegate::showAcknowledgments");
    showWindow(&acknowledgmentsWindowController());
}

void AppDelegate::openMakerPage(MakerPage page) {
    platform::assertMainThread("AppDelegate::openMakerPage");
    const QString url = makerPageURL(page);
    // The addresses are fixed, so an address that does not parse stops the program.
    const std::optional<UrlComponents> components = lenientURL(url);
    if (!components)
        qFatal("a maker page's fixed address gives no URL");
    // Without a mail program the desktop can only say that it has no way to
    // open the link; the user is told so plainly, with the address to write to.
    if (page == MakerPage::EmailUs &&
        !deps_.context.services().workspace->defaultApplicationForURL(url)) {
        blinkpost::NotificationConfiguration notice;
        notice.title = Corvane::tr("No Mail Program");
        notice.message = fillFormat(
            Corvane::tr("No mail program is set up on this computer. Write to us at %@."),
            {components->path()});
        notice.icon = blinkpost::NotificationIcon::warning();
        blinkpost::showNotification(notices(), notice);
        return;
    }
    // When no opener is supplied the page is simply not opened.
    if (deps_.openURL)
        deps_.openURL(url);
}

// ---- hot-key actions --------------------------------------------------------

void AppDelegate::toggleCommandBar() {
    platform::assertMainThread("AppDelegate::toggleCommandBar");
    CommandBarWindowController& bar = commandBar();
    // A visible bar is closed and reset, so the next showing starts fresh.
    if (bar.isVisible()) {
        bar.closeWindow();
        bar.resetCommandBar();
        return;
    }
    // The setting is read at each showing, so a change made in the settings takes effect the next
    // time the bar is shown.
    bar.setShowMenuItems(Settings::showMenuItems().read());
    bar.showCommandBar();
}

void AppDelegate::toggleTabSearch() {
    platform::assertMainThread("AppDelegate::toggleTabSearch");
    CommandBarWindowController& bar = commandBar();
    if (bar.isVisible()) {
        bar.closeWindow();
        bar.resetCommandBar();
        return;
    }
    // Tab search turns menu items off, whatever the setting says. The placeholder text is set only
    // once the bar has been shown.
    bar.setSearchingForTabs(true);
    bar.setShowMenuItems(false);
    bar.showCommandBar();
    bar.setTabSearchPlaceholder();
}

void AppDelegate::copyPageURL() {
    platform::assertMainThread("AppDelegate::copyPageURL");
    copyPage(false);
}

void AppDelegate::copyPageAsMarkdown() {
    platform::assertMainThread("AppDelegate::copyPageAsMarkdown");
    copyPage(true);
}

void AppDelegate::copyPage(bool asMarkdown) {
    // Without a tab fetcher, an empty result goes straight to the failure notice, which then says
    // that no supported browser is running.
    if (!deps_.fetchCurrentBrowserTab) {
        copyFetchedPage({}, asMarkdown);
        return;
    }
    deps_.fetchCurrentBrowserTab(
        [self = QPointer<AppDelegate>(this), asMarkdown](const CurrentBrowserPage& found) {
            if (self)
                self->copyFetchedPage(found, asMarkdown);
        });
}

void AppDelegate::copyFetchedPage(const CurrentBrowserPage& found, bool asMarkdown) {
    const std::optional<BrowserTab>& page = found.page;
    if (!page) {
        showCopyFailedNotification(found.pageNotKnownIn);
        return;
    }
    const BuiltInCommand kind =
        asMarkdown ? BuiltInCommand::CopyPageAsMarkdown : BuiltInCommand::CopyPageURL;
    copyPageToPasteboard(page->title, page->url, kind);
    showCopiedNotification(page, kind, notices());
}

void AppDelegate::showCopyFailedNotification(const QString& pageNotKnownIn) {
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Failed to Copy");
    // A browser whose page cannot be told is running: the notice names it
    // rather than saying that none runs.
    notice.message =
        pageNotKnownIn.isEmpty()
            ? Corvane::tr("No supported browser is running.")
            : fillFormat(Corvane::tr("Can't tell which page is in front in %@."), {pageNotKnownIn});
    notice.icon = blinkpost::NotificationIcon::error();
    blinkpost::showNotification(notices(), notice);
}

// ---- updater ----------------------------------------------------------------

void AppDelegate::recordAvailableUpdate(const platform::UpdateItem& item) {
    platform::assertMainThread("AppDelegate::recordAvailableUpdate");
    isUpdateAvailable_ = true;
    // With display version D and build B this reads "Version D (B) is now available to update.".
    newVersion_ = fillFormat(Corvane::tr("Version %@ (%@) is now available to update."),
                             {item.displayVersion, item.version});
}

void AppDelegate::recordNoUpdate() {
    platform::assertMainThread("AppDelegate::recordNoUpdate");
    // Only the flag is cleared; the last recorded version text is left as it was.
    isUpdateAvailable_ = false;
}

bool AppDelegate::validateCheckForUpdates() const {
    platform::assertMainThread("AppDelegate::validateCheckForUpdates");
    // Decides whether the Check for Updates menu item is enabled.
    return deps_.updater.canCheckForUpdates();
}

void AppDelegate::checkForUpdates() {
    platform::assertMainThread("AppDelegate::checkForUpdates");
    // The user asked: a notice tells what the check found, or why it failed.
    QPointer<AppDelegate> self(this);
    // The guard drops the outcome if the delegate is gone. Only a failed check gets the error
    // icon; every other outcome is shown as information.
    deps_.updater.checkForUpdates([self](const platform::UpdateCheckOutcome& outcome) {
        if (!self)
            return;
        blinkpost::NotificationConfiguration notice;
        notice.title = Corvane::tr("Check for Updates");
        notice.message = updateCheckOutcomeText(outcome);
        notice.icon = outcome.kind == platform::UpdateCheckOutcome::Kind::Failed
                          ? blinkpost::NotificationIcon::error()
                          : blinkpost::NotificationIcon::info();
        blinkpost::showNotification(self->notices(), notice);
    });
}

// ---- router -----------------------------------------------------------------

bool AppDelegate::handleAppURL(const QString& text, const UrlComponents& components) {
    platform::assertMainThread("AppDelegate::handleAppURL");
    // Returns the router's answer on whether it handled the URL.
    return router_.handleAppURL(text, components);
}

} // namespace corvane

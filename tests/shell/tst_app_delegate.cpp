// The application delegate over fakes: the launch sequence and its order, the
// quick-start rules, the hot-key and scripting actions on a real command bar
// controller, the real settings and tutorial windows it keeps (with their main
// menu and the services wired through), the settings window's activation
// policy, reopen, the updater's answers and the routing of the program's own
// URLs.

#include "fixtures/CommandBarHarness.h"
#include "fixtures/NoticeRecorder.h"
#include "fixtures/SettingsHarness.h"
#include "model/SearchCommand.h"
#include "model/SettingsKeys.h"
#include "model/URLHelpers.h"
#include "platform/UserDefaults.h"
#include "platform/testing/FakeHotKeys.h"
#include "platform/testing/FakeLoginItem.h"
#include "platform/testing/FakeShellServices.h"
#include "platform/testing/FakeSyncedKeyValueStore.h"
#include "settings/AcknowledgmentsWindowController.h"
#include "settings/PerformanceWindowController.h"
#include "settings/SettingPane.h"
#include "settings/SettingsWindowController.h"
#include "settings/TutorialWindowController.h"
#include "shell/AppContext.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::testing;
using platform::ActivationPolicy;

namespace {

/// The command bar of the harness, lent to the delegate.
class LentCommandBar final : public CommandBarParts {
public:
    // Holds only a reference; the harness owns the controller and must outlive the delegate, which
    // Shell ensures by declaring the harness first and the delegate last.
    explicit LentCommandBar(CommandBarWindowController& controller)
        : controller_(controller) {}
    CommandBarWindowController& controller() override { return controller_; }

private:
    CommandBarWindowController& controller_;
};

/// Logs "quickStart" each time the quick-start window is shown.
class ShowLog final : public QObject {
public:
    // The filter is installed on the whole application, so it sees Show events for every widget.
    explicit ShowLog(QStringList& log)
        : log_(log) {
        qApp->installEventFilter(this);
    }
    // Matches the window by object name, so only the Tutorial frame is logged and a Tips window's
    // show is not; returning false lets the event go on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show &&
            watched->objectName() == TutorialWindowController::frameName(TutorialType::Tutorial))
            log_.append(QStringLiteral("quickStart"));
        return false;
    }

private:
    QStringList& log_;
};

/// A delegate over fakes, with the command bar of a harness, the settings
/// windows' services over fakes, and a log of the launch steps.
struct Shell {
    // Everything the delegate reports into is wired before the delegate is made: the view, the
    // notice presenter, the shared log of the fakes, and a log entry "write <key>" for each change
    // to the user defaults.
    Shell() {
        harness.controller->setView(&view);
        context.setNotices(notices.presenter());
        hotKeys.log = &log;
        updater.log = &log;
        crashReporter.log = &log;
        QObject::connect(
            harness.env.userDefaults.get(), &platform::UserDefaults::valueChanged,
            [this](const QString& key) { log.append(QStringLiteral("write ") + key); });
        // Settings window services built over the same fakes the delegate uses, so the two share
        // hot keys, updater and defaults.
        SettingsServices settings;
        settings.defaults = harness.env.userDefaults.get();
        settings.hotKeys = &hotKeys;
        settings.loginItem = &loginItem;
        settings.updater = &updater;
        settings.accessibility = &context.accessibility();
        settings.accessibilitySwitch = &accessibilitySwitch;
        settings.versionText = QStringLiteral("Version 1.2.0 (120)");
        settings.openURL = [this](const QUrl& url) { opened.append(url.toString()); };
        // Counts each Searches pane the window asks for and returns a plain label parented to the
        // given widget.
        settings.makeSearchCommandsPane = [this](QWidget* parent) {
            ++searchPanesMade;
            return new QLabel(QStringLiteral("searches"), parent);
        };
        // Designated initializers must follow the declaration order of Dependencies' members.
        AppDelegate::Dependencies deps{
            .context = context,
            .hotKeys = hotKeys,
            .activation = activation,
            .updater = updater,
            .crashReporter = crashReporter,
            .makeCommandBar =
                [this](AppShell&) { return std::make_unique<LentCommandBar>(*harness.controller); },
            .settings = std::move(settings),
            .fetchCurrentBrowserTab =
                [this](std::function<void(CurrentBrowserPage)> done) {
                    // Answers at once with the current page and browser name; no page and an empty
                    // name stand for "no supported browser".
                    done({page, pageNotKnownIn});
                },
            .openURL = [this](const QString& url) { opened.append(url); },
            .installCommand = {},
        };
        // Made last, in the constructor body, after every member it refers to has been
        // constructed.
        delegate = std::make_unique<AppDelegate>(std::move(deps));
    }

    // Declared before context so the harness's environment is in place when context reads the
    // current services.
    CommandBarHarness harness;
    FakeCommandBarView view;
    AppContext context{AppContext::Config(platform::currentServices())};
    NoticeRecorder notices;
    FakeHotKeys hotKeys;
    FakeLoginItem loginItem;
    FakeActivation activation;
    FakeUpdater updater;
    FakeCrashReporter crashReporter;
    CountingSwitch accessibilitySwitch;
    QStringList log;
    // Declared after log, so the reference it keeps is to an already constructed list.
    ShowLog shows{log};
    int searchPanesMade = 0;
    // Empty by default: no browser page to copy.
    std::optional<BrowserTab> page;
    /// With no page: the browser in front whose page cannot be told.
    QString pageNotKnownIn;
    QStringList opened;
    // Declared last so it is destroyed first, before the fakes and harness it refers to.
    std::unique_ptr<AppDelegate> delegate;
};

/// Gives `shell`'s desktop a program that writes mail, the default for mailto: links.
void withAMailProgram(Shell& shell) {
    // Installs a desktop entry that handles mailto, then makes it the default handler for that
    // scheme.
    shell.harness.env.workspace->install(QStringLiteral("mail.desktop"),
                                         QStringLiteral("org.example.Mail"),
                                         {QStringLiteral("mailto")});
    shell.harness.env.workspace->setDefaultHandler(QStringLiteral("mailto"),
                                                   QStringLiteral("mail.desktop"));
}

/// The action titled `title` in the menus of `bar`.
QAction* menuAction(QMenuBar* bar, const QString& title) {
    // Walks each top-level menu and its actions; every top-level action is taken to carry a menu.
    for (QAction* menu : bar->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
    }
    // qFatal aborts the run, so a missing title fails loudly and the function never falls off its
    // end.
    qFatal("no menu item %s", qPrintable(title));
}

} // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT

private slots:
    // The log collects hot-key registrations, updater start, quick-start show, defaults writes and
    // crash reporter start in the order they happen.
    void launchRunsItsStepsInOrder() {
        Shell shell;
        // A fixed clock so the stored startup time can be compared exactly.
        shell.harness.env.clock->set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
        shell.delegate->applicationDidFinishLaunching();

        // Four hot keys are registered first, then the updater starts and the quick-start window
        // shows; the two defaults writes follow, and the crash reporter starts last.
        QCOMPARE(shell.log, (QStringList{
                                QStringLiteral("hotKey activateCorvane"),
                                QStringLiteral("hotKey copyPageURL"),
                                QStringLiteral("hotKey activateSearchForTabs"),
                                QStringLiteral("hotKey copyPageAsMarkdown"),
                                QStringLiteral("updater"),
                                QStringLiteral("quickStart"),
                                QStringLiteral("write isFirstLaunch"),
                                QStringLiteral("write lastStartupTime"),
                                QStringLiteral("crashReporter"),
                            }));
        QCOMPARE(Settings::lastStartupTime().read(),
                 QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
        QVERIFY(!Settings::isFirstLaunch().read());

        // The fake keeps the options it was started with; dereferencing relies on the reporter
        // having been started above.
        const platform::CrashReporterOptions& options = *shell.crashReporter.options;
        QVERIFY(!options.endpoint.isEmpty());
        QVERIFY(!options.debug);
        QVERIFY(!options.enableSwizzling);
        QCOMPARE(options.tracesSampleRate, 1.0);
        QVERIFY(options.enableAutoSessionTracking);
        // Session tracking interval in milliseconds: 60000 is one minute.
        QCOMPARE(options.sessionTrackingIntervalMillis, 60000);
        QVERIFY(!options.enableAppHangTracking);
    }

    // Quick start shows on a first launch, and on any launch where no activation shortcut is
    // recorded; only a later launch with a shortcut skips it.
    void quickStartRules_data() {
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<bool>("shortcutRecorded");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first launch, no shortcut") << true << false << true;
        QTest::newRow("first launch, shortcut") << true << true << true;
        QTest::newRow("later launch, no shortcut") << false << false << true;
        QTest::newRow("later launch, shortcut") << false << true << false;
    }

    void quickStartRules() {
        QFETCH(bool, firstLaunch);
        QFETCH(bool, shortcutRecorded);
        QFETCH(bool, shown);
        Shell shell;
        // Writing the flag and the shortcut logs entries of its own, so the log is cleared before
        // launch to check only what launch does.
        Settings::isFirstLaunch().write(firstLaunch);
        if (shortcutRecorded)
            shell.hotKeys.setShortcut(AppDelegate::activateCorvane(), QKeySequence("Ctrl+K"));
        shell.log.clear();
        shell.delegate->applicationDidFinishLaunching();
        QCOMPARE(shell.log.contains(QStringLiteral("quickStart")), shown);
        QVERIFY(!Settings::isFirstLaunch().read());
        // Written after the decision, on every launch.
        QCOMPARE(shell.log.indexOf(QStringLiteral("write lastStartupTime")) >
                     shell.log.indexOf(QStringLiteral("quickStart")),
                 true);
    }

    void activationHotKeyTogglesTheBar() {
        Shell shell;
        shell.delegate->applicationDidFinishLaunching();
        // The bar here is the harness's controller, lent through LentCommandBar.
        CommandBarWindowController& bar = shell.delegate->commandBar();
        // No shortcut recorded: nothing fires.
        QVERIFY(!shell.hotKeys.fireKeyUp(AppDelegate::activateCorvane()));
        QVERIFY(!bar.isVisible());

        shell.hotKeys.setShortcut(AppDelegate::activateCorvane(), QKeySequence("Ctrl+Alt+K"));
        // The setting is read each time the bar opens: false here gives a bar without menu items,
        // and true later gives one with them.
        Settings::showMenuItems().write(false);
        QVERIFY(shell.hotKeys.fireKeyUp(AppDelegate::activateCorvane()));
        QVERIFY(bar.isVisible());
        QVERIFY(shell.view.visible);
        QVERIFY(!bar.showMenuItems());
        // A second key-up on the same shortcut hides the bar and its view.
        QVERIFY(shell.hotKeys.fireKeyUp(AppDelegate::activateCorvane()));
        QVERIFY(!bar.isVisible());
        QVERIFY(!shell.view.visible);

        Settings::showMenuItems().write(true);
        shell.delegate->toggleCommandBar(); // the scripting command's way
        QVERIFY(bar.isVisible());
        QVERIFY(bar.showMenuItems());
    }

    void tabSearchTogglesInTabMode() {
        Shell shell;
        CommandBarWindowController& bar = shell.delegate->commandBar();
        Settings::showMenuItems().write(true);
        // Tab search opens with menu items off even though the setting is on, and uses its own
        // placeholder.
        shell.delegate->toggleTabSearch();
        QVERIFY(bar.isVisible());
        QVERIFY(bar.isSearchingForTabs());
        QVERIFY(!bar.showMenuItems());
        QCOMPARE(bar.placeholder(), QStringLiteral("Search for tabs…"));
        shell.delegate->toggleTabSearch();
        QVERIFY(!bar.isVisible());
        QVERIFY(!bar.isSearchingForTabs());

        // On a bar open in the normal mode it hides the bar too.
        shell.delegate->toggleCommandBar();
        // On a bar already open in normal mode, the tab-search toggle hides it rather than
        // switching modes.
        shell.delegate->toggleTabSearch();
        QVERIFY(!bar.isVisible());
    }

    void copyActions_data() {
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("copied");
        // The title has brackets and parentheses; the markdown row expects them copied as they
        // are, giving "[Ex [1] (b)](...)".
        QTest::newRow("url") << false << QStringLiteral("Ex [1] (b)")
                             << QStringLiteral("https://example.com/a?b=c");
        QTest::newRow("markdown") << true << QStringLiteral("Ex [1] (b)")
                                  << QStringLiteral("[Ex [1] (b)](https://example.com/a?b=c)");
    }

    void copyActions() {
        QFETCH(bool, markdown);
        QFETCH(QString, title);
        QFETCH(QString, copied);
        Shell shell;
        shell.page = BrowserTab{title, QStringLiteral("https://example.com/a?b=c")};
        // The ternary is used only to pick which copy action to run.
        markdown ? shell.delegate->copyPageAsMarkdown() : shell.delegate->copyPageURL();
        // The pasteboard is cleared first, then set to the copied text.
        QCOMPARE(shell.harness.env.pasteboard->operations(),
                 (QStringList{QStringLiteral("clear"), QStringLiteral("set:") + copied}));
        QCOMPARE(shell.notices.notices.size(), 1);
        QCOMPARE(shell.notices.notices.first().title,
                 markdown ? QStringLiteral("Copied Page As Markdown")
                          : QStringLiteral("Copied Page URL"));
        // The notice's message repeats exactly what was copied.
        QCOMPARE(shell.notices.notices.first().message, copied);
    }

    /// No page to copy: the notice says why, naming a browser that is in
    /// front but cannot tell its page; the clipboard is left alone.
    void copyWithoutAPageShowsTheFailure_data() {
        QTest::addColumn<QString>("pageNotKnownIn");
        QTest::addColumn<QString>("message");
        // No page and no browser name: the "no supported browser" message.
        QTest::newRow("no browser") << QString() << "No supported browser is running.";
        QTest::newRow("page not known") << "Chromium"
                                        << "Can't tell which page is in front in Chromium.";
    }
    void copyWithoutAPageShowsTheFailure() {
        QFETCH(QString, pageNotKnownIn);
        QFETCH(QString, message);
        Shell shell;
        shell.pageNotKnownIn = pageNotKnownIn;
        // Both copy actions fail the same way, each with its own notice.
        shell.delegate->copyPageURL();
        shell.delegate->copyPageAsMarkdown();
        QVERIFY(shell.harness.env.pasteboard->operations().isEmpty());
        QCOMPARE(shell.notices.notices.size(), 2);
        for (const auto& notice : shell.notices.notices) {
            QCOMPARE(notice.title, QStringLiteral("Failed to Copy"));
            QCOMPARE(notice.message, message);
            QCOMPARE(notice.icon.name, QStringLiteral("xmark.circle"));
            // The failure notice stays four seconds and has no icon action.
            QCOMPARE(notice.timeout, 4.0);
            QVERIFY(!notice.iconAction);
        }
    }

    void settingsWindowSwitchesThePolicy() {
        Shell shell;
        // The first call makes the window; the second must hand back the same instance.
        shell.delegate->showSettingsWindow();
        SettingsWindowController* window = shell.delegate->settingsWindowIfMade();
        QVERIFY(window);
        shell.delegate->showSettingsWindow();
        QCOMPARE(shell.delegate->settingsWindowIfMade(), window); // the same one, kept
        QVERIFY(window->isVisible());
        // Regular while the settings window is open; closing it returns the program to Accessory.
        QCOMPARE(shell.activation.current, ActivationPolicy::Regular);
        QVERIFY(shell.delegate->isNotificationAdded());
        shell.delegate->settingsWindow()->close();
        QCOMPARE(shell.activation.current, ActivationPolicy::Accessory);
        shell.delegate->showSettingsWindow();
        shell.delegate->settingsWindow()->close();
        // Every show asks for Regular, even when the policy already is Regular, so two shows
        // before the first close log Regular twice.
        QCOMPARE(shell.activation.switches,
                 (QList<ActivationPolicy>{ActivationPolicy::Regular, ActivationPolicy::Regular,
                                          ActivationPolicy::Accessory, ActivationPolicy::Regular,
                                          ActivationPolicy::Accessory}));
    }

    void reopenShowsTheSettingsOnlyWithoutAVisibleWindow() {
        Shell shell;
        // With visible windows the call still returns true, but it does not make a settings
        // window.
        QVERIFY(shell.delegate->applicationShouldHandleReopen(true));
        QVERIFY(!shell.delegate->settingsWindowIfMade());
        // Without visible windows it makes and shows the settings window, switches to Regular and
        // activates once.
        QVERIFY(shell.delegate->applicationShouldHandleReopen(false));
        QVERIFY(shell.delegate->settingsWindowIfMade()->isVisible());
        QCOMPARE(shell.activation.current, ActivationPolicy::Regular);
        QCOMPARE(shell.activation.activations, 1);
    }

    // Started again while the settings window is open (perhaps behind another
    // program's window), the program brings it to the front.
    void reopenBringsAnOpenSettingsWindowToTheFront() {
        Shell shell;
        shell.delegate->showSettingsWindow();
        QWidget* settings = shell.delegate->settingsWindowIfMade();
        QVERIFY(settings->isVisible());
        QCOMPARE(shell.activation.activations, 1);
        // The visible flag is true here, yet the open settings window is brought forward again,
        // raising the activation count to 2.
        QVERIFY(shell.delegate->applicationShouldHandleReopen(true));
        QCOMPARE(shell.activation.activations, 2);
        QVERIFY(settings->isVisible());
        QCOMPARE(shell.activation.current, ActivationPolicy::Regular);
    }

    void updaterAnswers() {
        Shell shell;
        shell.delegate->applicationDidFinishLaunching();
        // Launch starts the updater exactly once.
        QCOMPARE(shell.updater.starts, 1);
        QVERIFY(!shell.delegate->isUpdateAvailable());
        // Calls the delegate the fake updater was given, as the updater would on finding an
        // update.
        shell.updater.delegate.didFindValidUpdate({QStringLiteral("2.1"), QStringLiteral("210")});
        QVERIFY(shell.delegate->isUpdateAvailable());
        // The version and build number are formatted into the availability text.
        QCOMPARE(shell.delegate->newVersion(),
                 QStringLiteral("Version 2.1 (210) is now available to update."));
        // No update found clears availability, but the text of the last found version is kept.
        shell.updater.delegate.didNotFindUpdate();
        QVERIFY(!shell.delegate->isUpdateAvailable());
        QCOMPARE(shell.delegate->newVersion(),
                 QStringLiteral("Version 2.1 (210) is now available to update."));

        // Validation follows the updater's canCheck flag at each call.
        shell.updater.canCheck = false;
        QVERIFY(!shell.delegate->validateCheckForUpdates());
        shell.updater.canCheck = true;
        QVERIFY(shell.delegate->validateCheckForUpdates());
        shell.delegate->checkForUpdates();
        QCOMPARE(shell.updater.checks, 1);
    }

    // A check the user asked for ends with a notice saying what it found or
    // why it failed; a failure leaves a known update in place.
    void userCheckShowsItsOutcome() {
        Shell shell;
        shell.delegate->applicationDidFinishLaunching();
        shell.updater.delegate.didFindValidUpdate({QStringLiteral("2.1"), QStringLiteral("210")});
        shell.delegate->checkForUpdates();
        // A user-started check hands the fake a completion, kept as lastFinished; the test calls
        // it to end the check.
        QVERIFY(shell.updater.lastFinished);
        // A failed check with an error text: the update found before stays available.
        shell.updater.lastFinished({platform::UpdateCheckOutcome::Kind::Failed,
                                    {},
                                    QStringLiteral("Host updates.example not found")});
        QVERIFY(shell.delegate->isUpdateAvailable());
        QCOMPARE(shell.notices.notices.size(), 1);
        QCOMPARE(shell.notices.notices.first().title, QStringLiteral("Check for Updates"));
        QCOMPARE(shell.notices.notices.first().message,
                 QStringLiteral("Couldn’t check for updates: Host updates.example not found"));

        shell.delegate->checkForUpdates();
        // An up-to-date outcome gives a second notice.
        shell.updater.lastFinished({platform::UpdateCheckOutcome::Kind::UpToDate, {}, {}});
        QCOMPARE(shell.notices.notices.size(), 2);
        QCOMPARE(shell.notices.notices.last().message, QStringLiteral("Corvane is up to date."));
    }

    void openURLsRoutesTheFirstOwnURL() {
        Shell shell;
        CommandBarWindowController& bar = shell.delegate->commandBar();
        // An empty list does nothing.
        shell.delegate->openURLs({});
        QVERIFY(!bar.isVisible());
        // Scheme and host match regardless of case; the first URL opens tab search and the second,
        // a settings link, is ignored.
        shell.delegate->openURLs({QStringLiteral("CV://TABS"), QStringLiteral("cv://settings")});
        QVERIFY(bar.isVisible());
        QVERIFY(bar.isSearchingForTabs());
        QVERIFY(!shell.delegate->settingsWindowIfMade()); // only the first URL counts

        const bool before = Settings::showMenuItems().read();
        // The host "toogle-menu-items" flips the setting; the next URL, with "toggle-menu-items",
        // leaves it as that flip left it.
        shell.delegate->openURLs({QStringLiteral("corvane://toogle-menu-items")});
        QCOMPARE(Settings::showMenuItems().read(), !before);
        shell.delegate->openURLs({QStringLiteral("corvane://toggle-menu-items")});
        QCOMPARE(Settings::showMenuItems().read(), !before);

        Settings::bookmarksVisibility().write(BookmarksVisibility::OnlyInBrowsers);
        // Each bookmarks toggle moves one step: OnlyInBrowsers to Never, then Never to Always.
        shell.delegate->openURLs({QStringLiteral("cv://toogle-bookmarks")});
        QCOMPARE(Settings::bookmarksVisibility().read(), BookmarksVisibility::Never);
        shell.delegate->openURLs({QStringLiteral("cv://toogle-bookmarks")});
        QCOMPARE(Settings::bookmarksVisibility().read(), BookmarksVisibility::Always);

        // Another scheme opens the settings.
        shell.delegate->openURLs({QStringLiteral("mailto:someone@example.com")});
        QVERIFY(shell.delegate->settingsWindowIfMade());
    }

    // At quit the notice says "kept" only of what the next start takes in;
    // what could not be kept either is named as lost, with the reason.
    void quitSaysWhatIsKeptAndWhatIsLost_data() {
        QTest::addColumn<QString>("recoveryFailure"); // empty: the recovery file is written
        QTest::addColumn<QString>("message");
        // An empty recovery failure means the recovery file is written, so the unsaved command is
        // reported as kept.
        QTest::newRow("kept") << QString()
                              << "These commands could not be saved: Maps. They are kept and "
                                 "saved at the next start.";
        QTest::newRow("lost") << "No space left on device"
                              << "These commands could not be saved and are lost: Maps (No "
                                 "space left on device).";
    }
    void quitSaysWhatIsKeptAndWhatIsLost() {
        QFETCH(QString, recoveryFailure);
        QFETCH(QString, message);
        Shell shell;
        platform::testing::FakeSyncedKeyValueStore& values = *shell.harness.env.syncedKeyValues;
        // Every store write fails with this reason, so the new command cannot be saved.
        values.setWriteFailure(QStringLiteral("No space left on device"));
        // Only the "lost" row makes the recovery file fail as well.
        if (!recoveryFailure.isEmpty())
            values.setRecoveryFailure(recoveryFailure);
        SearchCommand maps;
        maps.name = QStringLiteral("Maps");
        maps.icon = QStringLiteral("map");
        maps.templateText = QStringLiteral("https://maps.example/?q={input}");
        // The command gets its identity before it is appended to the store.
        maps.assignNewIdentity();
        shell.context.searchCommands().appendItem(maps);
        // Quit waits for pending writes, then reports what was not saved in one notice.
        shell.delegate->quitAfterFinishingWrites();
        QCOMPARE(shell.notices.notices.size(), 1);
        QCOMPARE(shell.notices.notices.first().title, QStringLiteral("Not Saved"));
        QCOMPARE(shell.notices.notices.first().message, message);
    }

    // A settings link (a web page can send any number) shows the window
    // without taking the keyboard; the same URL run from the palette is the
    // user's own act and brings it forward with the keyboard.
    void settingsLinkLeavesTheKeyboardWhereItIs() {
        Shell shell;
        // A link shows the window and switches to Regular without activating: the activation count
        // stays 0.
        shell.delegate->openURLs({QStringLiteral("cv://settings")});
        QWidget* settings = shell.delegate->settingsWindowIfMade();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(shell.activation.current, ActivationPolicy::Regular);
        QCOMPARE(shell.activation.activations, 0);
        // The show-without-activating attribute is not left set on the window after it is shown.
        QVERIFY(!settings->testAttribute(Qt::WA_ShowWithoutActivating));

        const QString text = QStringLiteral("cv://settings");
        // The same URL handled as the user's own act activates once; dereferencing assumes
        // lenientURL parses it.
        QVERIFY(shell.delegate->handleAppURL(text, *lenientURL(text)));
        QCOMPARE(shell.activation.activations, 1);
    }

    void makerPagesKeepTheirPaths() {
        Shell shell;
        // A mail program is installed so Email Us opens its URL instead of giving a notice.
        withAMailProgram(shell);
        using Page = AppDelegate::MakerPage;
        // The seven pages open in this order, so their URLs land at indices 0 to 6 of opened.
        for (Page page : {Page::MoreApps, Page::URLSchemes, Page::AppleScriptCommands,
                          Page::Twitter, Page::EmailUs, Page::PrivacyPolicy, Page::TermsOfServices})
            shell.delegate->openMakerPage(page);
        QCOMPARE(shell.opened.size(), 7);
        QVERIFY(shell.opened.at(1).endsWith(QStringLiteral("/corvane/url-schemes")));
        QVERIFY(shell.opened.at(2).endsWith(QStringLiteral("/corvane/scripts")));
        QVERIFY(shell.opened.at(4).startsWith(QStringLiteral("mailto:")));
        QVERIFY(shell.opened.at(5).endsWith(QStringLiteral("/privacy-policy")));
        QVERIFY(shell.opened.at(6).endsWith(QStringLiteral("/terms-of-service")));
    }

    // "Email Us" on a desktop where no program writes mail: instead of the
    // desktop's "no method available", a notice says so and gives the address.
    void emailUsWithoutAMailProgramGivesTheAddress() {
        Shell shell;
        shell.delegate->openMakerPage(AppDelegate::MakerPage::EmailUs);
        QVERIFY(shell.opened.isEmpty());
        QCOMPARE(shell.notices.notices.size(), 1);
        const auto& notice = shell.notices.notices.first();
        QCOMPARE(notice.title, QStringLiteral("No Mail Program"));
        // The address is the Email Us URL with its "mailto:" prefix cut off.
        const QString address =
            AppDelegate::makerPageURL(AppDelegate::MakerPage::EmailUs).mid(int(strlen("mailto:")));
        QCOMPARE(notice.message,
                 QStringLiteral("No mail program is set up on this computer. Write to us at %1.")
                     .arg(address));
    }

    void theRealWindowsWithTheirServices() {
        Shell shell;
        // A first launch makes quick start show whatever shortcut is recorded.
        Settings::isFirstLaunch().write(true);
        shell.delegate->applicationDidFinishLaunching();
        TutorialWindowController* quickStart = shell.delegate->quickStartWindow();
        QVERIFY(quickStart);
        QCOMPARE(quickStart->tutorialType(), TutorialType::Tutorial);
        QVERIFY(quickStart->isVisible());
        QVERIFY(quickStart->visualEffectView()->isEmphasized());

        // The settings window over the delegate's services: it opens on the
        // stored pane, builds the Searches pane from the factory, and its
        // About pane reaches the delegate's tutorial windows.
        shell.harness.env.userDefaults->setValue(settingPane::storageKey(),
                                                 QStringLiteral("SearchCommands"));
        shell.delegate->showSettingsWindow();
        SettingsWindowController& settings = *shell.delegate->settingsWindowIfMade();
        QCOMPARE(settings.settingPane(), SettingPane::SearchCommands);
        QCOMPARE(shell.searchPanesMade, 1);
        // Changing the stored pane switches the window's current pane, which is how the test
        // reaches the About buttons.
        shell.harness.env.userDefaults->setValue(settingPane::storageKey(),
                                                 QStringLiteral("About"));
        // Closed first, so the About button must show the kept window again rather than make a new
        // one.
        quickStart->close();
        settings.currentPane()->findChild<QPushButton*>(QStringLiteral("quickStart"))->click();
        QCOMPARE(shell.delegate->quickStartWindow(), quickStart); // the same one again
        QVERIFY(quickStart->isVisible());
        settings.currentPane()->findChild<QPushButton*>(QStringLiteral("tipsAndTricks"))->click();
        QVERIFY(shell.delegate->tipsWindow());
        QCOMPARE(shell.delegate->tipsWindow()->tutorialType(), TutorialType::Tips);
        QVERIFY(shell.delegate->tipsWindow()->isVisible());

        // The General pane's recorder writes through the delegate's hot keys.
        shell.harness.env.userDefaults->setValue(settingPane::storageKey(),
                                                 QStringLiteral("General"));
        // The General pane carries a shortcut recorder named for the activation action.
        QVERIFY(settings.currentPane()->findChild<QWidget*>(
            QStringLiteral("shortcutRecorder_activateCorvane")));
    }

    void theSettingsWindowCarriesTheMainMenu() {
        Shell shell;
        withAMailProgram(shell);
        shell.delegate->showSettingsWindow();
        // The settings window carries the program's main menu bar.
        QMenuBar* bar = shell.delegate->settingsWindowIfMade()->menuBar();

        menuAction(bar, QStringLiteral("Acknowledgments"))->trigger();
        AcknowledgmentsWindowController* acknowledgments = shell.delegate->acknowledgmentsWindow();
        QVERIFY(acknowledgments && acknowledgments->isVisible());
        // A second trigger shows the same acknowledgments window instead of making another.
        menuAction(bar, QStringLiteral("Acknowledgments"))->trigger();
        QCOMPARE(shell.delegate->acknowledgmentsWindow(), acknowledgments);

        QAction* check = menuAction(bar, QStringLiteral("Check for Updates…"));
        check->trigger();
        QCOMPARE(shell.updater.checks, 1);
        // Enabled only while the updater can check, decided as the menu opens.
        shell.updater.canCheck = false;
        QMenu* appMenu = bar->findChild<QMenu*>(QStringLiteral("applicationMenu"));
        emit appMenu->aboutToShow();
        QVERIFY(!check->isEnabled());
        shell.updater.canCheck = true;
        emit appMenu->aboutToShow();
        QVERIFY(check->isEnabled());

        menuAction(bar, QStringLiteral("URL Schemes"))->trigger();
        menuAction(bar, QStringLiteral("Email Us"))->trigger();
        // Only these two URLs were opened; nothing else in this test opens one.
        QCOMPARE(shell.opened,
                 (QStringList{AppDelegate::makerPageURL(AppDelegate::MakerPage::URLSchemes),
                              AppDelegate::makerPageURL(AppDelegate::MakerPage::EmailUs)}));

        // Nothing in the program opens the diagnostics panel.
        shell.delegate->applicationDidFinishLaunching();
        shell.delegate->openURLs({QStringLiteral("cv://settings")});
        QVERIFY(!shell.delegate->performanceWindow());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<PerformanceWindowController*>(widget));
    }
};

// Runs the tests under a QApplication, which the real windows need.
QTEST_MAIN(AppDelegateTest)
#include "tst_app_delegate.moc"

// The application delegate over fakes: the launch sequence and its order, the
// quick-start rules, the hot-key and scripting actions on a real command bar
// controller, the settings window's activation policy, reopen, the updater's
// answers and the routing of the program's own URLs.

#include "fixtures/CommandBarHarness.h"
#include "fixtures/NoticeRecorder.h"
#include "model/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "platform/testing/FakeHotKeys.h"
#include "platform/testing/FakeShellServices.h"
#include "shell/AppContext.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::testing;
using platform::ActivationPolicy;

namespace {

/// The command bar of the harness, lent to the delegate.
class LentCommandBar final : public CommandBarParts {
public:
    explicit LentCommandBar(CommandBarWindowController& controller)
        : controller_(controller) {}
    CommandBarWindowController& controller() override { return controller_; }

private:
    CommandBarWindowController& controller_;
};

/// A delegate over fakes, with the command bar of a harness and a log of the
/// launch steps.
struct Shell {
    Shell() {
        harness.controller->setView(&view);
        context.setNotices(notices.presenter());
        hotKeys.log = &log;
        updater.log = &log;
        crashReporter.log = &log;
        QObject::connect(
            harness.env.userDefaults.get(), &platform::UserDefaults::valueChanged,
            [this](const QString& key) { log.append(QStringLiteral("write ") + key); });
        AppDelegate::Dependencies deps{
            .context = context,
            .hotKeys = hotKeys,
            .activation = activation,
            .updater = updater,
            .crashReporter = crashReporter,
            .makeCommandBar =
                [this](AppShell&) { return std::make_unique<LentCommandBar>(*harness.controller); },
            .makeSettingsWindow =
                [this](AppDelegate&) {
                    ++settingsMade;
                    auto window = std::make_unique<QWidget>();
                    window->setAttribute(Qt::WA_DontShowOnScreen);
                    return window;
                },
            .makeQuickStartWindow =
                [this](AppDelegate&) {
                    log.append(QStringLiteral("quickStart"));
                    auto window = std::make_unique<QWidget>();
                    window->setAttribute(Qt::WA_DontShowOnScreen);
                    return window;
                },
            .makeTipsWindow = {},
            .makeAcknowledgmentsWindow = {},
            .currentBrowserTab = [this] { return page; },
            .openURL = [this](const QString& url) { opened.append(url); },
            .installCommand = {},
        };
        delegate = std::make_unique<AppDelegate>(std::move(deps));
    }

    CommandBarHarness harness;
    FakeCommandBarView view;
    AppContext context{AppContext::Config(platform::currentServices())};
    NoticeRecorder notices;
    FakeHotKeys hotKeys;
    FakeActivation activation;
    FakeUpdater updater;
    FakeCrashReporter crashReporter;
    QStringList log;
    int settingsMade = 0;
    std::optional<BrowserTab> page;
    QStringList opened;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void launchRunsItsStepsInOrder() {
        Shell shell;
        shell.harness.env.clock->set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
        shell.delegate->applicationDidFinishLaunching();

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

        const platform::CrashReporterOptions& options = *shell.crashReporter.options;
        QVERIFY(!options.endpoint.isEmpty());
        QVERIFY(!options.debug);
        QVERIFY(!options.enableSwizzling);
        QCOMPARE(options.tracesSampleRate, 1.0);
        QVERIFY(options.enableAutoSessionTracking);
        QCOMPARE(options.sessionTrackingIntervalMillis, 60000);
        QVERIFY(!options.enableAppHangTracking);
    }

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
        CommandBarWindowController& bar = shell.delegate->commandBar();
        // No shortcut recorded: nothing fires.
        QVERIFY(!shell.hotKeys.fireKeyUp(AppDelegate::activateCorvane()));
        QVERIFY(!bar.isVisible());

        shell.hotKeys.setShortcut(AppDelegate::activateCorvane(), QKeySequence("Ctrl+Alt+K"));
        Settings::showMenuItems().write(false);
        QVERIFY(shell.hotKeys.fireKeyUp(AppDelegate::activateCorvane()));
        QVERIFY(bar.isVisible());
        QVERIFY(shell.view.visible);
        QVERIFY(!bar.showMenuItems());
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
        shell.delegate->toggleTabSearch();
        QVERIFY(!bar.isVisible());
    }

    void copyActions_data() {
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("copied");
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
        markdown ? shell.delegate->copyPageAsMarkdown() : shell.delegate->copyPageURL();
        QCOMPARE(shell.harness.env.pasteboard->operations(),
                 (QStringList{QStringLiteral("clear"), QStringLiteral("set:") + copied}));
        QCOMPARE(shell.notices.notices.size(), 1);
        QCOMPARE(shell.notices.notices.first().title,
                 markdown ? QStringLiteral("Copied Page As Markdown")
                          : QStringLiteral("Copied Page URL"));
        QCOMPARE(shell.notices.notices.first().message, copied);
    }

    void copyWithoutABrowserShowsTheFailure() {
        Shell shell;
        shell.delegate->copyPageURL();
        shell.delegate->copyPageAsMarkdown();
        QVERIFY(shell.harness.env.pasteboard->operations().isEmpty());
        QCOMPARE(shell.notices.notices.size(), 2);
        for (const auto& notice : shell.notices.notices) {
            QCOMPARE(notice.title, QStringLiteral("Failed to Copy"));
            QCOMPARE(notice.message, QStringLiteral("No supported browser is running."));
            QCOMPARE(notice.icon.name, QStringLiteral("xmark.circle"));
            QCOMPARE(notice.timeout, 4.0);
            QVERIFY(!notice.iconAction);
        }
    }

    void settingsWindowSwitchesThePolicy() {
        Shell shell;
        shell.delegate->showSettingsWindow();
        shell.delegate->showSettingsWindow();
        QCOMPARE(shell.settingsMade, 1);
        QCOMPARE(shell.activation.current, ActivationPolicy::Regular);
        QVERIFY(shell.delegate->isNotificationAdded());
        shell.delegate->settingsWindow()->close();
        QCOMPARE(shell.activation.current, ActivationPolicy::Accessory);
        shell.delegate->showSettingsWindow();
        shell.delegate->settingsWindow()->close();
        QCOMPARE(shell.activation.switches,
                 (QList<ActivationPolicy>{ActivationPolicy::Regular, ActivationPolicy::Regular,
                                          ActivationPolicy::Accessory, ActivationPolicy::Regular,
                                          ActivationPolicy::Accessory}));
    }

    void reopenShowsTheSettingsOnlyWithoutAVisibleWindow() {
        Shell shell;
        QVERIFY(shell.delegate->applicationShouldHandleReopen(true));
        QCOMPARE(shell.settingsMade, 0);
        QVERIFY(shell.delegate->applicationShouldHandleReopen(false));
        QCOMPARE(shell.settingsMade, 1);
        QCOMPARE(shell.activation.current, ActivationPolicy::Regular);
    }

    void updaterAnswers() {
        Shell shell;
        shell.delegate->applicationDidFinishLaunching();
        QCOMPARE(shell.updater.starts, 1);
        QVERIFY(!shell.delegate->isUpdateAvailable());
        shell.updater.delegate.didFindValidUpdate({QStringLiteral("2.1"), QStringLiteral("210")});
        QVERIFY(shell.delegate->isUpdateAvailable());
        QCOMPARE(shell.delegate->newVersion(),
                 QStringLiteral("Version 2.1 (210) is now available to update."));
        shell.updater.delegate.didNotFindUpdate();
        QVERIFY(!shell.delegate->isUpdateAvailable());
        QCOMPARE(shell.delegate->newVersion(),
                 QStringLiteral("Version 2.1 (210) is now available to update."));

        shell.updater.canCheck = false;
        QVERIFY(!shell.delegate->validateCheckForUpdates());
        shell.updater.canCheck = true;
        QVERIFY(shell.delegate->validateCheckForUpdates());
        shell.delegate->checkForUpdates();
        QCOMPARE(shell.updater.checks, 1);
    }

    void openURLsRoutesTheFirstOwnURL() {
        Shell shell;
        CommandBarWindowController& bar = shell.delegate->commandBar();
        shell.delegate->openURLs({});
        QVERIFY(!bar.isVisible());
        shell.delegate->openURLs({QStringLiteral("CV://TABS"), QStringLiteral("cv://settings")});
        QVERIFY(bar.isVisible());
        QVERIFY(bar.isSearchingForTabs());
        QCOMPARE(shell.settingsMade, 0); // only the first URL counts

        const bool before = Settings::showMenuItems().read();
        shell.delegate->openURLs({QStringLiteral("corvane://toogle-menu-items")});
        QCOMPARE(Settings::showMenuItems().read(), !before);
        shell.delegate->openURLs({QStringLiteral("corvane://toggle-menu-items")});
        QCOMPARE(Settings::showMenuItems().read(), !before);

        Settings::bookmarksVisibility().write(BookmarksVisibility::OnlyInBrowsers);
        shell.delegate->openURLs({QStringLiteral("cv://toogle-bookmarks")});
        QCOMPARE(Settings::bookmarksVisibility().read(), BookmarksVisibility::Never);
        shell.delegate->openURLs({QStringLiteral("cv://toogle-bookmarks")});
        QCOMPARE(Settings::bookmarksVisibility().read(), BookmarksVisibility::Always);

        // Another scheme opens the settings.
        shell.delegate->openURLs({QStringLiteral("mailto:someone@example.com")});
        QCOMPARE(shell.settingsMade, 1);
    }

    void makerPagesKeepTheirPaths() {
        Shell shell;
        using Page = AppDelegate::MakerPage;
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
};

QTEST_MAIN(AppDelegateTest)
#include "tst_app_delegate.moc"

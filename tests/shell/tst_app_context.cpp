/*
 * Tests the object that builds and owns the program's shared stores, accessibility helper, app
 * selector, bookmark folder, browser catalogue and history refresher, each run over the fakes
 * installed by a TestEnvironment. Each test makes an AppContext from the services current at that
 * moment and checks what it exposes. It also checks that destroying the context deletes what it
 * shared and leaves the global services as they were. Other tests check that configuration values
 * reach the shared objects, and that export signals and browser launch failures become notices
 * only once a presenter is set.
 */
#include "browser/BrowserCatalogue.h"
#include "browser/SafariFolderBookmark.h"
#include "fixtures/NoticeRecorder.h"
#include "fixtures/TestHelpers.h"
#include "menureader/AccessibilityHelper.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SelectApp.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::namesOf;
using corvane::testing::NoticeRecorder;

// QTest runs each private slot as one test; a slot ending in _data supplies the rows for the slot
// of the same name.
class AppContextTest : public QObject {
    Q_OBJECT
private slots:
    void droppingTheContextDestroysWhatItShares() {
        TestEnvironment env;
        // Snapshot of the global services, so the last check can show that the context did not
        // leave its own services installed.
        const platform::Services before = platform::currentServices();
        // QPointer becomes null when its QObject is deleted, so these pointers show whether the
        // context's destruction took the shared objects with it.
        QPointer<QObject> searchCommands;
        QPointer<QObject> scriptCommands;
        QPointer<QObject> accessibility;
        QPointer<QObject> selectApp;
        QPointer<QObject> safariFolder;
        {
            // Built in an inner scope so that its destructor runs at the closing brace, before the
            // null checks below.
            AppContext context(AppContext::Config(platform::currentServices()));
            searchCommands = &context.searchCommands();
            scriptCommands = &context.scriptCommands();
            accessibility = &context.accessibility();
            selectApp = &context.selectApp();
            safariFolder = &context.safariFolder();
            QVERIFY(searchCommands && scriptCommands && accessibility && selectApp && safariFolder);
            // No shell is attached to a bare context.
            QCOMPARE(context.shell(), nullptr);
            QVERIFY(!context.notices()); // notices are dropped until the shell sets a presenter
        }
        // Each null pointer here means the object was deleted together with the context.
        QVERIFY(!searchCommands);
        QVERIFY(!scriptCommands);
        QVERIFY(!accessibility);
        QVERIFY(!selectApp);
        QVERIFY(!safariFolder);
        QCOMPARE(platform::currentServices().userDefaults, before.userDefaults);
    }

    // A store made under one set of fakes never keeps them, nor does the
    // browser catalogue keep what it discovered: each context reads the
    // services it was given.
    void eachContextReadsItsOwnServices() {
        // Each pass makes a fresh environment and context, so a value cached from the first
        // browser would show up as the wrong name or browser in the second pass.
        for (const Browser browser : {Browser::Vivaldi, Browser::Brave}) {
            const QString name = rawValue(browser);
            TestEnvironment env;
            // Stores a JSON array holding one command whose name is the browser's raw value, so
            // the context's search store must read this environment's store to list it.
            env.syncedKeyValues->setRawValue(SearchCommandStore::storeKey(),
                                             QStringLiteral(R"([{"name":"%1"}])").arg(name));
            // A single web handler whose path, name and id all come from the raw value; the
            // catalogue discovers the browser from this entry.
            env.webHandlers->applications = {{QStringLiteral("/apps/") + name, name, name}};
            AppContext context(AppContext::Config(platform::currentServices()));
            QCOMPARE(namesOf(context.searchCommands().items()), QStringList{name});
            // Nothing was written for the script store, so it starts empty.
            QVERIFY(context.scriptCommands().items().isEmpty());
            QCOMPARE(context.browsers().installedBrowsers(), QList{browser});
        }
    }

    void configurationReachesTheSharedObjects() {
        TestEnvironment env;
        AppContext::Config config(platform::currentServices());
        // The second value of the pair is the build number, as the last check shows.
        config.version = {QStringLiteral("2.5"), QStringLiteral("31")};
        config.historyRefreshDelaySeconds = 0.25;
        AppContext context(std::move(config));
        QCOMPARE(context.historyRefreshes().delaySeconds(), 0.25);
        // The context writes the version into application-wide state, where it is read back
        // through QCoreApplication.
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.5"));
        QCOMPARE(AppVersion::ofApplication().buildNumber, QStringLiteral("31"));
    }

    // An export of either store is confirmed by a notice naming the file.
    void anExportIsConfirmedByANotice() {
        TestEnvironment env;
        AppContext context(AppContext::Config(platform::currentServices()));
        NoticeRecorder recorder;
        // Until a presenter is set, notices are dropped, so it is set before the signals are
        // emitted.
        context.setNotices(recorder.presenter());
        // The export signals are emitted by hand; no file is written, and only the context's
        // reaction to the signal is tested.
        emit context.searchCommands().exported(QStringLiteral("/home/u/search-commands.json"));
        emit context.scriptCommands().exported(QStringLiteral("/home/u/tidy.json"));
        // One notice per signal, kept in the order the signals were emitted.
        QCOMPARE(recorder.notices.size(), 2);
        QCOMPARE(recorder.notices.at(0).title, QStringLiteral("Commands Exported"));
        QCOMPARE(recorder.notices.at(0).message,
                 QStringLiteral("Saved to “/home/u/search-commands.json”."));
        QCOMPARE(recorder.notices.at(1).message, QStringLiteral("Saved to “/home/u/tidy.json”."));
    }

    // A browser that fails at once after the user opened a link is told as
    // a notice, in the program's own words when it left some.
    void aFailedLaunchIsToldByANotice_data() {
        using Kind = platform::LaunchFailure::Kind;
        // The kind is kept as an int so the column needs no registered enum type; it is cast back
        // to Kind when the failure is built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("quit with a reason")
            << int(Kind::QuitAtOnce) << "Running as root without --no-sandbox is not supported."
            << "Chromium quit as soon as it started: Running as root without --no-sandbox is "
               "not supported.";
        // With an empty reason the message ends after "started." and carries no colon.
        QTest::newRow("quit silently") << int(Kind::QuitAtOnce) << ""
                                       << "Chromium quit as soon as it started.";
        // NotStarted is worded "could not be started", unlike QuitAtOnce.
        QTest::newRow("not started") << int(Kind::NotStarted) << "chromium was not found."
                                     << "Chromium could not be started: chromium was not found.";
    }
    void aFailedLaunchIsToldByANotice() {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        TestEnvironment env;
        // The recorder outlives the context, so it can still count after the context is gone.
        NoticeRecorder recorder;
        {
            AppContext context(AppContext::Config(platform::currentServices()));
            context.setNotices(recorder.presenter());
            // The fake workspace reports the failure at once, and the notice is counted right
            // away, so the context must turn it into a notice during this call.
            env.workspace->failLaunch(
                {platform::LaunchFailure::Kind(kind), QStringLiteral("Chromium"), reason});
            QCOMPARE(recorder.notices.size(), 1);
            QCOMPARE(recorder.notices.first().title, QStringLiteral("Failed to Open"));
            QCOMPARE(recorder.notices.first().message, message);
        }
        // Once the context is gone, nothing is left to hear of it.
        env.workspace->failLaunch({platform::LaunchFailure::Kind(kind), "Chromium", reason});
        // Still one: the destroyed context no longer receives the workspace's failures.
        QCOMPARE(recorder.notices.size(), 1);
    }
};

// Runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(AppContextTest)
#include "tst_app_context.moc"

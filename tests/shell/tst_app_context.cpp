#include "browser/BrowserCatalogue.h"
#include "browser/SafariFolderBookmark.h"
#include "fixtures/TestHelpers.h"
#include "menureader/AccessibilityHelper.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SelectApp.h"
#include "platform/Services.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/AppContext.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::namesOf;

class AppContextTest : public QObject {
    Q_OBJECT
private slots:
    void droppingTheContextDestroysWhatItShares() {
        TestEnvironment env;
        const platform::Services before = platform::currentServices();
        QPointer<QObject> searchCommands;
        QPointer<QObject> scriptCommands;
        QPointer<QObject> accessibility;
        QPointer<QObject> selectApp;
        QPointer<QObject> safariFolder;
        {
            AppContext context(AppContext::Config(platform::currentServices()));
            searchCommands = &context.searchCommands();
            scriptCommands = &context.scriptCommands();
            accessibility = &context.accessibility();
            selectApp = &context.selectApp();
            safariFolder = &context.safariFolder();
            QVERIFY(searchCommands && scriptCommands && accessibility && selectApp && safariFolder);
            QCOMPARE(context.shell(), nullptr);
            QVERIFY(!context.notices()); // notices are dropped until the shell sets a presenter
        }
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
        for (const Browser browser : {Browser::Vivaldi, Browser::Brave}) {
            const QString name = rawValue(browser);
            TestEnvironment env;
            env.syncedKeyValues->setRawValue(SearchCommandStore::storeKey(),
                                             QStringLiteral(R"([{"name":"%1"}])").arg(name));
            env.webHandlers->applications = {{QStringLiteral("/apps/") + name, name, name}};
            AppContext context(AppContext::Config(platform::currentServices()));
            QCOMPARE(namesOf(context.searchCommands().items()), QStringList{name});
            QVERIFY(context.scriptCommands().items().isEmpty());
            QCOMPARE(context.browsers().installedBrowsers(), QList{browser});
        }
    }

    void configurationReachesTheSharedObjects() {
        TestEnvironment env;
        AppContext::Config config(platform::currentServices());
        config.version = {QStringLiteral("2.5"), QStringLiteral("31")};
        config.historyRefreshDelaySeconds = 0.25;
        AppContext context(std::move(config));
        QCOMPARE(context.historyRefreshes().delaySeconds(), 0.25);
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.5"));
        QCOMPARE(AppVersion::ofApplication().buildNumber, QStringLiteral("31"));
    }
};

QTEST_GUILESS_MAIN(AppContextTest)
#include "tst_app_context.moc"

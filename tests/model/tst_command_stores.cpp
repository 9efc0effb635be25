/*
 * Tests the search and script command stores: their storage keys and signal names, the
 * locale-dependent defaults, the browser filter on tab search, and reloads when the synced
 * key-value store changes from outside. Each test function gets a fresh TestEnvironment from
 * init(), which cleanup() destroys after resetting the default locale. The stores are made through
 * create() and read back through items() or commands(). Write counts on the synced store show
 * whether reading defaults persisted anything.
 */
#include "fixtures/TestHelpers.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommand+BuiltIns.h"
#include "model/SearchCommandStore.h"
#include "platform/testing/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::namesOf;

// Lets QTest data columns and QFETCH carry an optional browser, including the "no browser" row.
Q_DECLARE_METATYPE(std::optional<corvane::Browser>)

namespace {

// Builds a named command with the given template and a new identity, for the lists handed to
// setItems().
SearchCommand withTemplate(const QString& name, const QString& templateText) {
    SearchCommand command;
    command.name = name;
    command.templateText = templateText;
    command.assignNewIdentity();
    return command;
}

// The default names in order under English; the Simplified Chinese rows expect one more name
// inserted at index 4.
const QStringList englishDefaults{
    "Google Search",      "Google Site Search",         "Search for Tabs",
    "DuckDuckGo",         "Merriam-Webster Dictionary", "Open Link in Safari",
    "Open Link in Chrome"};

} // namespace

class CommandStoresTest : public QObject {
    Q_OBJECT
private slots:
    // emplace() gives every test function its own environment.
    void init() { env_.emplace(); }
    void cleanup() {
        // The locale rows set the process-wide default locale, so it must go back to C before the
        // next test runs.
        QLocale::setDefault(QLocale::c());
        env_.reset();
    }

    void keysAndNotifications() {
        const auto search = SearchCommandStore::create();
        const auto scripts = ScriptCommandStore::create();
        QCOMPARE(search->keyValueStoreKey(), QStringLiteral("searchCommands"));
        QCOMPARE(search->notification(), QStringLiteral("searchCommandStoreDidUpdate"));
        QCOMPARE(scripts->keyValueStoreKey(), QStringLiteral("AppleScriptCommands"));
        QCOMPARE(scripts->notification(), QStringLiteral("scriptCommandStoreDidUpdate"));
    }

    void defaultSearchCommandsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");

        QStringList chinese = englishDefaults;
        // Index 4 puts the Baidu entry after "DuckDuckGo" and before the dictionary. Traditional
        // Chinese locales (zh_TW, zh_Hant_HK) keep the English list.
        chinese.insert(4, QStringLiteral("百度搜索"));
        QTest::newRow("en_US") << "en_US" << englishDefaults;
        QTest::newRow("zh_CN") << "zh_CN" << chinese;
        QTest::newRow("zh-Hans_CN") << "zh_Hans_CN" << chinese;
        QTest::newRow("zh-Hans_SG") << "zh_Hans_SG" << chinese;
        QTest::newRow("zh_TW") << "zh_TW" << englishDefaults;
        QTest::newRow("zh-Hant_HK") << "zh_Hant_HK" << englishDefaults;
    }
    void defaultSearchCommandsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        QLocale::setDefault(QLocale(locale));

        const QList<SearchCommand> items = SearchCommandStore::create()->items();

        QCOMPARE(namesOf(items), expected);
        // Defaults are produced on read: asking for them writes nothing under the store's key.
        QCOMPARE(env_->syncedKeyValues->writeCount(SearchCommandStore::storeKey()), 0);
    }

    void theDefaultsKeepTheirIdentityForTheProcess() {
        const QList<SearchCommand> first = SearchCommandStore::create()->items();
        const QList<SearchCommand> second = SearchCommandStore::create()->items();
        // Two separate stores yield equal lists, identifiers included, so the built-in identities
        // stay fixed for the process.
        QCOMPARE(first, second);
        QCOMPARE(first.at(0).identifier, BuiltInSearchCommands::googleSearch().identifier);
        // Index 2 is "Search for Tabs", the built-in tab search.
        QCOMPARE(first.at(2).templateText, QStringLiteral("cv://tabs"));
    }

    void theScriptStoreStartsEmpty() {
        QVERIFY(ScriptCommandStore::create()->items().isEmpty());
        QCOMPARE(env_->syncedKeyValues->writeCount(ScriptCommandStore::storeKey()), 0);
    }

    void tabSearchIsOfferedOnlyWhereTabsCanBeListed_data() {
        QTest::addColumn<std::optional<Browser>>("browser");
        QTest::addColumn<bool>("offered");
        // The browsers that cannot list their tabs, named here rather than derived.
        const QList<Browser> withoutTabLists{Browser::FireFox, Browser::Floorp, Browser::ZenBrowser,
                                             Browser::NetNewsWire};
        // One row per browser; tab search is expected everywhere except the four listed.
        for (Browser browser : allBrowsers()) {
            QTest::newRow(qPrintable(rawValue(browser)))
                << std::optional(browser) << !withoutTabLists.contains(browser);
        }
        // With no browser at all, tab search is never offered.
        QTest::newRow("no browser") << std::optional<Browser>() << false;
    }
    void tabSearchIsOfferedOnlyWhereTabsCanBeListed() {
        QFETCH(std::optional<Browser>, browser);
        QFETCH(bool, offered);
        const auto made = SearchCommandStore::create();
        SearchCommandStore& store = *made;
        store.setItems(
            {withTemplate("A", "https://a.example/{input}"),
             withTemplate("Own tabs", "corvane://tabs"), withTemplate("Prefix only", "cv://tabs?x"),
             withTemplate("Leading space", " cv://tabs"), withTemplate("Upper case", "CV://tabs"),
             withTemplate("Tabs", "cv://tabs")});

        const QStringList shown = namesOf(store.commands(browser));

        const QStringList all{"A",          "Own tabs", "Prefix only", "Leading space",
                              "Upper case", "Tabs"};
        const QStringList always{"A", "Prefix only", "Leading space", "Upper case"};
        QCOMPARE(shown, offered ? all : always);
        // commands() filters a view; the stored list keeps all six.
        QCOMPARE(store.items().size(), 6); // asking changes nothing
    }

    void eachStoreReloadsOnlyForItsOwnKey() {
        const auto searchStore = SearchCommandStore::create();
        const auto scriptStore = ScriptCommandStore::create();
        SearchCommandStore& search = *searchStore;
        ScriptCommandStore& scripts = *scriptStore;
        QSignalSpy searchUpdated(&search, &SearchCommandStore::searchCommandStoreDidUpdate);
        QSignalSpy scriptsUpdated(&scripts, &ScriptCommandStore::scriptCommandStoreDidUpdate);

        // The reload runs later, hence QTRY. Only the script store's signal must fire.
        env_->syncedKeyValues->changeExternally(ScriptCommandStore::storeKey(),
                                                QStringLiteral(R"([{"name":"S"}])"));
        QTRY_COMPARE(scriptsUpdated.count(), 1);
        QCOMPARE(searchUpdated.count(), 0);
        QCOMPARE(scripts.items().size(), 1);

        env_->syncedKeyValues->changeExternally(SearchCommandStore::storeKey(),
                                                QStringLiteral("[]"));
        QTRY_COMPARE(searchUpdated.count(), 1);
        QVERIFY(search.items().isEmpty());
        // The search key's change must not fire the script store's signal a second time.
        QCOMPARE(scriptsUpdated.count(), 1);
    }

    void aRemovedKeyBringsTheDefaultsBack() {
        // A stored empty list stays empty rather than falling back to defaults. Only removing the
        // key (nullopt) brings the defaults back.
        env_->syncedKeyValues->setRawValue(SearchCommandStore::storeKey(), QStringLiteral("[]"));
        const auto made = SearchCommandStore::create();
        SearchCommandStore& store = *made;
        QVERIFY(store.items().isEmpty());
        env_->syncedKeyValues->changeExternally(SearchCommandStore::storeKey(), std::nullopt);
        QTRY_COMPARE(store.items(), store.defaultItems());
    }

private:
    // Held in an optional so that init() and cleanup() bound its lifetime to one test function.
    std::optional<TestEnvironment> env_;
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(CommandStoresTest)
#include "tst_command_stores.moc"

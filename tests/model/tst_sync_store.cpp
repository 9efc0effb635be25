#include "fixtures/TestHelpers.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::fileContents;
using corvane::testing::namesOf;
using corvane::testing::writeFile;

namespace {

const QString scriptKey = QStringLiteral("AppleScriptCommands");
const QString searchKey = QStringLiteral("searchCommands");

AppleScriptCommand script(const QString& name, const QString& identifier = {}) {
    AppleScriptCommand command;
    command.name = name;
    command.script = QStringLiteral("on CorvaneScript(input, link, title)\nend CorvaneScript");
    command.assignNewIdentity();
    if (!identifier.isEmpty())
        command.identifier = identifier;
    return command;
}

// The copies of unreadable lists in the app's data folder.
QStringList unreadableCopies(TestEnvironment& env, const QString& key) {
    const QDir folder(env.paths->appDataDirectory());
    QStringList paths;
    for (const QString& name :
         folder.entryList({key + QStringLiteral(".unreadable-*.json")}, QDir::Files))
        paths.append(folder.filePath(name));
    return paths;
}

} // namespace

class SyncStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init() { env_.emplace(); }
    void cleanup() { env_.reset(); }

    // --- Loading ---

    void anEmptyKeyShowsTheDefaultsAndWritesNothing() {
        auto search = SearchCommandStore::create();
        auto scripts = ScriptCommandStore::create();
        QCOMPARE(search->items(), search->defaultItems());
        QVERIFY(!search->items().isEmpty());
        QVERIFY(scripts->items().isEmpty());
        QCOMPARE(env_->syncedKeyValues->writeCount(searchKey), 0);
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 0);
    }

    void aValueThatIsNoUsableTextIsKeptBeforeTheDefaultsReplaceIt_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("a number") << QVariant(42) << QByteArray("42");
        QTest::newRow("a list instead of its text")
            << QVariant(QVariantList{QVariantMap{{"name", "Mine"}}})
            << QByteArray(R"([{"name":"Mine"}])");
        QTest::newRow("text without a UTF-8 form")
            << QVariant(QStringLiteral("[") + QChar(0xD800) + QStringLiteral("]")) << QByteArray();
    }
    void aValueThatIsNoUsableTextIsKeptBeforeTheDefaultsReplaceIt() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, kept);
        env_->syncedKeyValues->setRawValue(searchKey, value);
        auto search = SearchCommandStore::create();
        QCOMPARE(search->items(), search->defaultItems());
        QCOMPARE(env_->syncedKeyValues->writeCount(searchKey), 0);

        // Kept once, with one line, before the first edit replaces it.
        const QStringList copies = unreadableCopies(*env_, searchKey);
        QCOMPARE(copies.size(), 1);
        if (!kept.isEmpty())
            QCOMPARE(fileContents(copies.first()), kept);
        QCOMPARE(env_->output->lines().size(), 1);
        QVERIFY(env_->output->lines().first().contains(copies.first()));
        QVERIFY(search->removeItem(QStringLiteral("none")));
        QCOMPARE(unreadableCopies(*env_, searchKey), copies);
    }

    void loadingTheStoredText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("unreadable");

        QTest::newRow("empty array") << "[]" << QStringList() << false;
        QTest::newRow("two commands, escaped slashes")
            << R"([{"name":"A","script":"x \/ y"},{"name":"B"}])" << QStringList{"A", "B"} << false;
        QTest::newRow("not JSON") << "[{\"name\":" << QStringList() << true;
        QTest::newRow("an object, not an array") << R"({"name":"A"})" << QStringList() << true;
        QTest::newRow("one element mistyped")
            << R"([{"name":"A"},{"name":"B","acceptInput":"yes"}])" << QStringList() << true;
        QTest::newRow("an element that is no object")
            << R"([{"name":"A"},"B"])" << QStringList() << true;
    }
    void loadingTheStoredText() {
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        QFETCH(bool, unreadable);
        env_->syncedKeyValues->setRawValue(scriptKey, stored);

        auto store = ScriptCommandStore::create();

        QCOMPARE(namesOf(store->items()), names);
        QCOMPARE(env_->syncedKeyValues->rawValue(scriptKey).toString(), stored);
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 0);
        const QStringList copies = unreadableCopies(*env_, scriptKey);
        QCOMPARE(copies.size(), unreadable ? 1 : 0);
        QCOMPARE(env_->output->lines().size(), unreadable ? 1 : 0);
        if (unreadable) {
            QCOMPARE(fileContents(copies.first()), stored.toUtf8());
            // Readable and writable by the owner only.
            QCOMPARE(QFile::permissions(copies.first()) & 0x7077, 0x6000);
            QVERIFY(env_->output->lines().first().contains(copies.first()));
        }
    }

    void anEmptyStoredListStaysEmptyEvenWithDefaults() {
        env_->syncedKeyValues->setRawValue(searchKey, QStringLiteral("[]"));
        QVERIFY(SearchCommandStore::create()->items().isEmpty());
    }

    void anUnreadableListIsKeptOnceAndSurvivesTheNextSave() {
        const QString broken = QStringLiteral(R"([{"name":"Mine","keyword":7}])");
        env_->syncedKeyValues->setRawValue(scriptKey, broken);
        auto first = ScriptCommandStore::create();
        auto second = ScriptCommandStore::create(); // e.g. the next launch
        QCOMPARE(unreadableCopies(*env_, scriptKey).size(), 1);
        QCOMPARE(env_->output->lines().size(), 2); // each failed load says where the copy is

        QVERIFY(first->appendItem(script(QStringLiteral("New"))));
        QVERIFY(env_->syncedKeyValues->rawValue(scriptKey).toString() != broken);
        const QStringList copies = unreadableCopies(*env_, scriptKey);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(fileContents(copies.first()), broken.toUtf8());

        // A different unreadable text gets a copy of its own.
        env_->syncedKeyValues->setRawValue(scriptKey, QStringLiteral("garbage"));
        ScriptCommandStore::create();
        QCOMPARE(unreadableCopies(*env_, scriptKey).size(), 2);
    }

    // A damaged list that cannot be copied aside (a full disk; here a file
    // where the data folder goes) is never written over: edits wait in memory,
    // and once the copy can be made the next edit keeps it, then writes both.
    void aDamagedListWithoutACopyIsNotWrittenOver() {
        const QString broken = QStringLiteral(R"([{"name":"Mine","keyword":7}])");
        env_->syncedKeyValues->setRawValue(scriptKey, broken);
        const QString folder = env_->paths->appDataDirectory();
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeFile(folder, "in the way"));

        auto store = ScriptCommandStore::create();
        QVERIFY(store->items().isEmpty());
        QVERIFY(!store->appendItem(script(QStringLiteral("First"))));
        QCOMPARE(env_->syncedKeyValues->rawValue(scriptKey).toString(), broken);
        QCOMPARE(namesOf(store->items()), QStringList{"First"});
        QVERIFY(store->saveFailure().has_value());
        QVERIFY(!env_->output->errorLines().isEmpty());

        QVERIFY(QFile::remove(folder));
        QVERIFY(store->appendItem(script(QStringLiteral("Second"))));
        const QStringList copies = unreadableCopies(*env_, scriptKey);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(fileContents(copies.first()), broken.toUtf8());
        QVERIFY(!store->saveFailure().has_value());
        auto reread = ScriptCommandStore::create();
        QCOMPARE(namesOf(reread->items()), (QStringList{"First", "Second"}));
    }

    // --- Saving and editing ---

    void appendingWritesTheWholeListInTheStoredForm() {
        auto store = SearchCommandStore::create();
        QSignalSpy changed(store.get(), &SyncStoreBase::itemsChanged);
        SearchCommand added;
        added.name = QStringLiteral("Docs");
        added.templateText = QStringLiteral("https://example.com/a/b?q={input}");
        added.assignNewIdentity();

        QVERIFY(store->appendItem(added));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(env_->syncedKeyValues->writeCount(searchKey), 1);
        const QString stored = env_->syncedKeyValues->rawValue(searchKey).toString();
        QVERIFY(stored.contains(QStringLiteral(R"("https:\/\/example.com\/a\/b?q={input}")")));
        QVERIFY(!stored.contains(u'\n'));
        QVERIFY(!stored.contains(QStringLiteral(", ")));
        const auto array = nlohmann::ordered_json::parse(stored.toStdString());
        QCOMPARE(array.size(), store->defaultItems().size() + 1);
        QVERIFY(array.back() == added.toJson());
        // The member order of the record is kept, not sorted.
        QVERIFY(stored.indexOf(QStringLiteral("\"name\"")) <
                stored.indexOf(QStringLiteral("\"icon\"")));

        // What was written reads back as the same list.
        QCOMPARE(SearchCommandStore::create()->items(), store->items());
    }

    void removingTakesOnlyTheFirstMatchAndAlwaysSaves() {
        const QString shared = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        auto store = ScriptCommandStore::create();
        store->setItems({script("A"), script("B", shared), script("C", shared)});

        QVERIFY(store->removeItem(shared));
        QCOMPARE(namesOf(store->items()), (QStringList{"A", "C"}));
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 1);

        QVERIFY(store->removeItem(QStringLiteral("nobody")));
        QCOMPARE(namesOf(store->items()), (QStringList{"A", "C"}));
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 2);
    }

    void replacingKeepsThePositionAndLaterMatches() {
        const QString shared = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        auto store = ScriptCommandStore::create();
        store->setItems({script("A", shared), script("B"), script("C", shared)});

        store->replaceItem(shared, script("X"));
        QCOMPARE(namesOf(store->items()), (QStringList{"X", "B", "C"}));
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 1);

        store->replaceItem(QStringLiteral("nobody"), script("Y"));
        QCOMPARE(namesOf(store->items()), (QStringList{"X", "B", "C"}));
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 2);
    }

    void findingAnItemById() {
        auto store = ScriptCommandStore::create();
        const AppleScriptCommand b = script("B");
        store->setItems({script("A"), b});
        QVERIFY(store->item(b.id) == b);
        QVERIFY(!store->item(QUuid::createUuid()));
    }

    void theEditingSlotsAreObservable() {
        auto store = ScriptCommandStore::create();
        QSignalSpy menu(store.get(), &SyncStoreBase::editingItemWithContextMenuChanged);
        QSignalSpy toolbar(store.get(), &SyncStoreBase::editingItemWithToolbarChanged);
        QVERIFY(!store->editingItemWithContextMenu());
        store->setEditingItemWithContextMenu(script("A"));
        store->setEditingItemWithToolbar(script("B"));
        QCOMPARE(store->editingItemWithContextMenu()->name, QStringLiteral("A"));
        QCOMPARE(store->editingItemWithToolbar()->name, QStringLiteral("B"));
        QCOMPARE(menu.count(), 1);
        QCOMPARE(toolbar.count(), 1);
    }

    // --- Counting a list before it is read ---

    void countingTheElementsOfAList_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("stopAbove");
        QTest::addColumn<int>("count"); // -1: no count, the full reader decides

        QTest::newRow("empty") << QByteArray("[]") << 3 << 0;
        QTest::newRow("empty objects") << QByteArray(" [ {} , {},{} ] ") << 3 << 3;
        QTest::newRow("nested values count once")
            << QByteArray(R"([ [1,[2,3]],{"a":[4,{"b":5}]},"x",null,7,-1.5e3,true])") << 10 << 7;
        QTest::newRow("brackets inside strings")
            << QByteArray("[\"[{},{}]\",\"]\",{\"[\":\"]\"}]") << 10 << 3;
        QTest::newRow("stops past the limit") << QByteArray("[1,2,3,4,5,6]") << 3 << 4;
        QTest::newRow("past the limit before a fault") << QByteArray("[{},{},{},{},") << 3 << 4;
        QTest::newRow("a fault before the limit") << QByteArray("[{},{},") << 3 << -1;
        QTest::newRow("trailing text") << QByteArray("[{}] x") << 3 << -1;
        QTest::newRow("an object") << QByteArray(R"({"a":[1,2,3,4,5]})") << 3 << -1;
        QTest::newRow("a scalar") << QByteArray("42") << 3 << -1;
        QTest::newRow("nothing") << QByteArray() << 3 << -1;
    }
    void countingTheElementsOfAList() {
        QFETCH(QByteArray, json);
        QFETCH(int, stopAbove);
        QFETCH(int, count);
        const std::optional<std::size_t> counted =
            syncstore::countArrayElements(json, std::size_t(stopAbove));
        QCOMPARE(counted ? int(*counted) : -1, count);
    }

    // --- Changes that are not written ---

    // The synced store cannot write (a full disk): every kind of change stays
    // in memory, says so and prints why on the error stream; the next write
    // that succeeds carries it, and the failure is gone.
    void aFailedWriteIsToldAndTheNextWriteCarriesTheChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names"); // the list after the change
        QTest::newRow("append") << "append" << QStringList{"A", "B", "New"};
        QTest::newRow("remove") << "remove" << QStringList{"B"};
        QTest::newRow("replace") << "replace" << QStringList{"X", "B"};
        QTest::newRow("keyword") << "keyword" << QStringList{"A", "B"};
        QTest::newRow("import one") << "import" << QStringList{"A", "B", "Imported"};
        QTest::newRow("save") << "save" << QStringList{"B", "A"};
    }
    void aFailedWriteIsToldAndTheNextWriteCarriesTheChange() {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        auto store = ScriptCommandStore::create();
        const AppleScriptCommand a = script("A");
        const AppleScriptCommand b = script("B");
        store->setItems({a, b});
        QVERIFY(store->saveItems());
        QSignalSpy told(store.get(), &SyncStoreBase::saveFailureChanged);
        const QString reason = QStringLiteral("No space left on device");
        env_->syncedKeyValues->setWriteFailure(reason);

        std::optional<bool> written; // the operations that say whether they wrote
        if (change == "append") {
            written = store->appendItem(script("New"));
        } else if (change == "remove") {
            written = store->removeItem(a.identifier);
        } else if (change == "replace") {
            store->replaceItem(a.identifier, script("X"));
        } else if (change == "keyword") {
            store->updateItem(a.identifier, [](AppleScriptCommand& item) { item.keyword = "K"; });
        } else if (change == "import") {
            QVERIFY(store->importItem(QStringLiteral(R"({"name":"Imported"})")));
        } else {
            store->setItems({b, a});
            written = store->saveItems();
        }

        QCOMPARE(written.value_or(false), false);
        QCOMPARE(namesOf(store->items()), names);
        QCOMPARE(told.count(), 1);
        const std::optional<SyncStoreBase::SaveFailure> failure = store->saveFailure();
        QVERIFY(failure);
        QCOMPARE(failure->kind, SyncStoreBase::SaveFailure::Kind::NotWritten);
        QCOMPARE(failure->reason, reason);
        const QStringList errors = env_->output->errorLines();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(scriptKey) && errors.first().contains(reason),
                 qPrintable(errors.first()));
        QCoreApplication::processEvents();
        QVERIFY(env_->alerts->shown.isEmpty());

        env_->syncedKeyValues->setWriteFailure(std::nullopt);
        QVERIFY(store->appendItem(script("Later")));
        QVERIFY(!store->saveFailure());
        QCOMPARE(told.count(), 2);
        const QList<AppleScriptCommand> stored = ScriptCommandStore::create()->items();
        QCOMPARE(namesOf(stored), names + QStringList{"Later"});
        if (change == "keyword")
            QCOMPARE(stored.first().keyword, QStringLiteral("K"));
    }

    // Both lists live in one key-value store, which writes every value it
    // holds: a write of one list also carries the other's unwritten change.
    void aWriteOfTheOtherListCarriesAnUnwrittenChange() {
        auto scripts = ScriptCommandStore::create();
        auto searches = SearchCommandStore::create();
        env_->syncedKeyValues->setWriteFailure(QStringLiteral("File too large"));
        QVERIFY(!scripts->appendItem(script("Unwritten")));
        QVERIFY(!searches->removeItem(searches->items().first().identifier));
        QVERIFY(scripts->saveFailure() && searches->saveFailure());

        env_->syncedKeyValues->setWriteFailure(std::nullopt);
        QVERIFY(searches->appendItem(SearchCommand()));
        QVERIFY(!searches->saveFailure());
        QVERIFY(!scripts->saveFailure());
    }

    // --- Changes from other devices ---

    void externalChanges_data() {
        QTest::addColumn<QStringList>("changedKeys");
        QTest::addColumn<bool>("reloads");

        const QString other = QStringLiteral("searchCommands");
        QTest::newRow("own key") << QStringList{scriptKey} << true;
        QTest::newRow("own key among others") << QStringList{other, scriptKey} << true;
        QTest::newRow("only another key") << QStringList{other} << false;
        QTest::newRow("key in other case") << QStringList{scriptKey.toLower()} << false;
        QTest::newRow("no keys") << QStringList() << false;
    }
    void externalChanges() {
        QFETCH(QStringList, changedKeys);
        QFETCH(bool, reloads);
        auto store = ScriptCommandStore::create();
        QSignalSpy updated(store.get(), &SyncStoreBase::storeDidUpdate);
        QSignalSpy named(store.get(), &ScriptCommandStore::scriptCommandStoreDidUpdate);
        env_->syncedKeyValues->setRawValue(scriptKey, QStringLiteral(R"([{"name":"Remote"}])"));

        env_->syncedKeyValues->postExternalChange(changedKeys);
        QVERIFY(store->items().isEmpty()); // never reloaded inside the notification
        QCoreApplication::processEvents();

        QCOMPARE(updated.count(), reloads ? 1 : 0);
        QCOMPARE(named.count(), updated.count());
        QCOMPARE(namesOf(store->items()), reloads ? QStringList{"Remote"} : QStringList());
        QCOMPARE(env_->syncedKeyValues->writeCount(scriptKey), 0);
    }

    void aReloadTellsItemsObserversBeforeTheNotification() {
        auto store = ScriptCommandStore::create();
        QStringList order;
        connect(store.get(), &SyncStoreBase::itemsChanged, this, [&] { order << "items"; });
        connect(store.get(), &SyncStoreBase::storeDidUpdate, this, [&] { order << "update"; });
        env_->syncedKeyValues->changeExternally(scriptKey, QStringLiteral("[]"));
        QTRY_COMPARE(order, (QStringList{"items", "update"}));
    }

    void aChangeFromAnotherThreadReloadsOnTheMainThread() {
        auto store = ScriptCommandStore::create();
        QThread* reloadThread = nullptr;
        connect(store.get(), &SyncStoreBase::storeDidUpdate, this,
                [&] { reloadThread = QThread::currentThread(); });
        auto fake = env_->syncedKeyValues;
        std::unique_ptr<QThread> poster(QThread::create(
            [fake] { fake->changeExternally(scriptKey, QStringLiteral(R"([{"name":"T"}])")); }));
        poster->start();
        QVERIFY(poster->wait(5000));
        QTRY_COMPARE(namesOf(store->items()), QStringList{"T"});
        QCOMPARE(reloadThread, QThread::currentThread());
    }

    void aStoreGoneBeforeItsReloadIsLeftAlone() {
        auto store = ScriptCommandStore::create();
        env_->syncedKeyValues->changeExternally(scriptKey, QStringLiteral("[]"));
        store.reset();
        QCoreApplication::processEvents(); // the queued reload must not touch the old store
    }

    void theReloadReadsWhatIsStoredWhenItRuns() {
        auto store = ScriptCommandStore::create();
        env_->syncedKeyValues->changeExternally(scriptKey, QStringLiteral(R"([{"name":"1"}])"));
        env_->syncedKeyValues->setRawValue(scriptKey, QStringLiteral(R"([{"name":"2"}])"));
        QTRY_COMPARE(namesOf(store->items()), QStringList{"2"});
    }

private:
    std::optional<TestEnvironment> env_;
};

QTEST_GUILESS_MAIN(SyncStoreTest)
#include "tst_sync_store.moc"

// Edits on the real file-backed store while a second copy of the program on
// the same file (standing in for another device) changes the list: each
// change lands on the newest list, by identifier, and none is lost.

#include "editors/CommandEditing.h"
#include "editors/SearchCommandFormModel.h"
#include "fixtures/EditorFixture.h"
#include "fixtures/TestHelpers.h"

#include <QTest>

using namespace corvane;
using corvane::testing::EditorFixture;
using corvane::testing::namesOf;
using corvane::testing::searchCommand;

namespace {

const SearchCommand* named(const QList<SearchCommand>& items, const QString& name) {
    for (const SearchCommand& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

} // namespace

class CommandSyncTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture_.emplace(); }
    void cleanup() { fixture_.reset(); }

    // The other device adds "FromLaptop" and renames "Docs"; the local change
    // lands before the file watcher has told this copy (no event is processed).
    void aLocalChangeKeepsAnotherDevicesChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("keystroke in the keyword column")
            << "keystroke" << QStringList{"Web", "Docs (laptop)", "FromLaptop"};
        QTest::newRow("form saved")
            << "save" << QStringList{"Web Search", "Docs (laptop)", "FromLaptop"};
        QTest::newRow("import") << "import"
                                << QStringList{"Web", "Docs (laptop)", "FromLaptop", "Imported"};
        QTest::newRow("delete") << "delete" << QStringList{"Docs (laptop)", "FromLaptop"};
        QTest::newRow("new command")
            << "new" << QStringList{"Web", "Docs (laptop)", "FromLaptop", "Maps"};
    }
    void aLocalChangeKeepsAnotherDevicesChange() {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        const SearchCommand web = searchCommand("Web", "W");
        const SearchCommand docs = searchCommand("Docs", "D");
        searches().setItems({web, docs});
        searches().saveItems();
        fixture_->settle();                            // on disk before the other copy reads it
        searches().setEditingItemWithContextMenu(web); // the update sheet is open
        SearchCommandFormModel editWeb(searches(), [] {});

        EditorFixture::OtherDevice laptop = fixture_->otherDevice();
        QCOMPARE(namesOf(laptop.searches->items()), (QStringList{"Web", "Docs"}));
        SearchCommand renamed = docs;
        renamed.name = QStringLiteral("Docs (laptop)");
        laptop.searches->replaceItem(docs.identifier, renamed);
        laptop.searches->appendItem(searchCommand("FromLaptop"));
        fixture_->settle({laptop.fileStore.get()}); // on disk; this copy has not looked

        if (change == "keystroke") {
            writeKeyword<SearchCommand>(searches(), web, QStringLiteral("ws"));
        } else if (change == "save") {
            editWeb.commandName = QStringLiteral("Web Search");
            editWeb.save();
        } else if (change == "import") {
            const QString file = QStringLiteral(
                "{\"name\":\"Imported\",\"icon\":\"globe\",\"template\":\"https://i/\"}");
            QVERIFY(searches().importItem(file));
        } else if (change == "delete") {
            searches().removeItem(web.identifier);
        } else if (change == "new") {
            clearEditingSlots<SearchCommand>(searches());
            SearchCommandFormModel add(searches(), [] {});
            add.commandName = QStringLiteral("Maps");
            add.templateText = QStringLiteral("https://maps/?q={input}");
            add.save();
        }
        // The change was made on the list this copy knew; the store finds the
        // newer one on disk and merges the change into it.
        fixture_->settle();
        QCOMPARE(namesOf(searches().items()), names);

        fixture_->restart();
        const QList<SearchCommand> stored = searches().items();
        QCOMPARE(namesOf(stored), names);
        if (change == "keystroke")
            QCOMPARE(named(stored, "Web")->keyword, QStringLiteral("WS"));
        if (change != "delete")
            QCOMPARE(named(stored, "Docs (laptop)")->identifier, docs.identifier);
    }

    // Two stored commands with one identifier (another device, a sync tool,
    // hand editing): the later one gets a fresh identity, the list is written
    // back once and edits then reach only the command they were made on.
    void aTakenIdentifierIsReplacedOnRead() {
        const SearchCommand alpha = searchCommand("Alpha", "A");
        SearchCommand beta = searchCommand("Beta", "B");
        beta.identifier = alpha.identifier;
        const SearchCommand gamma = searchCommand("Gamma", "G");
        QVERIFY(fixture_->fileStore->setString(
            SearchCommandStore::storeKey(),
            *syncstore::storedText(encodeItemList(QList<SearchCommand>{alpha, beta, gamma}))));
        const qsizetype linesBefore = fixture_->env.output->lines().size();

        const QList<SearchCommand> read = searches().items();
        QCOMPARE(namesOf(read), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(read.at(0).identifier, alpha.identifier);
        QCOMPARE(read.at(2).identifier, gamma.identifier);
        QVERIFY(read.at(1).identifier != alpha.identifier);
        QCOMPARE(read.at(1).id.toString(QUuid::WithoutBraces).toUpper(), read.at(1).identifier);
        QCOMPARE(read.at(1).keyword, QStringLiteral("B"));
        const QStringList printed = fixture_->env.output->lines().mid(linesBefore);
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.at(0).contains(QStringLiteral("fresh")), qPrintable(printed.at(0)));

        fixture_->settle();
        writeKeyword<SearchCommand>(searches(), read.at(1), QStringLiteral("bb"));
        QCOMPARE(searches().item(read.at(1).id)->name, QStringLiteral("Beta"));

        fixture_->restart(); // the fresh identity was written back: a new read keeps it
        const QList<SearchCommand> again = searches().items();
        QCOMPARE(again.at(1).identifier, read.at(1).identifier);
        QCOMPARE(again.at(0).keyword, QStringLiteral("A"));
        QCOMPARE(again.at(1).keyword, QStringLiteral("BB"));
        QCOMPARE(fixture_->env.output->lines().size(), linesBefore + 1);
    }

private:
    SearchCommandStore& searches() { return fixture_->searches(); }

    std::optional<EditorFixture> fixture_;
};

QTEST_MAIN(CommandSyncTest)
#include "tst_command_sync.moc"

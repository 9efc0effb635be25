// The bound on a command list, on the real file-backed synced store: an
// import that would make a list longer than the bound is refused whole before
// anything is stored, a stored list over the bound is set aside while the
// rest loads, and no change writes a list that the reader would refuse.

#include "fixtures/EditorFixture.h"
#include "model/CommandFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWidget>

using namespace corvane;
using corvane::testing::EditorFixture;
using corvane::testing::scriptCommand;
using corvane::testing::searchCommand;

namespace {

constexpr int kBound = int(syncstore::kLargestList);

/// A JSON array of `count` empty objects, each of which reads as a command.
QByteArray emptyObjects(qsizetype count) {
    // Reserves three bytes per element plus two for the brackets, one more than needed, since the
    // first element has no comma: for 2 objects, "[{},{}]" is 7 bytes and 8 are reserved.
    QByteArray text;
    text.reserve(count * 3 + 2);
    text += '[';
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? "{}" : ",{}";
    text += ']';
    return text;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so comparing the store file before and
    // after still works when it does not exist.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed QVERIFY or QCOMPARE here marks the test failed but returns only from this helper,
    // so the calling test keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Names run S0, S1, … so every command in the list is distinct.
QList<SearchCommand> numberedSearches(int count) {
    QList<SearchCommand> commands;
    commands.reserve(count);
    for (int i = 0; i < count; ++i)
        commands.append(searchCommand(QStringLiteral("S%1").arg(i)));
    return commands;
}

} // namespace

// Each test function gets a new EditorFixture from init() and loses it in cleanup(), so no store
// or file state carries from one data row to the next.
class CommandListBoundsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture_.emplace(); }
    void cleanup() { fixture_.reset(); }

    void importsAreBounded_data() {
        QTest::addColumn<int>("held");        // commands the list holds before
        QTest::addColumn<QByteArray>("file"); // what is imported
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("detail"); // part of the refusal's text

        // The bound is assumed to be 10,000: rows expect this text, and "9,999" below for kBound -
        // 1.
        const QString bound = QStringLiteral("at most 10,000 commands");
        QTest::newRow("one over the bound") << 0 << emptyObjects(kBound + 1) << false << bound;
        // n objects take 3n + 1 bytes, so n = (limit - 2) / 3 gives at most the limit minus one.
        // The file fits the file-size limit, yet the row expects the command-count refusal.
        QByteArray largest = emptyObjects((CommandFile::kLargestListFile - 2) / 3);
        QVERIFY(largest.size() <= CommandFile::kLargestListFile);
        QTest::newRow("the largest list file of empty objects") << 2 << largest << false << bound;
        QTest::newRow("exactly the bound") << 0 << emptyObjects(kBound) << true << QString();
        // 2 held plus 9,999 imported is 10,001, one past the bound, so the whole file is refused.
        QTest::newRow("together with the list, one over")
            << 2 << emptyObjects(kBound - 1) << false
            << QStringLiteral("The file holds 9,999 command(s) and the list already holds 2.");
        // 2 held plus 9,998 imported is exactly 10,000, which is accepted.
        QTest::newRow("together with the list, the bound")
            << 2 << emptyObjects(kBound - 2) << true << QString();
    }
    void importsAreBounded() {
        QFETCH(int, held);
        QFETCH(QByteArray, file);
        QFETCH(bool, accepted);
        QFETCH(QString, detail);
        searches().setItems(numberedSearches(held));
        // The held list is saved and settled before the store file is read, so storedBefore is
        // what is on disk and can prove that a refusal wrote nothing.
        QVERIFY(searches().saveItems());
        fixture_->settle();
        const QByteArray storedBefore = fileBytes(fixture_->storeFile());
        const QString path = QDir(fixture_->env.home()).filePath(QStringLiteral("import.json"));
        writeFile(path, file);

        // The import starts with no parent window; the fixture's file panel then answers the open
        // request with the file just written.
        searches().importItems(nullptr);
        QVERIFY(fixture_->env.filePanels->answerOpen(path));

        if (!accepted) {
            // Polls until the alert appears, rather than expecting it at once after answerOpen.
            QTRY_COMPARE(fixture_->env.alerts->shown.size(), 1);
            const platform::WarningAlert& alert = fixture_->env.alerts->shown.first().alert;
            QCOMPARE(alert.title, QStringLiteral("Failed to Decode"));
            QVERIFY2(alert.detail.contains(detail), qPrintable(alert.detail));
            QVERIFY2(alert.detail.contains(QStringLiteral("Nothing was imported.")),
                     qPrintable(alert.detail));
            // A refused import leaves the list, the file bytes and the save state as they were.
            // The refusal is of the import, not a failed save.
            QCOMPARE(searches().items().size(), held);
            QCOMPARE(fileBytes(fixture_->storeFile()), storedBefore);
            QVERIFY(!searches().saveFailure());
            return;
        }
        // Both accepted rows end at exactly kBound: 0 + 10,000 and 2 + 9,998.
        QTRY_COMPARE(searches().items().size(), kBound);
        fixture_->settle();
        QVERIFY(!searches().saveFailure());
        // After the restart, the list is read back from the file. This shows it was written and
        // that the reader accepts a list of exactly kBound.
        fixture_->restart();
        QCOMPARE(searches().items().size(), kBound);
        // Lets any queued alert be shown before checking that none was.
        QCoreApplication::processEvents();
        QVERIFY(fixture_->env.alerts->shown.isEmpty());
    }

    // A backup made by Export All of a list as long as a list may be, and
    // nearly as large as its stored text may be, imports back whole into the
    // emptied list (with fresh identities), and is on disk after a restart.
    void theExportOfAFullListImportsBack_data() {
        QTest::addColumn<bool>("scripts");
        QTest::newRow("search commands") << false;
        QTest::newRow("script commands") << true;
    }
    void theExportOfAFullListImportsBack() {
        QFETCH(bool, scripts);
        // The local bool named scripts hides the member function, so the store is reached through
        // this->scripts().
        if (scripts)
            exportAndImportBack(this->scripts(), longScripts());
        else
            exportAndImportBack(searches(), longSearches());
    }

    // Written by another device: a list over the bound is kept aside with its
    // copy and starts empty; the other list loads. An edit then writes a list
    // the reader accepts, and the copy stays.
    void storedListsAreBounded_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("the bound") << kBound;
        QTest::newRow("one over the bound") << kBound + 1;
        QTest::newRow("a million empty objects") << 1000000;
    }
    void storedListsAreBounded() {
        QFETCH(int, count);
        // The list is stored as a JSON string value under the store's key, not as a nested array.
        // Empty objects are ASCII, so Latin-1 converts it byte for byte.
        const QString list = QString::fromLatin1(emptyObjects(count));
        fixture_->restart();
        writeFile(fixture_->storeFile(),
                  QJsonDocument(QJsonObject{{SearchCommandStore::storeKey(), list},
                                            {ScriptCommandStore::storeKey(),
                                             R"([{"name":"Mine","script":"return 1"}])"}})
                      .toJson());
        // This start reads the hand-written file; the script list is the control that must load
        // whatever happens to the search list.
        fixture_->restart();
        // Calling the accessors makes both stores load their lists from the file.
        searches(); // the next start: both lists load
        scripts();

        QCOMPARE(scripts().items().size(), 1);
        QCOMPARE(scripts().items().first().name, QStringLiteral("Mine"));
        const QDir data(fixture_->env.paths->appDataDirectory());
        // A refused list is kept aside in a file named after the search store's key with an
        // ".unreadable-" suffix; the glob finds it.
        const QStringList copies =
            data.entryList({SearchCommandStore::storeKey() + QStringLiteral(".unreadable-*")});
        // The kBound row loads whole and leaves no copy; the other two rows take the refusal path.
        if (count <= kBound) {
            QCOMPARE(searches().items().size(), count);
            QVERIFY(copies.isEmpty());
            return;
        }
        QVERIFY(searches().items().isEmpty());
        QCOMPARE(copies.size(), 1);
        // The copy holds exactly the refused text, so nothing from the other device is lost.
        QCOMPARE(fileBytes(data.filePath(copies.first())), list.toLatin1());
        const QStringList lines = fixture_->env.output->lines();
        QVERIFY2(lines.size() == 1 && lines.first().contains(QStringLiteral("10,000")),
                 qPrintable(lines.join(u'\n')));

        // The emptied list accepts an edit, and the written one-command list loads after a
        // restart, while the copy is left untouched.
        QVERIFY(searches().appendItem(searchCommand(QStringLiteral("New"))));
        fixture_->restart();
        QCOMPARE(searches().items().size(), 1);
        QCOMPARE(scripts().items().size(), 1);
        QCOMPARE(fileBytes(data.filePath(copies.first())), list.toLatin1());
    }

    // No change leaves a list that the next start would refuse: it is not
    // made, the file keeps the list as it was, and the store says why.
    void aChangeTheReaderWouldRefuseIsNotMade_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<qsizetype>("scriptLength");
        QTest::addColumn<QString>("reason");
        // With kBound already held, adding one more would make kBound + 1.
        QTest::newRow("one command past the bound")
            << kBound << qsizetype(10) << QStringLiteral("at most 10,000 commands");
        // A single command whose script alone is as long as the stored-text limit pushes the
        // list's text past that limit; the reason mentions the size in MB.
        QTest::newRow("a stored text past its length")
            << 1 << qsizetype(syncstore::kLargestListText) << QStringLiteral("MB");
    }
    void aChangeTheReaderWouldRefuseIsNotMade() {
        QFETCH(int, held);
        QFETCH(qsizetype, scriptLength);
        QFETCH(QString, reason);
        QList<AppleScriptCommand> commands;
        for (int i = 0; i < held; ++i)
            commands.append(scriptCommand(QStringLiteral("S%1").arg(i)));
        scripts().setItems(commands);
        QVERIFY(scripts().saveItems());
        fixture_->settle();
        const QByteArray storedBefore = fileBytes(fixture_->storeFile());
        AppleScriptCommand added = scriptCommand(QStringLiteral("Added"));
        added.script = QString(scriptLength, u'x');

        // appendItem returns false for a refused change. The list, the file bytes and a Refused
        // save failure are then checked, along with a single error line in the output.
        QVERIFY(!scripts().appendItem(added));

        QCOMPARE(scripts().items().size(), held);
        QCOMPARE(fileBytes(fixture_->storeFile()), storedBefore);
        const std::optional<SyncStoreBase::SaveFailure> failure = scripts().saveFailure();
        QVERIFY(failure);
        QCOMPARE(failure->kind, SyncStoreBase::SaveFailure::Kind::Refused);
        QVERIFY2(failure->reason.contains(reason), qPrintable(failure->reason));
        QCOMPARE(fixture_->env.output->errorLines().size(), 1);

        // Removing one command shrinks the list, so this change passes both limits, clears the
        // failure and is written: 9,999 or 0 commands after the restart.
        QVERIFY(scripts().removeItem(commands.first().identifier)); // a change that fits
        fixture_->settle();
        QVERIFY(!scripts().saveFailure());
        fixture_->restart();
        QCOMPARE(scripts().items().size(), held - 1);
    }

    // A list over the length bound, stored by another device, loads; a
    // change that makes it smaller is made and written, one that makes it
    // longer is refused.
    void aListOverTheBoundCanStillBeMadeSmaller() {
        QList<AppleScriptCommand> commands;
        for (int i = 0; i < 3; ++i) {
            AppleScriptCommand command = scriptCommand(QStringLiteral("S%1").arg(i));
            // Each script is a third of the limit plus 1024 characters, so the three together are
            // over the limit by about 3 × 1024 plus the JSON around them.
            command.script = QString(syncstore::kLargestListText / 3 + 1024, u'x');
            commands.append(command);
        }
        // storedText returns an optional, dereferenced here on the expectation that encoding
        // succeeds; the next check confirms the text is over the limit.
        const QString list = *syncstore::storedText(encodeItemList(commands));
        QVERIFY(list.size() > syncstore::kLargestListText);
        fixture_->quit();
        writeFile(fixture_->storeFile(),
                  QJsonDocument(QJsonObject{{ScriptCommandStore::storeKey(), list}}).toJson());
        fixture_->restart();
        QCOMPARE(scripts().items().size(), 3);

        // The stored list already exceeds the limit, so any growth is refused and the three
        // commands stay.
        QVERIFY(!scripts().appendItem(scriptCommand(QStringLiteral("More"))));
        QCOMPARE(scripts().saveFailure()->kind, SyncStoreBase::SaveFailure::Kind::Refused);
        QCOMPARE(scripts().items().size(), 3);

        // Shortening S1 and removing S0 both make the text smaller and are accepted. After the
        // restart, the list is S1 (now "return 1") then S2.
        AppleScriptCommand shorter = commands.at(1);
        shorter.script = QStringLiteral("return 1");
        scripts().replaceItem(shorter.identifier, shorter);
        QVERIFY(scripts().removeItem(commands.first().identifier));
        fixture_->settle();
        QVERIFY(!scripts().saveFailure());
        fixture_->restart();
        QCOMPARE(scripts().items().size(), 2);
        QCOMPARE(scripts().items().first().script, QStringLiteral("return 1"));
    }

private:
    /// Realistic commands with long fields: names and keywords in several
    /// scripts, templates with many slashes (escaped in the stored text), so
    /// that ten thousand of them take most of a stored list's length.
    static QList<SearchCommand> longSearches() {
        QList<SearchCommand> commands;
        commands.reserve(kBound);
        for (int i = 0; i < kBound; ++i) {
            SearchCommand command =
                searchCommand(QStringLiteral("Recherche %1 — 検索 “docs/api” site search").arg(i),
                              QStringLiteral("KW%1").arg(i));
            QString path;
            // The loop tests the length before adding each piece, so every path ends at 420
            // characters or more, but less than one piece past 420.
            for (int part = 0; path.size() < 420; ++part)
                path += QStringLiteral("/section-%1/page").arg(part + i);
            command.templateText = QStringLiteral("https://www.example.com") + path +
                                   QStringLiteral("?q={input}&site={url_host}&lang=fr-FR");
            commands.append(command);
        }
        return commands;
    }
    static QList<AppleScriptCommand> longScripts() {
        QList<AppleScriptCommand> commands;
        commands.reserve(kBound);
        for (int i = 0; i < kBound; ++i) {
            AppleScriptCommand command =
                scriptCommand(QStringLiteral("Script %1 — “Ärger” 検索").arg(i));
            command.script = QStringLiteral("on CorvaneScript(input, link, title)\n");
            // Adds lines of a fixed script until the body reaches at least 380 characters. The
            // escaped quotes and slashes lengthen the stored text further.
            while (command.script.size() < 380)
                command.script += QStringLiteral(
                    "\tdo shell script \"echo \\\"\" & input & \"\\\" >> /tmp/log\"\n");
            command.script += QStringLiteral("end CorvaneScript");
            command.description = QStringLiteral("Logs the input of command %1.").arg(i);
            commands.append(command);
        }
        return commands;
    }

    template <typename Store, typename Item>
    void exportAndImportBack(Store& store, const QList<Item>& commands) {
        // Measures the stored text in UTF-8 bytes and requires it to be above 80% of the limit and
        // within it, so the round trip runs near the limit.
        const qsizetype storedBytes =
            syncstore::storedText(encodeItemList(commands))->toUtf8().size();
        QVERIFY2(storedBytes > syncstore::kLargestListText * 8 / 10 &&
                     storedBytes <= syncstore::kLargestListText,
                 qPrintable(QString::number(storedBytes)));
        store.setItems(commands);
        QVERIFY(store.saveItems());
        fixture_->settle();
        QVERIFY(!store.saveFailure());

        QWidget settingsWindow;
        const QString path = QDir(fixture_->env.home()).filePath(QStringLiteral("backup.json"));
        store.exportItems(QStringLiteral("backup.json"), &settingsWindow);
        QVERIFY(fixture_->env.filePanels->answerSave(path));
        const qint64 fileBytes = QFileInfo(path).size();
        // The exported file must exceed 4 MiB yet stay within the import file limit, so Export
        // All's output can always be imported back.
        QVERIFY2(fileBytes > 4 * 1024 * 1024 && fileBytes <= CommandFile::kLargestListFile,
                 qPrintable(QString::number(fileBytes)));

        // The list is emptied and saved first; importing 10,000 onto a full list would be refused
        // as over the bound.
        store.setItems({});
        QVERIFY(store.saveItems());
        fixture_->settle();
        store.importItems(&settingsWindow);
        QVERIFY(fixture_->env.filePanels->answerOpen(path));
        // Decoding and storing 10,000 long commands can be slow, so the wait is extended to 30
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), commands.size(), 30000);

        QSet<QString> identifiers;
        // Imported commands keep their order but get new identifiers. Copying id and identifier
        // back from the originals lets == compare every other field.
        for (qsizetype i = 0; i < commands.size(); ++i) {
            Item back = store.items().at(i);
            QVERIFY(back.identifier != commands.at(i).identifier);
            identifiers.insert(back.identifier);
            back.id = commands.at(i).id;
            back.identifier = commands.at(i).identifier;
            if (!(back == commands.at(i)))
                QFAIL(qPrintable(QStringLiteral("command %1 changed on its way back").arg(i)));
        }
        // Every fresh identifier is distinct: 10,000 inserts give a set of 10,000.
        QCOMPARE(identifiers.size(), commands.size());
        fixture_->settle();
        QVERIFY(!store.saveFailure());
        QCoreApplication::processEvents();
        QVERIFY(fixture_->env.alerts->shown.isEmpty());
        fixture_->restart();
        // if constexpr picks the accessor that matches Item. Store may refer to the store from
        // before restart(), so the count is read through an accessor after it.
        if constexpr (std::is_same_v<Item, SearchCommand>)
            QCOMPARE(searches().items().size(), commands.size());
        else
            QCOMPARE(this->scripts().items().size(), commands.size());
    }

    // Each call asks the fixture again, so no store reference is held across restart().
    SearchCommandStore& searches() { return fixture_->searches(); }
    ScriptCommandStore& scripts() { return fixture_->scripts(); }

    // Held in an optional so that init() can build a fresh fixture and cleanup() can destroy it
    // around every test run.
    std::optional<EditorFixture> fixture_;
};

// QTEST_MAIN creates the application object and runs each private slot, with its data rows, in
// order.
QTEST_MAIN(CommandListBoundsTest)
#include "tst_command_list_bounds.moc"

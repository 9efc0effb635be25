// The bound on a command list, on the real file-backed synced store: an
// import that would make a list longer than the bound is refused whole before
// anything is stored, a stored list over the bound is set aside while the
// rest loads, and no change writes a list that the reader would refuse.

#include "fixtures/EditorFixture.h"
#include "model/CommandFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace corvane;
using corvane::testing::EditorFixture;
using corvane::testing::scriptCommand;
using corvane::testing::searchCommand;

namespace {

constexpr int kBound = int(syncstore::kLargestList);

/// A JSON array of `count` empty objects, each of which reads as a command.
QByteArray emptyObjects(qsizetype count) {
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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QList<SearchCommand> numberedSearches(int count) {
    QList<SearchCommand> commands;
    commands.reserve(count);
    for (int i = 0; i < count; ++i)
        commands.append(searchCommand(QStringLiteral("S%1").arg(i)));
    return commands;
}

} // namespace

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

        const QString bound = QStringLiteral("at most 10,000 commands");
        QTest::newRow("one over the bound") << 0 << emptyObjects(kBound + 1) << false << bound;
        QByteArray megabyte = emptyObjects((CommandFile::kLargestImportFile - 2) / 3);
        QVERIFY(megabyte.size() <= CommandFile::kLargestImportFile);
        QTest::newRow("1 MiB of empty objects") << 2 << megabyte << false << bound;
        QTest::newRow("exactly the bound") << 0 << emptyObjects(kBound) << true << QString();
        QTest::newRow("together with the list, one over")
            << 2 << emptyObjects(kBound - 1) << false
            << QStringLiteral("The file holds 9,999 command(s) and the list already holds 2.");
        QTest::newRow("together with the list, the bound")
            << 2 << emptyObjects(kBound - 2) << true << QString();
    }
    void importsAreBounded() {
        QFETCH(int, held);
        QFETCH(QByteArray, file);
        QFETCH(bool, accepted);
        QFETCH(QString, detail);
        searches().setItems(numberedSearches(held));
        QVERIFY(searches().saveItems());
        fixture_->settle();
        const QByteArray storedBefore = fileBytes(fixture_->storeFile());
        const QString path = QDir(fixture_->env.home()).filePath(QStringLiteral("import.json"));
        writeFile(path, file);

        searches().importItems(nullptr);
        QVERIFY(fixture_->env.filePanels->answerOpen(path));

        if (!accepted) {
            QTRY_COMPARE(fixture_->env.alerts->shown.size(), 1);
            const platform::WarningAlert& alert = fixture_->env.alerts->shown.first().alert;
            QCOMPARE(alert.title, QStringLiteral("Failed to Decode"));
            QVERIFY2(alert.detail.contains(detail), qPrintable(alert.detail));
            QVERIFY2(alert.detail.contains(QStringLiteral("Nothing was imported.")),
                     qPrintable(alert.detail));
            QCOMPARE(searches().items().size(), held);
            QCOMPARE(fileBytes(fixture_->storeFile()), storedBefore);
            QVERIFY(!searches().saveFailure());
            return;
        }
        QCOMPARE(searches().items().size(), kBound);
        fixture_->settle();
        QVERIFY(!searches().saveFailure());
        fixture_->restart();
        QCOMPARE(searches().items().size(), kBound);
        QCoreApplication::processEvents();
        QVERIFY(fixture_->env.alerts->shown.isEmpty());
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
        const QString list = QString::fromLatin1(emptyObjects(count));
        fixture_->restart();
        writeFile(fixture_->storeFile(),
                  QJsonDocument(QJsonObject{{SearchCommandStore::storeKey(), list},
                                            {ScriptCommandStore::storeKey(),
                                             R"([{"name":"Mine","script":"return 1"}])"}})
                      .toJson());
        fixture_->restart();
        searches(); // the next start: both lists load
        scripts();

        QCOMPARE(scripts().items().size(), 1);
        QCOMPARE(scripts().items().first().name, QStringLiteral("Mine"));
        const QDir data(fixture_->env.paths->appDataDirectory());
        const QStringList copies =
            data.entryList({SearchCommandStore::storeKey() + QStringLiteral(".unreadable-*")});
        if (count <= kBound) {
            QCOMPARE(searches().items().size(), count);
            QVERIFY(copies.isEmpty());
            return;
        }
        QVERIFY(searches().items().isEmpty());
        QCOMPARE(copies.size(), 1);
        QCOMPARE(fileBytes(data.filePath(copies.first())), list.toLatin1());
        const QStringList lines = fixture_->env.output->lines();
        QVERIFY2(lines.size() == 1 && lines.first().contains(QStringLiteral("10,000")),
                 qPrintable(lines.join(u'\n')));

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
        QTest::newRow("one command past the bound")
            << kBound << qsizetype(10) << QStringLiteral("at most 10,000 commands");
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

        QVERIFY(!scripts().appendItem(added));

        QCOMPARE(scripts().items().size(), held);
        QCOMPARE(fileBytes(fixture_->storeFile()), storedBefore);
        const std::optional<SyncStoreBase::SaveFailure> failure = scripts().saveFailure();
        QVERIFY(failure);
        QCOMPARE(failure->kind, SyncStoreBase::SaveFailure::Kind::Refused);
        QVERIFY2(failure->reason.contains(reason), qPrintable(failure->reason));
        QCOMPARE(fixture_->env.output->errorLines().size(), 1);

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
            command.script = QString(syncstore::kLargestListText / 3 + 1024, u'x');
            commands.append(command);
        }
        const QString list = *syncstore::storedText(encodeItemList(commands));
        QVERIFY(list.size() > syncstore::kLargestListText);
        fixture_->quit();
        writeFile(fixture_->storeFile(),
                  QJsonDocument(QJsonObject{{ScriptCommandStore::storeKey(), list}}).toJson());
        fixture_->restart();
        QCOMPARE(scripts().items().size(), 3);

        QVERIFY(!scripts().appendItem(scriptCommand(QStringLiteral("More"))));
        QCOMPARE(scripts().saveFailure()->kind, SyncStoreBase::SaveFailure::Kind::Refused);
        QCOMPARE(scripts().items().size(), 3);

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
    SearchCommandStore& searches() { return fixture_->searches(); }
    ScriptCommandStore& scripts() { return fixture_->scripts(); }

    std::optional<EditorFixture> fixture_;
};

QTEST_GUILESS_MAIN(CommandListBoundsTest)
#include "tst_command_list_bounds.moc"

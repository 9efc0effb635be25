// The search-command list while another writer shares its file: a second
// process (this test program started again in a child mode), standing in for
// a sync tool or the other device, adds keys of its own to the synced-values
// file every few milliseconds while the user adds commands one by one. Once
// both have stopped and everything is written, every command added here is in
// the list and in the file's stored list, and every key the other side added
// is in the file.

#include "fixtures/EditorFixture.h"
#include "fixtures/OutsideWriter.h"
#include "fixtures/TestHelpers.h"
#include "model/SearchCommandStore.h"
#include "platform/linux/JsonFileKeyValueStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace corvane;
using corvane::fixtures::bytesAt;
using corvane::fixtures::objectOf;
using corvane::fixtures::readLineFrom;
using corvane::fixtures::runOutsideWriter;
using corvane::fixtures::stopOutsideWriter;
using corvane::testing::EditorFixture;
using corvane::testing::namesOf;
using corvane::testing::searchCommand;

namespace {

/// How many commands the user adds while the other side writes.
constexpr int kCommands = 1000;
/// How many commands at most it adds between two keys of the other side.
constexpr int kCommandsPerOutsideWrite = 8;

/// The names in the command list a stored value holds (a JSON array of
/// commands, kept as one text).
QStringList storedNames(const QJsonValue& value) {
    QStringList names;
    const QJsonArray list = QJsonDocument::fromJson(value.toString().toUtf8()).array();
    for (const QJsonValue& command : list)
        names.append(command.toObject().value(QStringLiteral("name")).toString());
    return names;
}

/// The names of `ours` that `names` lacks.
QStringList missing(const QStringList& ours, const QStringList& names) {
    const QSet<QString> have(names.begin(), names.end());
    QStringList lost;
    for (const QString& name : ours)
        if (!have.contains(name))
            lost.append(name);
    return lost;
}

} // namespace

class CommandListTwoWritersTest : public QObject {
    Q_OBJECT
private slots:
    void noCommandAndNoOutsideKeyIsLost_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("the other side replaces the file") << "replace";
        QTest::newRow("the other side rewrites it in place") << "in-place";
    }
    void noCommandAndNoOutsideKeyIsLost() {
        QFETCH(QString, mode);
        EditorFixture fixture;
        SearchCommandStore& searches = fixture.searches();
        searches.setItems({});
        searches.saveItems();
        fixture.settle();
        const QString key = SearchCommandStore::storeKey();
        const QString path = fixture.storeFile();

        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--outside-writer"), mode, path});
        QVERIFY(writer.waitForStarted());
        QCOMPARE(readLineFrom(writer), QByteArray("started"));
        // The event loop runs between two commands, and after every few of
        // them until the store has taken in a key the other side added since
        // (or a second has passed): the other side keeps writing all along,
        // however fast this machine adds commands.
        QStringList ours;
        int theirsSeen = 0;
        const auto seeTheirs = [&] {
            const int before = theirsSeen;
            for (int ahead = 1; ahead <= 64; ++ahead)
                if (fixture.fileStore->string(
                        QStringLiteral("theirs.%1").arg(theirsSeen + ahead))) {
                    theirsSeen += ahead;
                    ahead = 0;
                }
            return theirsSeen > before;
        };
        for (int n = 1; n <= kCommands; ++n) {
            ours.append(QStringLiteral("Mine %1").arg(n));
            searches.appendItem(searchCommand(ours.last()));
            QCoreApplication::processEvents();
            if (n % kCommandsPerOutsideWrite != 0)
                continue;
            QElapsedTimer turn;
            turn.start();
            while (!seeTheirs() && turn.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const int theirs = stopOutsideWriter(writer);
        QVERIFY(theirs > 0);

        // Everything either side changed is on disk and taken in.
        fixture.fileStore->refresh();
        const auto allWritten = [&] {
            return !searches.isWritingList() && !fixture.fileStore->hasUnwrittenChange(key);
        };
        QElapsedTimer waited;
        waited.start();
        while (!allWritten() && waited.elapsed() < 30000) {
            fixture.fileStore->waitForWorker();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        const bool written = allWritten();
        if (written)
            fixture.settle();

        const QJsonObject file = objectOf(bytesAt(path));
        const QStringList lostFromList = missing(ours, namesOf(searches.items()));
        const QStringList lostFromFile = missing(ours, storedNames(file.value(key)));
        int theirsLost = 0;
        for (int n = 1; n <= theirs; ++n)
            theirsLost += !file.contains(QStringLiteral("theirs.%1").arg(n));
        const QString counts =
            QStringLiteral("%1: %2 of %3 commands missing from the list, %4 from the file; %5 of "
                           "%6 outside keys missing from the file; first missing: %7; %8")
                .arg(mode)
                .arg(lostFromList.size())
                .arg(kCommands)
                .arg(lostFromFile.size())
                .arg(theirsLost)
                .arg(theirs)
                .arg(QStringList(lostFromFile.mid(0, 5)).join(QStringLiteral(", ")),
                     written ? QStringLiteral("all written %1 ms after the other side stopped")
                                   .arg(waited.elapsed())
                             : QStringLiteral("the list still not written %1 ms after the other "
                                              "side stopped")
                                   .arg(waited.elapsed()));
        qInfo("%s", qPrintable(counts));
        QVERIFY2(written, qPrintable(counts));
        QVERIFY2(lostFromList.isEmpty() && lostFromFile.isEmpty(), qPrintable(counts));
        QVERIFY2(theirsLost == 0, qPrintable(counts));
        QCOMPARE(storedNames(file.value(key)), namesOf(searches.items()));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--outside-writer") == 0)
        return runOutsideWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    CommandListTwoWritersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_command_list_two_writers.moc"

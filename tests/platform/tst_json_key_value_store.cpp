#include "fixtures/TestHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/testing/CapturedOutput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/inotify.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using corvane::platform::AtomicFile;
using corvane::platform::SyncedKeyValueStore;
using corvane::platform::linux_impl::JsonFileKeyValueStore;
using corvane::platform::linux_impl::ValueStamp;
using corvane::platform::testing::CapturedOutput;

namespace {

// How another process writes the file.
enum class Writer { AtomicReplace, InPlace };

/// Dates the file's last change two minutes back: a file broken long ago,
/// which no writer is still at.
bool lastChangedLongAgo(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                            QFileDevice::FileModificationTime);
}

QStringList brokenCopies(const QString& path) {
    return QDir(QFileInfo(path).absolutePath())
        .entryList({QStringLiteral("synced-values.broken-*.json")}, QDir::Files);
}

void writeFromOutside(const QString& path, const QJsonObject& values, Writer writer) {
    const QByteArray bytes = QJsonDocument(values).toJson();
    if (writer == Writer::AtomicReplace) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qFatal("cannot replace %s", qPrintable(path));
    } else {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot rewrite %s", qPrintable(path));
    }
}

/// The values the file holds (without the stamps beside them).
QJsonObject readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject values = QJsonDocument::fromJson(file.readAll()).object();
    values.remove(QString(ValueStamp::kMember));
    return values;
}

std::optional<QString> textOf(const QJsonObject& values, const QString& key) {
    if (!values.contains(key))
        return std::nullopt;
    return values.value(key).toString();
}

QStringList keysOf(const QSignalSpy& spy, int index) {
    return spy.at(index).at(0).toStringList();
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class JsonKeyValueStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_.emplace();
        path_ = dir_->filePath(QStringLiteral("data/synced-values.json"));
        output_ = std::make_shared<CapturedOutput>();
    }
    void cleanup() { dir_.reset(); }

    void valuesAreWrittenPrivatelyAndReadBack() {
        {
            JsonFileKeyValueStore store(path_, output_);
            QVERIFY(!store.string(QStringLiteral("searchCommands")));
            QVERIFY(store.setString(QStringLiteral("searchCommands"), QStringLiteral("[]")));
            QVERIFY(store.setString(QStringLiteral("AppleScriptCommands"), QStringLiteral("[{}]")));
            QCOMPARE(store.string(QStringLiteral("searchCommands")), QStringLiteral("[]"));
        }
        // Readable and writable by the owner only.
        QCOMPARE(QFile::permissions(path_) & 0x7077, 0x6000);
        QCOMPARE(QFile::permissions(QFileInfo(path_).absolutePath()) & 0x0077, 0);
        JsonFileKeyValueStore again(path_, output_);
        QCOMPARE(again.string(QStringLiteral("AppleScriptCommands")), QStringLiteral("[{}]"));
        QVERIFY(output_->lines().isEmpty());
        // Only the data file itself is left in the folder.
        QCOMPARE(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files),
                 QStringList{"synced-values.json"});
    }

    void aWriteReplacesTheFileWhole() {
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("first")));
        // A reader that opened the file before the next write keeps reading the
        // complete old file: the write replaced it instead of rewriting it.
        QFile reader(path_);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(store.setString(QStringLiteral("k"), QString(10000, u'x')));
        const QJsonObject seen = QJsonDocument::fromJson(reader.readAll()).object();
        QCOMPARE(seen.value(QStringLiteral("k")).toString(), QStringLiteral("first"));
        QCOMPARE(readFile(path_).value(QStringLiteral("k")).toString().size(), 10000);
    }

    void anOutsideChangePostsTheChangedKeysOnly_data() {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("atomic replace") << Writer::AtomicReplace;
        QTest::newRow("in-place rewrite") << Writer::InPlace;
    }
    void anOutsideChangePostsTheChangedKeysOnly() {
        QFETCH(Writer, writer);
        // Written by another device: a value this store has just written and
        // sees undone at once is taken for a rewrite from an older read and
        // written again, so these are not this store's own writes.
        QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
        writeFromOutside(path_, {{"kept", "1"}, {"changed", "1"}, {"removed", "1"}},
                         Writer::AtomicReplace);
        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker();
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);

        writeFromOutside(path_, {{"kept", "1"}, {"changed", "2"}, {"added", "1"}}, writer);
        QVERIFY(spy.wait(5000));
        QCOMPARE(keysOf(spy, 0), (QStringList{"added", "changed", "removed"}));
        QCOMPARE(store.string(QStringLiteral("changed")), QStringLiteral("2"));
        QVERIFY(!store.string(QStringLiteral("removed")));

        // The file is still watched after it was replaced.
        spy.clear();
        writeFromOutside(path_, {{"kept", "3"}, {"changed", "2"}, {"added", "1"}}, writer);
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 5000);
        QCOMPARE(keysOf(spy, spy.size() - 1), QStringList{"kept"});
    }

    void ourOwnWritesPostNothing() {
        JsonFileKeyValueStore store(path_, output_);
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);
        QVERIFY(store.setString(QStringLiteral("mine"), QStringLiteral("1")));
        QVERIFY(store.setString(QStringLiteral("mine"), QStringLiteral("2")));
        // An outside change that follows is reported on its own.
        writeFromOutside(path_, {{"mine", "2"}, {"theirs", "1"}}, Writer::AtomicReplace);
        QVERIFY(spy.wait(5000));
        for (int i = 0; i < spy.size(); ++i)
            QCOMPARE(keysOf(spy, i), QStringList{"theirs"});
    }

    void aWriteKeepsAnOutsideChangeNotYetSeen() {
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("mine"), QStringLiteral("1")));
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);
        writeFromOutside(path_, {{"mine", "1"}, {"theirs", "1"}}, Writer::AtomicReplace);
        QVERIFY(store.setString(QStringLiteral("mine"),
                                QStringLiteral("2"))); // before the watcher fired
        QCOMPARE(readFile(path_), (QJsonObject{{"mine", "2"}, {"theirs", "1"}}));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(keysOf(spy, 0), QStringList{"theirs"});
    }

    void anUndoFromAnOlderReadIsWrittenAgainAndAChangeOnPurposeStands_data() {
        QTest::addColumn<QJsonObject>("outside");
        QTest::addColumn<QJsonObject>("kept");
        // The store wrote "a", then "b"; the outside writer carries no
        // stamps. A value of ours it changed, it changed on purpose.
        QTest::newRow("one of ours changed to another value")
            << QJsonObject{{"a", "2"}, {"b", "1"}} << QJsonObject{{"a", "2"}, {"b", "1"}};
        // A key of ours it lacks, stamp and all, tells no removal: it may
        // have been written from a read older than ours.
        QTest::newRow("the earlier one missing from a file that holds the later")
            << QJsonObject{{"b", "1"}, {"theirs", "1"}}
            << QJsonObject{{"a", "1"}, {"b", "1"}, {"theirs", "1"}};
        QTest::newRow("both undone from a read older than both")
            << QJsonObject{{"theirs", "1"}} << QJsonObject{{"a", "1"}, {"b", "1"}, {"theirs", "1"}};
        QTest::newRow("the later undone from a read between the two")
            << QJsonObject{{"a", "1"}, {"theirs", "1"}}
            << QJsonObject{{"a", "1"}, {"b", "1"}, {"theirs", "1"}};
    }
    void anUndoFromAnOlderReadIsWrittenAgainAndAChangeOnPurposeStands() {
        QFETCH(QJsonObject, outside);
        QFETCH(QJsonObject, kept);
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(store.setString(QStringLiteral("b"), QStringLiteral("1")));
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);
        writeFromOutside(path_, outside, Writer::InPlace);
        QVERIFY(spy.wait(5000));
        store.waitForWorker();
        QCOMPARE(readFile(path_), kept);
        // The next save neither brings back what was changed on purpose nor
        // drops what was written again.
        QVERIFY(store.setString(QStringLiteral("c"), QStringLiteral("1")));
        kept.insert(QStringLiteral("c"), QStringLiteral("1"));
        QCOMPARE(readFile(path_), kept);
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b")})
            QCOMPARE(store.string(key), textOf(kept, key));
    }

    // An owner that changes its list again before it hears that its last
    // change was written binds the new change to the value it bound that one
    // to. That is no conflict while the file holds what our write put there;
    // another writer's change since is one.
    void aChangeBoundToWhatOurLastWriteReplaced_data() {
        QTest::addColumn<bool>("changedBetween");
        QTest::newRow("our write is still there") << false;
        QTest::newRow("another writer changed it since") << true;
    }
    void aChangeBoundToWhatOurLastWriteReplaced() {
        QFETCH(bool, changedBetween);
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("v0")));
        const auto boundToV0 = SyncedKeyValueStore::Expected::stored(QStringLiteral("v0"));
        store.post(QStringLiteral("k"), QStringLiteral("v1"), boundToV0);
        store.waitForWorker();
        QCOMPARE(readFile(path_).value(QStringLiteral("k")), QStringLiteral("v1"));
        if (changedBetween) {
            writeFromOutside(path_, {{"k", "theirs"}}, Writer::AtomicReplace);
            store.refresh();
        }
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);
        store.post(QStringLiteral("k"), QStringLiteral("v2"), boundToV0);
        store.waitForWorker();
        const QString expected = changedBetween ? QStringLiteral("theirs") : QStringLiteral("v2");
        QCOMPARE(readFile(path_).value(QStringLiteral("k")).toString(), expected);
        QCOMPARE(spy.size(), changedBetween ? 1 : 0);
        QCOMPARE(store.hasUnwrittenChange(QStringLiteral("k")), changedBetween);
    }

    void aHalfWrittenFileIsIgnoredUntilItIsWhole() {
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("1")));
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);
        {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"k\": \"2");
        }
        QTest::qWait(200);
        QVERIFY(spy.isEmpty());
        QCOMPARE(store.string(QStringLiteral("k")), QStringLiteral("1"));
        writeFromOutside(path_, {{"k", "2"}}, Writer::InPlace);
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 5000);
        QCOMPARE(keysOf(spy, 0), QStringList{"k"});
    }

    void aFileThatAppearsLaterIsSeen() {
        QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
        JsonFileKeyValueStore store(path_, output_);
        QSignalSpy spy(&store, &SyncedKeyValueStore::didChangeExternally);
        writeFromOutside(path_, {{"k", "1"}}, Writer::AtomicReplace);
        QVERIFY(spy.wait(5000));
        QCOMPARE(keysOf(spy, 0), QStringList{"k"});
    }

    void aBrokenFileIsMovedAsideAtStart_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"k\": ");
        QTest::newRow("an array") << QByteArray("[1, 2]");
    }
    void aBrokenFileIsMovedAsideAtStart() {
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
        {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        QVERIFY(lastChangedLongAgo(path_));
        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker(); // the file is looked at off the main thread
        QVERIFY(!store.string(QStringLiteral("k")));
        QCOMPARE(output_->lines().size(), 1);

        const QDir folder(QFileInfo(path_).absolutePath());
        const QStringList copies =
            folder.entryList({QStringLiteral("synced-values.broken-*.json")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(folder.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QVERIFY(output_->lines().first().contains(copies.first()));

        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(readFile(path_), (QJsonObject{{"k", "v"}}));
    }

    // A FIFO would block the start, a device or a huge file would fill memory:
    // each counts as unreadable, is moved aside and printed once.
    void aFileThatIsNoValuesIsMovedAsideAtStart_data() {
        QTest::addColumn<corvane::testing::SpecialFile>("kind");
        corvane::testing::addSpecialFileRows();
    }
    void aFileThatIsNoValuesIsMovedAsideAtStart() {
        QFETCH(corvane::testing::SpecialFile, kind);
        QVERIFY(
            corvane::testing::placeSpecialFile(path_, kind, JsonFileKeyValueStore::kLargestFile));
        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker(); // the file is looked at off the main thread
        QVERIFY(!store.string(QStringLiteral("k")));
        QCOMPARE(output_->lines().size(), 1);
        QVERIFY2(output_->lines().first().contains(kind == corvane::testing::SpecialFile::Oversized
                                                       ? "is larger than"
                                                       : "is not a regular file"),
                 qPrintable(output_->lines().first()));
        const QDir folder(QFileInfo(path_).absolutePath());
        QCOMPARE(folder
                     .entryList({QStringLiteral("synced-values.broken-*.json")},
                                QDir::Files | QDir::System)
                     .size(),
                 1);
        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(readFile(path_), (QJsonObject{{"k", "v"}}));
    }

    void aFileBrokenWhileRunningIsKeptAsideBeforeTheNextWrite() {
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("1")));
        const QByteArray halfMerged("{\"k\": \"1\", <<<<<<< theirs");
        {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(halfMerged);
        }
        QVERIFY(lastChangedLongAgo(path_)); // left so by a tool that is done
        QTest::qWait(100);                  // the watcher sees it and waits for the sync tool
        QVERIFY(output_->lines().isEmpty());

        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("2")));
        const QDir folder(QFileInfo(path_).absolutePath());
        const QStringList copies =
            folder.entryList({QStringLiteral("synced-values.broken-*.json")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(folder.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), halfMerged);
        QCOMPARE(output_->lines().size(), 1);
        QVERIFY(output_->lines().first().startsWith(QStringLiteral("saveSyncedValues() ")));
        QVERIFY(output_->lines().first().contains(copies.first()));
        QCOMPARE(readFile(path_), (QJsonObject{{"k", "2"}}));
    }

    // Another writer stalls half-way through an in-place rewrite for longer
    // than one save waits for the file to read whole. The file changed a
    // moment ago, so it is still that writer's, never moved aside (which
    // would lose what the writer is putting there); once it is whole, the
    // values of both sides are kept.
    void aFileLeftHalfWrittenAMomentAgoIsWaitedFor() {
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(store.setString(QStringLiteral("k"), QStringLiteral("1")));
        const QByteArray whole = QJsonDocument(QJsonObject{{"k", "1"}, {"theirs", "1"}}).toJson();
        const qsizetype half = whole.size() / 2;
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(whole.left(half)) == half && file.flush());
        // Two saves, each waiting about a second for the file to read whole.
        QVERIFY(!store.setString(QStringLiteral("mine"), QStringLiteral("1")));
        QVERIFY(!store.setString(QStringLiteral("mine"), QStringLiteral("2")));
        QCOMPARE(brokenCopies(path_), QStringList());
        QVERIFY(file.write(whole.mid(half)) == whole.size() - half && file.flush());
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path_),
                                  (QJsonObject{{"k", "1"}, {"theirs", "1"}, {"mine", "2"}}), 15000);
        QCOMPARE(brokenCopies(path_), QStringList());
    }

    void aValueThatIsNotTextReadsAsNothing() {
        QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
        writeFromOutside(path_, {{"n", 3}, {"t", "x"}}, Writer::AtomicReplace);
        JsonFileKeyValueStore store(path_, output_);
        QVERIFY(!store.string(QStringLiteral("n")));
        QCOMPARE(store.string(QStringLiteral("t")), QStringLiteral("x"));
        // Their JSON form is there to be kept.
        QCOMPARE(store.valueAsJson(QStringLiteral("n")), QByteArray("3"));
        QCOMPARE(store.valueAsJson(QStringLiteral("t")), QByteArray("\"x\""));
        QCOMPARE(store.valueAsJson(QStringLiteral("none")), std::nullopt);
        // Values of other kinds are kept by writes.
        QVERIFY(store.setString(QStringLiteral("t"), QStringLiteral("y")));
        QCOMPARE(readFile(path_).value(QStringLiteral("n")).toInt(), 3);
    }

    // Another writer is between the two halves of an in-place rewrite when the
    // program starts: the store waits for the whole file instead of taking it
    // for a broken one. The writer finishes only after the store has read the
    // half, whatever the machine's load.
    void aHalfWrittenFileAtStartIsWaitedFor() {
        QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
        const QByteArray whole =
            QJsonDocument(QJsonObject{{"searchCommands", "[1]"}, {"AppleScriptCommands", "[2]"}})
                .toJson();
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(whole.left(whole.size() / 2)), whole.size() / 2);
        QVERIFY(file.flush());

        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(path_).constData(),
                                    IN_CLOSE_NOWRITE) >= 0);
        std::thread writer([&] {
            char event[sizeof(inotify_event) + 256];
            (void)::read(watch, event, sizeof event); // the store has read the half
            file.write(whole.mid(whole.size() / 2));
            file.close();
        });
        JsonFileKeyValueStore store(path_, output_);
        writer.join();
        ::close(watch);
        store.waitForWorker(); // the wait is the worker's, never the main thread's

        QCOMPARE(store.string(QStringLiteral("searchCommands")), QStringLiteral("[1]"));
        QCOMPARE(store.string(QStringLiteral("AppleScriptCommands")), QStringLiteral("[2]"));
        QVERIFY2(output_->lines().isEmpty(), qPrintable(output_->lines().join(u'\n')));
        QCOMPARE(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files),
                 QStringList{"synced-values.json"});
    }

    // A file the reader would refuse is never written: the write fails with
    // the reason, on the error stream, and the file keeps what it held.
    void aWriteTheReaderWouldRefuseIsNotMade() {
        constexpr qint64 kLimit = 1024 * 1024;
        JsonFileKeyValueStore store(path_, output_, {kLimit, true});
        QVERIFY(store.setString(QStringLiteral("kept"), QStringLiteral("1")));
        const QByteArray before = corvane::testing::fileContents(path_);

        QString error;
        QVERIFY(
            !store.setString(QStringLiteral("big"), QString(kLimit + kLimit / 2, u'x'), &error));
        QCOMPARE(error, QStringLiteral("the synced values would take 2 MB, more than the 1 MB this "
                                       "program reads back"));
        QCOMPARE(corvane::testing::fileContents(path_), before);
        QCOMPARE(output_->errorLines().size(), 1);
        QVERIFY(output_->errorLines().first().endsWith(error));

        // A smaller value under the same key is written.
        QVERIFY(store.setString(QStringLiteral("big"), QStringLiteral("small")));
        QCOMPARE(readFile(path_), (QJsonObject{{"kept", "1"}, {"big", "small"}}));
    }

    // Writes cut short by a kill leave their files beside the file: a new
    // version never swapped in, or the file a swap took out of place (which
    // may hold another writer's newest keys). The next start merges what they
    // hold that the file lacks before it removes them, and removes nothing it
    // did not make: a file of the user's with a look-alike name, or a link.
    void leftoversOfAKilledWriteAreMergedAndOnlyOursRemoved() {
        const QString folderPath = QFileInfo(path_).absolutePath();
        const QDir folder(folderPath);
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        writeFromOutside(path_, {{"a", "1"}}, Writer::AtomicReplace);
        // Killed after its new version was written, before the swap; then one
        // killed right after its swap, the displaced file still beside it.
        const auto killedWrite = [&](const QJsonObject& values, bool swap) {
            const pid_t child = ::fork();
            if (child == 0) {
                QString error;
                std::optional<AtomicFile::Replacement> replacement =
                    AtomicFile::Replacement::prepare(path_, QJsonDocument(values).toJson(),
                                                     AtomicFile::Access::Private, &error);
                if (replacement && swap)
                    (void)replacement->swapIn(true, &error);
                ::_exit(replacement ? 0 : 1); // no clean-up runs: as if killed
            }
            int status = 0;
            return ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
        };
        QVERIFY(killedWrite({{"a", "1"}, {"b", "2"}}, false));
        QVERIFY(killedWrite({{"c", "3"}}, true)); // the file is {"c"}; {"a"} is displaced
        QCOMPARE(AtomicFile::leftovers(path_).size(), 2);

        const QStringList users{".synced-values.json.k3x9q.tmp", ".synced-values.json.fresh1.tmp"};
        for (const QString& name : users) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{\"z\": \"9\"}") > 0);
        }
        // A link planted under a name of the right shape is no leftover.
        const QString planted = AtomicFile::leftovers(path_).first() + QStringLiteral(".link");
        QVERIFY(QFile::link(folder.filePath(users.first()), planted));

        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker();
        QCOMPARE(readFile(path_), (QJsonObject{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
        QCOMPARE(store.string(QStringLiteral("a")), QStringLiteral("1"));
        QVERIFY(!store.string(QStringLiteral("z")));
        // Ours go once the file has held what they add for a while (a writer
        // that read the file before our write could still write over it).
        const auto left = [&folder] {
            QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
            names.sort();
            return names;
        };
        QStringList expected = users;
        expected << QFileInfo(planted).fileName() << QStringLiteral("synced-values.json");
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(left(), expected, 10000);
        QCOMPARE(readFile(path_), (QJsonObject{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    }

    // A file another running writer still works on is never a leftover.
    void aFileOfAWriteInProgressIsNoLeftover() {
        QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
        QString error;
        std::optional<AtomicFile::Replacement> inProgress =
            AtomicFile::Replacement::prepare(path_, "{}", AtomicFile::Access::Private, &error);
        QVERIFY2(inProgress, qPrintable(error));
        JsonFileKeyValueStore store(path_, output_);
        store.waitForWorker();
        QCOMPARE(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
                 1);
        QCOMPARE(inProgress->swapIn(false, &error), AtomicFile::Replacement::Swap::Done);
    }

private:
    std::optional<QTemporaryDir> dir_;
    QString path_;
    std::shared_ptr<CapturedOutput> output_;
};

QTEST_GUILESS_MAIN(JsonKeyValueStoreTest)
#include "tst_json_key_value_store.moc"

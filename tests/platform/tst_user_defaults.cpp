/*
 * Tests UserDefaults and its property-list storage: registered defaults under saved values, the
 * types values are stored in, the change and save-problem signals reaching the main thread, and
 * how the storage saves, reloads and sets aside files it cannot use whole. Before each test,
 * init() empties the temporary root. storage() then builds a PlistDefaultsStorage on file_ that
 * prints into output_, so a test can read both the file and the printed lines. Where a test must
 * make saves fail or hand over chosen values, a FakeDefaultsStorage shares a Control object with
 * it. The helpers at the top build preferences files byte by byte, so a test can hold content no
 * writer of ours would produce.
 */
#include "fixtures/BookmarkFileBuilders.h"
#include "fixtures/TestHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Queues.h"
#include "platform/UserDefaults.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/testing/CapturedOutput.h"
#include "platform/testing/FakeDefaultsStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane::platform;
using corvane::fixtures::writeFile;
using corvane::platform::linux_impl::PlistDefaultsStorage;
using corvane::platform::testing::CapturedOutput;
using corvane::platform::testing::FakeDefaultsStorage;

namespace {

// Builds the date in UTC, so the value compared after a reload does not depend on the machine's
// local time zone; hour, minute and second default to zero.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty file read
// the same to the checks that use this.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A binary preferences file of a hundred-odd bytes: a dictionary whose one
/// value is an array holding the next array twice, `levels` deep, so that it
/// stands for 2^levels strings.
QByteArray sharedReferenceBomb(int levels) {
    // Objects are appended after the header in the order add() is called, and that order is their
    // numbering: the dictionary is object 0, its key object 1, and the arrays follow from object
    // 2.
    QByteArray bytes("bplist00");
    QList<int> offsets;
    // Records where each object starts before appending it, so the offset table written after the
    // objects can point at every one of them.
    auto add = [&](const QByteArray& object) {
        offsets.append(int(bytes.size()));
        bytes += object;
    };
    add(QByteArray("\xd1\x01\x02", 3)); // {object 1: object 2}
    add(QByteArray("\x51k", 2));
    // The array added at step i is object 2+i and refers twice to object 3+i, the next one. The
    // last array therefore refers to the string added after the loop. With 17 levels that makes 1
    // + 1 + 17 + 1 = 20 objects.
    for (int i = 0; i < levels; ++i)
        add(QByteArray("\xa2") + char(3 + i) + char(3 + i));
    add(QByteArray("\x55value", 6));
    // The offset table starts right after the last object; its position is stored in the trailer
    // below.
    const int table = int(bytes.size());
    // Each offset takes two bytes, high byte first, which matches the offset size set in the
    // trailer.
    for (int offset : offsets) {
        bytes += char(offset >> 8);
        bytes += char(offset & 0xff);
    }
    // Only single bytes of the 32-byte trailer are set, so the object count must stay below 256
    // and the table must start below 64 KiB. With one-byte references, every object index must
    // also stay below 256.
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = char(offsets.size());
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xff);
    return bytes + trailer;
}

/// A binary preferences file holding {"kept": true, `key`: `value`}, where
/// `value` is one object's marker and payload, written by hand.
QByteArray binaryPreferencesWith(const QByteArray& key, const QByteArray& value) {
    QByteArray bytes("bplist00");
    QList<int> offsets;
    // Object 0 pairs keys 1 and 2 with values 3 and 4 in that order: "kept" with true, and `key`
    // with `value`. The key's length is added into its one marker byte, so only short keys fit.
    const QList<QByteArray> objects{
        QByteArray("\xd2\x01\x02\x03\x04", 5), // {1: 3, 2: 4}
        QByteArray("\x54kept", 5),
        char(0x50 + key.size()) + key,
        QByteArray("\x09", 1), // true
        value,
    };
    for (const QByteArray& object : objects) {
        offsets.append(int(bytes.size()));
        bytes += object;
    }
    const int table = int(bytes.size());
    // With one-byte offsets every object must start within the first 256 bytes, so the key and
    // value passed in must stay a few bytes long.
    for (int offset : offsets)
        bytes += char(offset);
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = char(objects.size());
    // The table's start is stored in the trailer's last byte alone, which is a second reason the
    // whole object area must stay under 256 bytes.
    trailer[31] = char(table);
    return bytes + trailer;
}

/// An XML preferences file: {"before": "kept", "after": 7} with `entry`
/// between them on line 5.
QByteArray xmlPreferencesAround(const QByteArray& entry) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "\t<key>before</key><string>kept</string>\n\t" +
           entry +
           "\n"
           "\t<key>after</key><integer>7</integer>\n"
           "</dict>\n"
           "</plist>\n";
}

/// The files in `folder` other than the ones named.
QStringList otherFiles(const QString& folder, const QStringList& known) {
    // Hidden and system entries are listed too, so a dot-named temporary file or a special file
    // left beside the preferences counts as an other file.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : known)
        names.removeAll(name);
    return names;
}

} // namespace

// root_ lives as long as the test object, but init() empties it before each test and replaces
// output_, so no file or captured line carries over from one test to the next.
class UserDefaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // The program's folder under the root. init() does not create it, so a test can check whether
    // loading or saving made it.
    QString folder_;
    QString file_;
    // Collects what each storage prints. A fresh one per test makes line counts start at zero, and
    // sharing it across storage() calls lets a reload's lines add to the first load's.
    std::shared_ptr<CapturedOutput> output_;

    // Each call returns a new storage on the same file and output. A second UserDefaults built
    // from it therefore reads what the first one saved, as a new start of the program would.
    std::unique_ptr<PlistDefaultsStorage> storage() {
        return std::make_unique<PlistDefaultsStorage>(file_, output_);
    }

private slots:
    void init() {
        folder_ = root_.filePath(QStringLiteral("config/Corvane"));
        file_ = folder_ + QStringLiteral("/defaults.plist");
        // Removing the root and making it again empties it, while the QTemporaryDir still deletes
        // it when the test object goes.
        QDir(root_.path()).removeRecursively();
        QDir().mkpath(root_.path());
        output_ = std::make_shared<CapturedOutput>();
    }

    // A save cut short by a kill leaves its temporary file; the next start
    // removes it. Files that only look like one (a user's own, another file's)
    // are left alone: only the names the program gave count.
    void leftoversOfKilledSavesAreRemovedAtStart() {
        QVERIFY(QDir().mkpath(folder_));
        // Both names have the shape of a save's temporary file, one for this file and one for
        // another, yet neither was made by a save; the start must leave both in place.
        const QString lookalike = folder_ + QStringLiteral("/.defaults.plist.k3x9q.tmp");
        const QString other = folder_ + QStringLiteral("/.other.plist.k3x9q.tmp");
        for (const QString& path : {lookalike, other})
            QVERIFY(corvane::testing::writeFile(path, "<plist"));
        // A save killed once its new version was written beside the file.
        const pid_t child = ::fork();
        // _exit ends the child without running the Replacement's destructor, so the prepared new
        // version stays beside the file as a killed save would leave it.
        if (child == 0) {
            const auto replacement = corvane::platform::AtomicFile::Replacement::prepare(
                file_, "<plist", corvane::platform::AtomicFile::Access::Private, nullptr);
            ::_exit(replacement ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The exit code says whether prepare succeeded; without a zero code no leftover was made,
        // and the checks below would prove nothing.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // leftovers() must find only the file the child made and not the two look-alikes;
        // otherwise the start below would be tested against the wrong set.
        const QStringList killed = corvane::platform::AtomicFile::leftovers(file_);
        QCOMPARE(killed.size(), 1);

        // Constructing UserDefaults on the storage is the start that removes the leftover.
        UserDefaults defaults(storage());
        QVERIFY(!QFile::exists(killed.first()));
        QVERIFY(QFile::exists(lookalike));
        QVERIFY(QFile::exists(other));
    }

    // --- The domains ----------------------------------------------------------

    void persistentValueHidesRegisteredDefault() {
        UserDefaults defaults;
        defaults.registerDefaults({{"shown", true}, {"count", 3}});
        QCOMPARE(defaults.value("shown"), QVariant(true));
        // persistentValue reads the saved domain alone, so a registered default never shows
        // through it.
        QVERIFY(!defaults.persistentValue("shown").isValid());
        QVERIFY(!defaults.value("missing").isValid());

        QVERIFY(defaults.setValue("shown", false));
        QCOMPARE(defaults.value("shown"), QVariant(false));
        QCOMPARE(defaults.persistentDomain(), (QVariantMap{{"shown", false}}));
        // Setting a value leaves its registration untouched: the registration is only hidden until
        // the value goes.
        QCOMPARE(defaults.registeredDefaults().value("shown"), QVariant(true));

        defaults.removeValue("shown");
        QCOMPARE(defaults.value("shown"), QVariant(true)); // the default shows again
        QVERIFY(defaults.persistentDomain().isEmpty());

        QVERIFY(defaults.setValue("count", 9));
        QVERIFY(defaults.setValue("count", QVariant())); // an invalid value removes
        // Compared through toLongLong, so the check holds whether the registered default kept its
        // int type or was widened.
        QCOMPARE(defaults.value("count").toLongLong(), 3);
    }

    void valuesAreStoredInTheirPropertyListTypes() {
        UserDefaults defaults;
        QVERIFY(defaults.setValue("int", 5));
        QVERIFY(defaults.setValue("list", QStringList{"a"}));
        // Integers are widened to LongLong and a string list becomes a plain variant list, so a
        // reload can compare types with what was set.
        QCOMPARE(defaults.value("int").typeId(), int(QMetaType::LongLong));
        QCOMPARE(defaults.value("list").typeId(), int(QMetaType::QVariantList));

        // The spy starts after the accepted writes, so it counts only what the refused writes
        // below emit: nothing.
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
        // A URL and an invalid date have no property-list form. setValue returns false, and the
        // domain is left without them.
        QVERIFY(!defaults.setValue("url", QUrl("https://example.com")));
        QVERIFY(!defaults.setValue("date", QDateTime()));
        QVERIFY(!defaults.persistentDomain().contains("url"));
        QVERIFY(!defaults.persistentDomain().contains("date"));
        QCOMPARE(changed.count(), 0);
    }

    // --- The change signal ------------------------------------------------------

    void changeSignalIsImmediateOnTheMainThread() {
        UserDefaults defaults;
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
        defaults.setValue("a", 1);
        QCOMPARE(changed.count(), 1); // before setValue returned
        QCOMPARE(changed.takeFirst().first().toString(), QStringLiteral("a"));
        defaults.removeValue("absent");
        QCOMPARE(changed.count(), 0); // nothing changed
        defaults.removeValue("a");
        QCOMPARE(changed.count(), 1);
    }

    void changeSignalFromABackgroundWriteArrivesOnTheMainThread() {
        UserDefaults defaults;
        QList<QThread*> threads;
        QStringList keys;
        // The receiver is this test object on the main thread, so each call records the thread the
        // signal was delivered on.
        connect(&defaults, &UserDefaults::valueChanged, this, [&](const QString& key) {
            threads.append(QThread::currentThread());
            keys.append(key);
        });
        // The writes run on a plain thread without an event loop, yet each change signal must
        // still reach the main thread.
        QThread* writer = QThread::create([&] {
            defaults.setValue("fromBackground", true);
            defaults.removeValue("fromBackground");
        });
        writer->start();
        // The writer is joined and deleted before the checks. The signals therefore arrive through
        // the main event loop, which QTRY_COMPARE spins while it waits.
        QVERIFY(writer->wait(5000));
        delete writer;
        QTRY_COMPARE(keys.size(), 2);
        QCOMPARE(keys, (QStringList{"fromBackground", "fromBackground"}));
        for (QThread* thread : threads)
            QCOMPARE(thread, QCoreApplication::instance()->thread());
    }

    void objectMadeOffTheMainThreadStillSignalsOnIt() {
        std::unique_ptr<UserDefaults> defaults;
        // The object is made on a thread that ends right after. It must still belong to the main
        // thread, or its queued signals would have no running loop to be delivered by.
        QThread* maker = QThread::create([&] { defaults = std::make_unique<UserDefaults>(); });
        maker->start();
        QVERIFY(maker->wait(5000));
        delete maker;
        QCOMPARE(defaults->thread(), QCoreApplication::instance()->thread());
        QThread* signalledOn = nullptr;
        connect(defaults.get(), &UserDefaults::valueChanged, this,
                [&] { signalledOn = QThread::currentThread(); });
        // The write runs off the main thread; QTRY_VERIFY spins the main loop until the queued
        // signal is delivered.
        runInBackground([&] { defaults->setValue("k", 1); });
        QTRY_VERIFY(signalledOn);
        QCOMPARE(signalledOn, QCoreApplication::instance()->thread());
    }

    // --- The property-list file -------------------------------------------------

    void savesAndReloadsEveryTypeFromDisk() {
        // One value of each type the file can hold, including non-ASCII and XML-special text and
        // bytes containing a NUL. A type lost in the round trip shows in the typeId comparison
        // below.
        const QVariantMap values{
            {"flag", true},
            {"count", QVariant::fromValue(qint64(-12))},
            {"ratio", 0.75},
            {"name", QStringLiteral("Zürich “quoted” <tag>")},
            {"launched", utc(2024, 6, 1, 8, 30, 15)},
            {"grant", QByteArray("\x00\x01\x02", 3)},
            {"visited",
             QVariantMap{{"com.google.Chrome", QVariantList{QVariant::fromValue(qint64(1)),
                                                            QVariant::fromValue(qint64(99))}}}},
        };
        {
            // The scope ends the first UserDefaults before the reload, so the reload reads only
            // what reached the disk.
            UserDefaults defaults(storage());
            for (auto it = values.begin(); it != values.end(); ++it)
                QVERIFY(defaults.setValue(it.key(), it.value()));
            defaults.registerDefaults({{"registered", true}});
        }
        UserDefaults reloaded(storage());
        QCOMPARE(reloaded.persistentDomain(), values);
        for (auto it = values.begin(); it != values.end(); ++it)
            QCOMPARE(reloaded.value(it.key()).typeId(), it.value().typeId());
        QVERIFY(!reloaded.value("registered").isValid()); // registrations are never saved
        // A clean save and a clean load print nothing at all.
        QVERIFY(output_->lines().isEmpty());

        // The file is a plain XML property list, private to the user.
        const QByteArray xml = readAll(file_);
        QVERIFY(xml.startsWith("<?xml"));
        QVERIFY(xml.contains("<key>flag</key>"));
        // Only the owner may read and write. QFileInfo reports the owner's bits again as user bits
        // when the running user owns the file, so both pairs are expected.
        QCOMPARE(QFileInfo(file_).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser);
        // Group and others must not be able to list the folder or enter it.
        QCOMPARE(QFileInfo(folder_).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    void removalIsSaved() {
        {
            // The removal is the last change before the object goes, so the file read after the
            // scope must already reflect it.
            UserDefaults defaults(storage());
            defaults.setValue("kept", 1);
            defaults.setValue("gone", 2);
            defaults.removeValue("gone");
        }
        QCOMPARE(PropertyList::parseDictionary(readAll(file_))->keys(), QStringList{"kept"});
    }

    void aFailedSaveLeavesTheOldFileWhole_data() {
        QTest::addColumn<QVariantMap>("domain");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a value without property-list form")
            << QVariantMap{{"a", 2}, {"bad", QUrl("x:y")}} << "no property-list form";
        // The reader refuses a file over the limit: writing one would reset
        // every preference at the next start.
        QTest::newRow("a file over the limit")
            << QVariantMap{{"a", QString(3000, u'x')}} << "over the 2000";
    }
    void aFailedSaveLeavesTheOldFileWhole() {
        QFETCH(QVariantMap, domain);
        QFETCH(QString, problem);
        // The third argument is the size limit that the second row goes past, as its expected text
        // "over the 2000" shows; 3000 characters in one value cannot fit.
        PlistDefaultsStorage plist(file_, output_, 2000);
        QString why;
        // A first good save provides the bytes that the failed save must leave exactly as they
        // were.
        QVERIFY(plist.save({{"a", 1}}, why));
        const QByteArray before = readAll(file_);
        QVERIFY(!plist.save(domain, why));
        QVERIFY2(why.contains(problem), qPrintable(why));
        QCOMPARE(readAll(file_), before);
        // Printed once, on the error stream.
        QCOMPARE(output_->errorLines().size(), 1);
        // Comparing all lines with the error lines shows that nothing went to the ordinary output.
        QCOMPARE(output_->lines(), output_->errorLines());
        QVERIFY(output_->errorLines().first().startsWith("saveUserDefaults() " + file_));
        QVERIFY(output_->errorLines().first().contains(problem));
        // Nothing half-written is left beside it.
        QCOMPARE(otherFiles(folder_, {"defaults.plist"}), QStringList());
    }

    void aFailedSaveIsReportedAndTheChangeWaitsForTheNextGoodSave() {
        // The Control is shared with the fake storage, so the test can make saves fail and read
        // what the storage holds.
        auto control = std::make_shared<FakeDefaultsStorage::Control>();
        UserDefaults defaults(std::make_unique<FakeDefaultsStorage>(control));
        QSignalSpy failed(&defaults, &UserDefaults::saveFailed);
        QSignalSpy cleared(&defaults, &UserDefaults::saveProblemCleared);
        QVERIFY(defaults.setValue("kept", 1));
        QVERIFY(defaults.setValue("gone", 1));
        QVERIFY(defaults.lastSaveProblem().isEmpty());

        // From here on each save fails with this text, until failWith is called with an empty one.
        control->failWith(QStringLiteral("No space left on device"));
        QVERIFY(defaults.setValue("pending", 2));
        defaults.removeValue("gone");
        // The changes read as made, but the store still holds the old domain.
        QCOMPARE(defaults.value("pending"), QVariant::fromValue(qint64(2)));
        // Both changes are missing from the stored domain. Integers are stored as qint64, as
        // UserDefaults widens them.
        QCOMPARE(control->storedDomain(), (QVariantMap{{"kept", qint64(1)}, {"gone", qint64(1)}}));
        QCOMPARE(defaults.lastSaveProblem(), QStringLiteral("No space left on device"));
        QCOMPARE(failed.count(), 2); // one per failed save, each where the change was made
        QCOMPARE(failed.first().first().toString(), QStringLiteral("No space left on device"));
        QCOMPARE(cleared.count(), 0);

        // An empty text ends the failures. The next save writes every change made since the last
        // good one, including the removal of "gone".
        control->failWith({});
        QVERIFY(defaults.setValue("later", 3));
        QCOMPARE(control->storedDomain(),
                 (QVariantMap{{"kept", qint64(1)}, {"pending", qint64(2)}, {"later", qint64(3)}}));
        QVERIFY(defaults.lastSaveProblem().isEmpty());
        QCOMPARE(cleared.count(), 1);
        QVERIFY(defaults.setValue("again", 4));
        QCOMPARE(cleared.count(), 1); // told once, when the problem ended
    }

    void aSaveProblemFromABackgroundWriteIsToldOnTheMainThread() {
        auto control = std::make_shared<FakeDefaultsStorage::Control>();
        // Failing before the object exists makes the first save it attempts, the background one,
        // fail.
        control->failWith(QStringLiteral("File too large"));
        UserDefaults defaults(std::make_unique<FakeDefaultsStorage>(control));
        QThread* toldOn = nullptr;
        connect(&defaults, &UserDefaults::saveFailed, this,
                [&] { toldOn = QThread::currentThread(); });
        runInBackground([&] { defaults.setValue("usage", 1.0); });
        QTRY_VERIFY(toldOn);
        QCOMPARE(toldOn, QCoreApplication::instance()->thread());
        QCOMPARE(defaults.lastSaveProblem(), QStringLiteral("File too large"));
    }

    void aFolderThatCannotBeMadeIsReported() {
        // A plain file where the folder belongs makes creating the folder fail, whatever rights
        // the user has.
        QVERIFY(writeFile(root_.filePath("blocker"), "a file where the folder should be"));
        PlistDefaultsStorage plist(root_.filePath("blocker/Corvane/defaults.plist"), output_);
        QString why;
        QVERIFY(!plist.save({{"a", 1}}, why));
        QVERIFY(why.contains("cannot be made"));
        QCOMPARE(output_->errorLines().size(), 1);
    }

    void concurrentWritersEndWithTheLastValues() {
        {
            UserDefaults defaults(storage());
            QList<QThread*> writers;
            // Four threads each set their own key forty times. After all have ended and the object
            // is gone, the file must hold each thread's last value, 39.
            for (int t = 0; t < 4; ++t) {
                writers.append(QThread::create([&defaults, t] {
                    for (int i = 0; i < 40; ++i)
                        defaults.setValue(QStringLiteral("writer%1").arg(t), i);
                }));
                writers.last()->start();
            }
            for (QThread* writer : writers) {
                QVERIFY(writer->wait(20000));
                delete writer;
            }
        }
        UserDefaults reloaded(storage());
        for (int t = 0; t < 4; ++t)
            QCOMPARE(reloaded.value(QStringLiteral("writer%1").arg(t)).toLongLong(), 39);
    }

    void missingFileLoadsEmptyWithoutReport() {
        UserDefaults defaults(storage());
        QVERIFY(defaults.persistentDomain().isEmpty());
        QVERIFY(output_->lines().isEmpty());
        QVERIFY(!QFileInfo::exists(folder_)); // nothing is written until a change
    }

    void brokenFileIsMovedAsideAndReported_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("garbage") << QByteArray("this is not a property list");
        QTest::newRow("empty") << QByteArray();
        // A valid file with its end cut off, so only its start is well formed.
        QTest::newRow("truncated xml")
            << PropertyList::toXml(QVariantMap{{"showMenuItems", false}})->chopped(20);
        // Well formed, but the root is an array and not a dictionary.
        QTest::newRow("array root") << *PropertyList::toXml(QVariantList{1, 2});
        QTest::newRow("truncated binary")
            << PropertyList::toBinary(QVariantMap{{"showMenuItems", false}})->chopped(5);
        // Files that are no XML the reader can follow are set aside whole,
        // even when their first entries read.
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?>\n<plist><dict>"
                          "<key>a</key><true/></dict></plist>\n");
        QTest::newRow("dictionary that does not close")
            << QByteArray("<?xml version=\"1.0\"?>\n<plist><dict><key>a</key><true/>"
                          "<key>b</key><false/>");
        QTest::newRow("an element that does not close")
            << xmlPreferencesAround("<key>k</key><array><string>x</string>");
        QTest::newRow("text between the entries")
            << xmlPreferencesAround("stray text<key>k</key><true/>");
        // Entities a doctype declares are expanded by no reader of ours: the
        // file is refused whole, also when the entry holding the reference
        // fails first for another reason.
        const auto withEntities = [](const QByteArray& entry) {
            QByteArray document = xmlPreferencesAround(entry);
            // The doctype goes right after the XML declaration line, ahead of the plist element.
            document.insert(document.indexOf('\n') + 1,
                            "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n");
            return document;
        };
        QTest::newRow("entity declared in the doctype")
            << withEntities("<key>k</key><string>&b;</string>");
        QTest::newRow("entity in an entry that fails for another reason")
            << withEntities("<key>k</key><array><integer>x</integer><string>&b;</string></array>");
        // A dictionary whose one key is "a\0" (UTF-16): libplist aborted on it.
        // A few hundred bytes that stand for 131,072 strings.
        QTest::newRow("binary of shared references") << sharedReferenceBomb(17);
        QTest::newRow("binary key holding NUL")
            << QByteArray::fromHex("62706c6973743030d10102620061000009080b1000000000000001010000000"
                                   "00000000300000000000000000000000000000011");
    }
    void brokenFileIsMovedAsideAndReported() {
        QFETCH(QByteArray, contents);
        QVERIFY(writeFile(file_, contents));
        {
            // The broken file loads as an empty domain with one report line, and that line names
            // both the file and the backup it was moved to.
            UserDefaults defaults(storage());
            QVERIFY(defaults.persistentDomain().isEmpty());
            QCOMPARE(output_->lines().size(), 1);
            const QString line = output_->lines().first();
            QVERIFY2(line.startsWith("loadUserDefaults() " + file_), qPrintable(line));

            // The backup is the only other file in the folder and holds exactly the bytes that
            // failed to load.
            const QStringList backups = otherFiles(folder_, {"defaults.plist"});
            QCOMPARE(backups.size(), 1);
            QVERIFY2(backups.first().startsWith("defaults.broken-") &&
                         backups.first().endsWith(".plist"),
                     qPrintable(backups.first()));
            QVERIFY(line.contains(backups.first()));
            QCOMPARE(readAll(QDir(folder_).filePath(backups.first())), contents);

            // The next save makes a good file and leaves the backup alone.
            defaults.setValue("isFirstLaunch", false);
            QCOMPARE(readAll(QDir(folder_).filePath(backups.first())), contents);
        }
        // The reload reads the file the save made. Since output_ is shared, the count stays at the
        // one line of the first load.
        UserDefaults reloaded(storage());
        QCOMPARE(reloaded.persistentDomain(), (QVariantMap{{"isFirstLaunch", false}}));
        QCOMPARE(output_->lines().size(), 1); // the good file loads without a report
    }

    // An entry whose value reads but cannot be written back is never dropped
    // silently: the file is copied first, one line names the entry and the
    // copy, and the rest loads; the next save leaves the copy whole.
    void entriesThatCannotBeWrittenBackAreKeptInACopy_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("unkept");
        QTest::newRow("NaN date in a binary file")
            << binaryPreferencesWith("when", QByteArray::fromHex("337ff8000000000000"))
            << QStringLiteral("when");
        QTest::newRow("date of year 300 million in XML")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                          "<dict><key>kept</key><true/><key>far</key><array>"
                          "<date>300000000-01-01T00:00:00Z</date></array></dict></plist>\n")
            << QStringLiteral("far");
        QTest::newRow("control character in a binary string")
            << binaryPreferencesWith("bell", QByteArray::fromHex("526107")) // "a\x07"
            << QStringLiteral("bell");
        QTest::newRow("control character in a binary key")
            << binaryPreferencesWith("b\x07", QByteArray("\x09", 1)) << QStringLiteral("b\x07");
    }
    void entriesThatCannotBeWrittenBackAreKeptInACopy() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, unkept);
        QVERIFY(writeFile(file_, contents));
        {
            UserDefaults defaults(storage());
            // Only the entry that cannot be written back is left out; "kept" loads as usual.
            QCOMPARE(defaults.persistentDomain(), (QVariantMap{{"kept", true}}));
            QCOMPARE(output_->lines().size(), 1);
            const QString line = output_->lines().first();
            const QStringList copies = otherFiles(folder_, {"defaults.plist"});
            QCOMPARE(copies.size(), 1);
            QVERIFY2(copies.first().startsWith("defaults.unkept-") &&
                         copies.first().endsWith(".plist"),
                     qPrintable(copies.first()));
            QVERIFY2(line.startsWith("loadUserDefaults() " + file_) &&
                         line.contains('"' + unkept + '"') && line.contains(copies.first()),
                     qPrintable(line));
            QCOMPARE(readAll(file_), contents); // nothing written before a change

            // The save must succeed although the file it replaces held an unkept entry.
            QVERIFY(defaults.setValue("isFirstLaunch", false));
            QVERIFY(defaults.lastSaveProblem().isEmpty());
            QCOMPARE(readAll(QDir(folder_).filePath(copies.first())), contents);
        }
        UserDefaults reloaded(storage());
        QCOMPARE(reloaded.persistentDomain(),
                 (QVariantMap{{"kept", true}, {"isFirstLaunch", false}}));
        // The rewritten file loads without any report, and the unkept entry is gone from it.
        QCOMPARE(output_->lines().size(), 1);
    }

    // An entry the reader refuses costs only itself: the other entries load,
    // the file is copied first and one line names the entry by key and line.
    // A file holding several such entries makes one copy and one line.
    void entriesThatCannotBeReadAreKeptInACopy_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("named");
        // Built once here and placed after its key in the row below.
        const QByteArray deepArray =
            QByteArray("<array>").repeated(400000) + QByteArray("</array>").repeated(400000);
        const QList<std::tuple<const char*, QByteArray, QStringList>> rows{
            {"30 February",
             "<key>when</key><date>2024-02-30T10:00:00Z</date>",
             {"\"when\" (<date> at line 5)"}},
            {"hour 24",
             "<key>when</key><date>2024-02-10T24:00:00Z</date>",
             {"\"when\" (<date> at line 5)"}},
            {"leap second",
             "<key>when</key><date>2016-12-31T23:59:60Z</date>",
             {"\"when\" (<date> at line 5)"}},
            {"integer past 64 bits",
             "<key>big</key><integer>18446744073709551616</integer>",
             {"\"big\" (<integer> at line 5)"}},
            {"NUL in a string",
             QByteArray("<key>nul</key><string>a\0b</string>", 34),
             {"\"nul\" (<string> at line 5)"}},
            {"NUL in a key",
             QByteArray("<key>a\0b</key><true/>", 21),
             {"the key \"a\\x00b\" (line 5)"}},
            {"reference to a surrogate",
             "<key>half</key><string>&#xD800;</string>",
             {"\"half\" (<string> at line 5)"}},
            {"surrogate in a key",
             "<key>x&#xD800;</key><true/>",
             {"the key \"x&#xD800;\" (line 5)"}},
            {"odd value deep in a list",
             "<key>list</key><array><integer>1</integer><dict><key>d</key>"
             "<date>2024-02-30T10:00:00Z</date></dict></array>",
             {"\"list\" (<array> at line 5)"}},
            // Freeing so deep a tree overflowed the stack on every launch.
            {"nested 400,000 levels",
             "<key>deep</key>" + deepArray,
             {"\"deep\" (<array> at line 5)"}},
            {"value without its key", "<integer>5</integer>", {"<integer> without a key (line 5)"}},
            {"key without its value", "<key>lonely</key>", {"\"lonely\" (no value, line 5)"}},
            {"several, one that reads but cannot be written back",
             "<key>when</key><date>2024-02-30T10:00:00Z</date>\n"
             "<key>far</key><date>300000000-01-01T00:00:00Z</date>\n"
             "<key>big</key><integer>-9223372036854775809</integer>",
             {"\"far\" hold a value that cannot be written back",
              "these entries cannot be read: \"when\" (<date> at line 5), \"big\" (<integer> at "
              "line 7)"}},
        };
        for (const auto& [name, entry, named] : rows)
            QTest::newRow(name) << entry << named;
    }
    void entriesThatCannotBeReadAreKeptInACopy() {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, named);
        // The entry is wrapped so that "before" and "after" must load around it, whatever happens
        // to the entry.
        const QByteArray contents = xmlPreferencesAround(entry);
        QVERIFY(writeFile(file_, contents));
        const QVariantMap others{{"before", QStringLiteral("kept")}, {"after", qint64(7)}};
        {
            UserDefaults defaults(storage());
            QCOMPARE(defaults.persistentDomain(), others);
            QCOMPARE(output_->lines().size(), 1);
            const QString line = output_->lines().first();
            const QStringList copies = otherFiles(folder_, {"defaults.plist"});
            QCOMPARE(copies.size(), 1);
            QVERIFY2(copies.first().startsWith("defaults.unkept-"), qPrintable(copies.first()));
            QVERIFY2(line.startsWith("loadUserDefaults() " + file_) &&
                         line.contains(copies.first()),
                     qPrintable(line));
            for (const QString& name : named)
                QVERIFY2(line.contains(name), qPrintable(line));
            QCOMPARE(readAll(QDir(folder_).filePath(copies.first())), contents);

            // The next save writes the entries that read and leaves the copy whole.
            QVERIFY(defaults.setValue("isFirstLaunch", false));
            QVERIFY(defaults.lastSaveProblem().isEmpty());
            QCOMPARE(readAll(QDir(folder_).filePath(copies.first())), contents);
        }
        QVariantMap saved = others;
        saved.insert("isFirstLaunch", false);
        // A third start, reading the file saved above.
        QCOMPARE(UserDefaults(storage()).persistentDomain(), saved);
        QCOMPARE(output_->lines().size(), 1);
    }

    // Whatever the storage hands over is kept, also a value without a
    // property-list form: the next save hands it back rather than drop it.
    void loadedValuesWithoutPropertyListFormAreNeverDropped() {
        auto control = std::make_shared<FakeDefaultsStorage::Control>();
        // An invalid QDateTime, which setValue refuses, placed straight into what the storage
        // hands over.
        control->stored = {{"bad", QDateTime()}, {"kept", true}};
        UserDefaults defaults(std::make_unique<FakeDefaultsStorage>(control));
        QVERIFY(defaults.persistentDomain().contains("bad"));
        defaults.setValue("isFirstLaunch", false);
        // The save after an unrelated change must hand the value back to the storage.
        QVERIFY(control->storedDomain().contains("bad"));
    }

    void twoBrokenLoadsInOneSecondKeepBothBackups() {
        // Two broken loads one right after the other. The backups need distinct names, or the
        // second would overwrite the first.
        QVERIFY(writeFile(file_, "first"));
        storage()->load();
        QVERIFY(writeFile(file_, "second"));
        storage()->load();
        // No names are excluded: each load moved the broken file away, so only the two backups
        // remain.
        const QStringList backups = otherFiles(folder_, {});
        QCOMPARE(backups.size(), 2);
        QStringList contents;
        for (const QString& name : backups)
            contents.append(QString::fromUtf8(readAll(QDir(folder_).filePath(name))));
        // Sorted because the order of the listing says nothing about which backup came first.
        contents.sort();
        QCOMPARE(contents, (QStringList{"first", "second"}));
    }

    void unreadableFileIsMovedAside() {
        // A folder where the file should be cannot be read as a file by anyone,
        // root included.
        QVERIFY(QDir().mkpath(file_));
        UserDefaults defaults(storage());
        QVERIFY(defaults.persistentDomain().isEmpty());
        QCOMPARE(output_->lines().size(), 1);
        // The folder standing in the file's place was moved aside too, which leaves the path free
        // for the next save.
        QVERIFY(!QFileInfo::exists(file_));
        // AllEntries is listed because what was moved aside is a folder, which a files-only
        // listing would miss.
        const QStringList aside =
            QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
    }

    // A FIFO would block the start, a device or a huge file would fill memory:
    // each counts as unreadable, is moved aside and printed once.
    void aFileThatIsNoPreferencesIsMovedAside_data() {
        QTest::addColumn<corvane::testing::SpecialFile>("kind");
        corvane::testing::addSpecialFileRows();
    }
    void aFileThatIsNoPreferencesIsMovedAside() {
        QFETCH(corvane::testing::SpecialFile, kind);
        // The storage's own size limit is passed in, so the oversized kind is made relative to the
        // limit the load checks.
        QVERIFY(corvane::testing::placeSpecialFile(
            file_, kind, corvane::platform::linux_impl::PlistDefaultsStorage::kLargestFile));
        UserDefaults defaults(storage());
        QVERIFY(defaults.persistentDomain().isEmpty());
        QCOMPARE(output_->lines().size(), 1);
        QVERIFY2(output_->lines().first().contains(kind == corvane::testing::SpecialFile::Oversized
                                                       ? "is larger than"
                                                       : "is not a regular file"),
                 qPrintable(output_->lines().first()));
        // The one other entry is the file that was moved aside.
        QCOMPARE(otherFiles(folder_, {}).size(), 1); // moved aside
        // The path is free again, so a save writes a new file that the next start loads.
        QVERIFY(defaults.setValue("isFirstLaunch", false));
        QCOMPARE(UserDefaults(storage()).persistentDomain(),
                 (QVariantMap{{"isFirstLaunch", false}}));
    }

    void defaultFileIsInTheConfigFolder() {
        // Only the config home is set, so the expected path follows from it alone.
        Paths::Roots roots;
        roots.configHome = root_.filePath("xdg-config");
        const Paths paths(roots);
        QCOMPARE(PlistDefaultsStorage::defaultFilePath(paths),
                 root_.filePath("xdg-config/Corvane/defaults.plist"));
    }
};

// Creates a QCoreApplication without a GUI; its thread is the main thread the signal checks
// compare against.
QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_user_defaults.moc"

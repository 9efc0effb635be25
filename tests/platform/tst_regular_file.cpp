// The reader of files other programs may have put in place, and the writer
// that replaces a file whole or not at all.

#include "fixtures/TestHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>

using corvane::platform::AtomicFile;
using corvane::platform::RegularFile;
using corvane::testing::SpecialFile;
using Outcome = RegularFile::Contents::Outcome;

// Registers Outcome with the meta-type system so it can be a QTest data column and be read back by
// QFETCH.
Q_DECLARE_METATYPE(Outcome)

namespace {

// The size limit passed to RegularFile::read; the rows "exactly the cap" and "one byte over the
// cap" sit on either side of it.
constexpr qint64 kCap = 4096;

// Masks off the file-type bits, leaving permissions plus setuid, setgid and sticky; if stat fails
// the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat facts {};
    ::stat(QFile::encodeName(path).constData(), &facts);
    return facts.st_mode & 07777;
}

} // namespace

class RegularFileTest : public QObject {
    Q_OBJECT
private slots:
    // kind picks how the test body sets up the path; rows that expect Missing or Refused expect no
    // bytes at all.
    void onlyRegularFilesUpToTheCapAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("regular") << "regular" << Outcome::Read << QByteArray("values");
        QTest::newRow("empty") << "empty" << Outcome::Read << QByteArray("");
        QTest::newRow("exactly the cap") << "cap" << Outcome::Read << QByteArray(kCap, 'x');
        QTest::newRow("link to a regular file") << "link" << Outcome::Read << QByteArray("values");
        QTest::newRow("missing") << "missing" << Outcome::Missing << QByteArray();
        QTest::newRow("FIFO") << "fifo" << Outcome::Refused << QByteArray();
        QTest::newRow("/dev/zero") << "device" << Outcome::Refused << QByteArray();
        QTest::newRow("folder") << "folder" << Outcome::Refused << QByteArray();
        QTest::newRow("one byte over the cap") << "oversized" << Outcome::Refused << QByteArray();
    }
    void onlyRegularFilesUpToTheCapAreRead() {
        QFETCH(QString, kind);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("file");
        // The "missing" row matches no branch, so nothing is created at the path.
        if (kind == "regular" || kind == "empty" || kind == "cap")
            QVERIFY(corvane::testing::writeFile(path, bytes));
        else if (kind == "link")
            QVERIFY(corvane::testing::writeFile(dir.filePath("target"), bytes) &&
                    QFile::link(dir.filePath("target"), path));
        else if (kind == "fifo")
            QVERIFY(corvane::testing::placeSpecialFile(path, SpecialFile::Fifo));
        else if (kind == "device")
            QVERIFY(corvane::testing::placeSpecialFile(path, SpecialFile::EndlessDevice));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "oversized")
            QVERIFY(corvane::testing::placeSpecialFile(path, SpecialFile::Oversized, kCap));

        const RegularFile::Contents file = RegularFile::read(path, kCap);
        QCOMPARE(file.outcome, outcome);
        QCOMPARE(file.bytes, bytes);
        // Problem text must be empty exactly on Read, so every other outcome has to explain
        // itself.
        QCOMPARE(file.problem.isEmpty(), outcome == Outcome::Read);
    }

    void aReplacementKeepsOrSetsPermissions() {
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared.json");
        QVERIFY(corvane::testing::writeFile(shared, "old"));
        // Starting at 0640 shows that a Shared replacement keeps the existing mode rather than
        // setting its own.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0640) == 0);
        QVERIFY(AtomicFile::replace(shared, "new", AtomicFile::Access::Shared));
        QCOMPARE(corvane::testing::fileContents(shared), QByteArray("new"));
        QCOMPARE(modeOf(shared), mode_t(0640));

        QVERIFY(AtomicFile::replace(shared, "private", AtomicFile::Access::Private));
        // Private narrows the mode to 0600 even over a file that was 0640.
        QCOMPARE(modeOf(shared), mode_t(0600));

        // A link stays a link; the file it names gets the bytes.
        const QString link = dir.filePath("link.json");
        QVERIFY(QFile::link(shared, link));
        QVERIFY(AtomicFile::replace(link, "through the link", AtomicFile::Access::Shared));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(corvane::testing::fileContents(shared), QByteArray("through the link"));
        // Only shared.json and link.json may remain; Hidden and System are included so leftover
        // dot files or dangling links would also be counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);

        QString error;
        QVERIFY(!AtomicFile::replace(dir.filePath("missing/x.json"), "x",
                                     AtomicFile::Access::Shared, &error));
        // The error carries the system's text for ENOENT, since the parent folder does not exist.
        QCOMPARE(error, QStringLiteral("No such file or directory"));
    }

    // A writer that gives up after a swap, or is dropped before it merged
    // what it displaced, never deletes that file: it may hold another
    // writer's newest change. A version never swapped in is removed.
    void aDroppedReplacementKeepsWhatItDisplaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath("values.json");
        QVERIFY(corvane::testing::writeFile(path, "theirs"));
        QString error;
        {
            std::optional<AtomicFile::Replacement> unused = AtomicFile::Replacement::prepare(
                path, "never in place", AtomicFile::Access::Private, &error);
            QVERIFY(unused);
        }
        // A version prepared but never swapped in leaves no leftovers once dropped.
        QCOMPARE(AtomicFile::leftovers(path), QStringList());
        QString displaced;
        {
            std::optional<AtomicFile::Replacement> replacement =
                AtomicFile::Replacement::prepare(path, "ours", AtomicFile::Access::Private, &error);
            QVERIFY(replacement);
            QCOMPARE(replacement->swapIn(true, &error), AtomicFile::Replacement::Swap::Done);
            // displacedPath names where the previous contents went after the swap.
            displaced = replacement->displacedPath();
            QVERIFY(!displaced.isEmpty());
        }
        QCOMPARE(corvane::testing::fileContents(path), QByteArray("ours"));
        QCOMPARE(corvane::testing::fileContents(displaced), QByteArray("theirs"));
        // After the replacement is dropped, leftovers still reports the displaced file, which was
        // kept rather than deleted.
        QCOMPARE(AtomicFile::leftovers(path), QStringList{displaced});
        // Where the file system refuses the swap, the rename writes over.
        AtomicFile::setExchangeRefused(true);
        std::optional<AtomicFile::Replacement> plain =
            AtomicFile::Replacement::prepare(path, "plain", AtomicFile::Access::Private, &error);
        QVERIFY(plain);
        QCOMPARE(plain->swapIn(true, &error), AtomicFile::Replacement::Swap::Done);
        AtomicFile::setExchangeRefused(false);
        // The plain rename wrote over the old file, so nothing was displaced.
        QVERIFY(plain->displacedPath().isEmpty());
        QCOMPARE(corvane::testing::fileContents(path), QByteArray("plain"));
    }

    // The head of a file and the whole file come from one read loop: the
    // same bytes for every length around the file's.
    void theHeadIsTheStartOfTheWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("bytes");
        QByteArray bytes;
        for (int i = 0; i < 10000; ++i)
            bytes.append(char(i * 7));
        QVERIFY(corvane::testing::writeFile(path, bytes));
        const QByteArray whole = RegularFile::read(path, bytes.size()).bytes;
        QCOMPARE(whole, bytes);
        // 4095 and 4097 straddle 4096; size + 1 asks past the end, where left returns the whole
        // array, so readHead must stop at end of file.
        for (const qint64 count : {qint64(0), qint64(1), qint64(4095), qint64(4097),
                                   qint64(bytes.size()), qint64(bytes.size()) + 1})
            QCOMPARE(RegularFile::readHead(path, count).bytes, bytes.left(count));
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "tst_regular_file.moc"

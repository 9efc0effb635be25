/*
 * Tests PrivateFile's three operations on files in a temporary folder. write must replace an
 * existing file's bytes and leave it readable and writable by the owner only, with no other file
 * beside it, and must fail with a stated problem when the folder is missing. moveAside must move a
 * file to a dated backup name that keeps its bytes, giving each backup a name of its own. copy
 * must make a new owner-only file and refuse an existing destination or a folder as its source.
 */
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using corvane::platform::PrivateFile;

namespace {

// For a file the test itself owns, Qt reports the current user's bits along with the owner's, so
// an owner-only read-write file compares equal to all four flags.
constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;

// A missing or unreadable file gives empty bytes, so a comparison fails instead of stopping the
// test.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PrivateFileTest : public QObject {
    Q_OBJECT
private slots:
    void writeReplacesTheFileWithAPrivateOne() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.json"));
        QVERIFY(PrivateFile::write(path, "first"));
        // Opening the file to others makes the second write prove that it closes the mode again
        // rather than keeping the old one.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
        QVERIFY(PrivateFile::write(path, "second"));
        QCOMPARE(contents(path), QByteArray("second"));
        QCOMPARE(QFileInfo(path).permissions(), kOwnerReadWrite);
        // Only the one name remains: no temporary or backup file is left beside the replaced file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"values.json"});

        QString problem;
        QVERIFY(!PrivateFile::write(dir.filePath(QStringLiteral("missing/values.json")), "x",
                                    &problem));
        QVERIFY(!problem.isEmpty());
    }

    void movedAsideFilesKeepTheirBytesUnderNamesOfTheirOwn() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.plist"));
        QStringList backups;
        for (const QByteArray& bytes : {QByteArray("one"), QByteArray("two")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            // Both passes write at the same path, so the two backups would share a name if the
            // code did not set them apart, as the next check requires.
            const QString backup = PrivateFile::moveAside(path, QStringLiteral("plist"));
            QCOMPARE(contents(backup), bytes);
            backups << QFileInfo(backup).fileName();
        }
        QVERIFY(!QFileInfo::exists(path));
        // A second backup within the same second gets "-2" before the extension.
        const QRegularExpression name(
            QStringLiteral(R"(^defaults\.broken-\d{8}T\d{6}Z(-2)?\.plist$)"));
        for (const QString& backup : backups)
            QVERIFY2(name.match(backup).hasMatch(), qPrintable(backup));
        QCOMPARE(backups.size(), 2);
        QVERIFY(backups[0] != backups[1]);
    }

    void copyMakesANewPrivateFileOnly() {
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("History"));
        const QString to = dir.filePath(QStringLiteral("History.sqlite"));
        QFile source(from);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("rows");
        source.close();
        // The source is readable by group and others; the copy must still end owner-only rather
        // than take the source's mode.
        QVERIFY(QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));

        QVERIFY(PrivateFile::copy(from, to));
        QCOMPARE(contents(to), QByteArray("rows"));
        QCOMPARE(QFileInfo(to).permissions(), kOwnerReadWrite);
        QVERIFY(!PrivateFile::copy(from, to)); // never over an existing file
        // A folder as the source fails, and nothing is made at the destination.
        QVERIFY(!PrivateFile::copy(dir.path(), dir.filePath(QStringLiteral("folder copy"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("folder copy"))));
    }
};

QTEST_GUILESS_MAIN(PrivateFileTest)
#include "tst_private_file.moc"

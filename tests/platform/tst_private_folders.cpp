// The program's own folders (data, cache, configuration) are private to the
// user: made 0700, closed to others when they could enter, and never reached
// through a symbolic link at their name, whose target is left as it was.

#include "fixtures/TestHelpers.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using corvane::platform::Paths;
using corvane::testing::Links;
using corvane::testing::modeOf;

class PrivateFoldersTest : public QObject {
    Q_OBJECT

private slots:
    // Each row lays out what is at "<root>/Corvane" before the folder is
    // asked for, and says whether it is then used and its mode afterwards;
    // for a link, the mode of its target, which must not change.
    void ownFolderIsPrivateAndNeverALink_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing: made private") << "missing" << true << 0700 << "";
        QTest::newRow("open to others: closed") << "folder 0755" << true << 0700 << "";
        QTest::newRow("open to all: closed") << "folder 0777" << true << 0700 << "";
        QTest::newRow("link to a folder open to all")
            << "link to 0777" << false << 0777 << "is a symbolic link";
        QTest::newRow("link to a private folder")
            << "link to 0700" << false << 0700 << "is a symbolic link";
        QTest::newRow("link to nowhere: nothing made there")
            << "dangling link" << false << -1 << "is a symbolic link";
        QTest::newRow("a file") << "file" << false << 0644 << "is not a folder";
    }

    void ownFolderIsPrivateAndNeverALink() {
        QFETCH(QString, layout);
        QFETCH(bool, used);
        QFETCH(int, modeAfter);
        QFETCH(QString, problem);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString own = root.filePath(QStringLiteral("data/Corvane"));
        const QString target = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("data"))));
        const auto folder = [](const QString& path, mode_t mode) {
            return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
        const auto link = [&] {
            return ::symlink(QFile::encodeName(target).constData(),
                             QFile::encodeName(own).constData()) == 0;
        };
        if (layout == u"folder 0755")
            QVERIFY(folder(own, 0755));
        else if (layout == u"folder 0777")
            QVERIFY(folder(own, 0777));
        else if (layout == u"link to 0777")
            QVERIFY(folder(target, 0777) && link());
        else if (layout == u"link to 0700")
            QVERIFY(folder(target, 0700) && link());
        else if (layout == u"dangling link")
            QVERIFY(link());
        else if (layout == u"file") {
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther));
        }

        const Paths paths(
            Paths::Roots{root.path(), root.filePath(QStringLiteral("data")), {}, {}, {}, {}});
        QCOMPARE(paths.appDataDirectory(), used ? own : QString());
        // Asked for with a trailing slash, a link at the name is not followed either.
        for (const QString& asked : {own, own + QLatin1Char('/')}) {
            QString error;
            QCOMPARE(Paths::ensurePrivateDirectory(asked, &error), used);
            if (!used)
                QVERIFY2(error.contains(problem) && error.contains(own), qPrintable(error));
        }
        const bool isLink = layout.contains(u"link");
        QCOMPARE(modeOf(isLink ? target : own, Links::NotFollowed), modeAfter);
        if (isLink) {
            QVERIFY(QFileInfo(own).isSymLink());
            if (modeAfter > 0)
                QVERIFY(QDir(target).isEmpty());
        }
    }

    // A folder of another user at the name is refused and left as it was,
    // even for a process that could change it (as root can).
    void anotherUsersFolderIsLeftAlone() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString own = root.filePath(QStringLiteral("Corvane"));
        QVERIFY(QDir().mkpath(own));
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0755), 0);
        QString error;
        QVERIFY(!Paths::ensurePrivateDirectory(own, uint(::geteuid()) + 1, &error));
        QVERIFY2(error.contains(QStringLiteral("belongs to another user")), qPrintable(error));
        QCOMPARE(modeOf(own, Links::NotFollowed), 0755);
    }
};

QTEST_GUILESS_MAIN(PrivateFoldersTest)
#include "tst_private_folders.moc"

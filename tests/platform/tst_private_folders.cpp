// The program's own folders (data, cache, configuration) are private to the
// user: made 0700, closed to others when they could enter. A symbolic link at
// their name (a dotfile manager's, a sync folder's) is followed to a folder of
// the user's, which is then closed to others; a link that leads nowhere or to
// something that is no folder is refused with its true reason, and its target
// is left as it was.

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
    // asked for, and says whether it is then used and its mode afterwards
    // (for a link, the mode of its target).
    void ownFolderIsPrivateThroughLinksOfTheUsers_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing: made private") << "missing" << true << 0700 << "";
        QTest::newRow("open to others: closed") << "folder 0755" << true << 0700 << "";
        QTest::newRow("open to all: closed") << "folder 0777" << true << 0700 << "";
        QTest::newRow("link to the user's folder open to all: closed")
            << "link to 0777" << true << 0700 << "";
        QTest::newRow("link to the user's folder open to others: closed")
            << "link to 0755" << true << 0700 << "";
        QTest::newRow("link to the user's private folder") << "link to 0700" << true << 0700 << "";
        QTest::newRow("chain of links to the user's folder")
            << "link to link to 0755" << true << 0700 << "";
        QTest::newRow("link to nowhere: nothing made there")
            << "dangling link" << false << -1 << "which does not exist";
        QTest::newRow("link to a file")
            << "link to file" << false << 0644 << "which is not a folder";
        QTest::newRow("a file") << "file" << false << 0644 << "is not a folder";
    }

    void ownFolderIsPrivateThroughLinksOfTheUsers() {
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
        const auto link = [](const QString& from, const QString& to) {
            return ::symlink(QFile::encodeName(to).constData(),
                             QFile::encodeName(from).constData()) == 0;
        };
        const auto file = [](const QString& path) {
            QFile made(path);
            return made.open(QIODevice::WriteOnly) &&
                   made.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
        };
        if (layout == u"folder 0755")
            QVERIFY(folder(own, 0755));
        else if (layout == u"folder 0777")
            QVERIFY(folder(own, 0777));
        else if (layout == u"link to 0777")
            QVERIFY(folder(target, 0777) && link(own, target));
        else if (layout == u"link to 0755")
            QVERIFY(folder(target, 0755) && link(own, target));
        else if (layout == u"link to 0700")
            QVERIFY(folder(target, 0700) && link(own, target));
        else if (layout == u"link to link to 0755")
            QVERIFY(folder(target, 0755) && link(target + QStringLiteral("-link"), target) &&
                    link(own, target + QStringLiteral("-link")));
        else if (layout == u"dangling link")
            QVERIFY(link(own, target));
        else if (layout == u"link to file")
            QVERIFY(file(target) && link(own, target));
        else if (layout == u"file")
            QVERIFY(file(own));

        const Paths paths(
            Paths::Roots{root.path(), root.filePath(QStringLiteral("data")), {}, {}, {}, {}});
        QCOMPARE(paths.appDataDirectory(), used ? own : QString());
        // Asked for with a trailing slash too: the same folder, the same answer.
        for (const QString& asked : {own, own + QLatin1Char('/')}) {
            QString error;
            QCOMPARE(Paths::ensurePrivateDirectory(asked, &error), used);
            if (!used)
                QVERIFY2(error.contains(problem) && error.contains(own), qPrintable(error));
            // What a store checks before it reads says the same.
            const QString readProblem = Paths::ownDirectoryProblem(asked);
            QCOMPARE(readProblem.isEmpty(), used);
            if (!used)
                QCOMPARE(readProblem, error);
        }
        const bool isLink = layout.contains(u"link");
        QCOMPARE(modeOf(isLink ? target : own), modeAfter);
        if (isLink) {
            QVERIFY(QFileInfo(own).isSymLink());
            if (modeAfter > 0 && QFileInfo(target).isDir())
                QVERIFY(QDir(target).isEmpty());
        }
    }

    // A folder of another user, at the name or where a link at it leads, is
    // refused with that reason and left as it was, even for a process that
    // could change it (as root can).
    void anotherUsersFolderIsLeftAlone_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("at the name") << false;
        QTest::newRow("through a link") << true;
    }

    void anotherUsersFolderIsLeftAlone() {
        QFETCH(bool, throughLink);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString own = root.filePath(QStringLiteral("Corvane"));
        const QString theirs = throughLink ? root.filePath(QStringLiteral("theirs")) : own;
        QVERIFY(QDir().mkpath(theirs));
        QCOMPARE(::chmod(QFile::encodeName(theirs).constData(), 0777), 0);
        if (throughLink)
            QCOMPARE(::symlink(QFile::encodeName(theirs).constData(),
                               QFile::encodeName(own).constData()),
                     0);
        QString error;
        QVERIFY(!Paths::ensurePrivateDirectory(own, uint(::geteuid()) + 1, &error));
        QVERIFY2(error.contains(QStringLiteral("belongs to another user")) && error.contains(own),
                 qPrintable(error));
        if (throughLink)
            QVERIFY2(error.contains(theirs), qPrintable(error));
        QCOMPARE(modeOf(theirs), 0777);
        QVERIFY(QDir(theirs).isEmpty());
    }
};

QTEST_GUILESS_MAIN(PrivateFoldersTest)
#include "tst_private_folders.moc"

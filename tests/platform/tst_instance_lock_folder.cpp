// Where the instance lock goes: only ever in a folder private to the user
// (the session's runtime folder, or else a folder of the program's own, which
// may be the user's link to a folder of theirs), never in one that other
// users share or could have made.

#include "fixtures/TestHelpers.h"
#include "platform/linux/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using corvane::platform::linux_impl::InstanceLock;
using corvane::testing::modeOf;

class InstanceLockFolderTest : public QObject {
    Q_OBJECT

private slots:
    // Each row lays out a runtime folder and the program's own folder (mode
    // 0: missing; -1: a plain file; -2, -3: a symbolic link to a folder of
    // mode 0777, 0700) and says which one the lock goes in ("" none) and the
    // own folder's mode afterwards (a link's target's). `foreign` makes both
    // folders another user's, as the owner the check expects is someone else.
    void onlyAPrivateFolderHoldsTheLock_data() {
        QTest::addColumn<int>("runtimeMode");
        QTest::addColumn<int>("ownMode");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("ownModeAfter");
        QTest::addColumn<QString>("problem");

        QTest::newRow("private runtime folder") << 0700 << 0 << false << "runtime" << 0 << "";
        QTest::newRow("no runtime folder: own one made private")
            << 0 << 0 << false << "own" << 0700 << "";
        QTest::newRow("runtime folder others may enter")
            << 0755 << 0 << false << "own" << 0700 << "";
        QTest::newRow("runtime folder others may write (a shared temporary folder)")
            << 01777 << 0 << false << "own" << 0700 << "";
        QTest::newRow("runtime name is a file") << -1 << 0 << false << "own" << 0700 << "";
        QTest::newRow("own folder open to others is closed to them")
            << 0 << 0755 << false << "own" << 0700 << "";
        QTest::newRow("both another user's")
            << 0700 << 0700 << true << "" << 0700 << "belongs to another user";
        QTest::newRow("own name is a file") << 0 << -1 << false << "" << -1 << "is not a folder";
        QTest::newRow("runtime folder is a link to the temporary folder")
            << -2 << 0 << false << "own" << 0700 << "";
        QTest::newRow("runtime folder is a link to a private folder")
            << -3 << 0 << false << "own" << 0700 << "";
        QTest::newRow("own folder is the user's link to their folder open to all: closed")
            << 0 << -2 << false << "own" << 0700 << "";
        QTest::newRow("own folder is the user's link to their private folder")
            << 0 << -3 << false << "own" << 0700 << "";
        QTest::newRow("own folder is a link to another user's folder")
            << 0 << -2 << true << "" << 0777 << "belongs to another user";
    }

    void onlyAPrivateFolderHoldsTheLock() {
        QFETCH(int, runtimeMode);
        QFETCH(int, ownMode);
        QFETCH(bool, foreign);
        QFETCH(QString, chosen);
        QFETCH(int, ownModeAfter);
        QFETCH(QString, problem);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const auto layOut = [](const QString& path, int mode) {
            if (mode <= -2) {
                const QString target = path + QStringLiteral("-target");
                return QDir().mkpath(target) &&
                       ::chmod(QFile::encodeName(target).constData(), mode == -2 ? 01777 : 0700) ==
                           0 &&
                       ::symlink(QFile::encodeName(target).constData(),
                                 QFile::encodeName(path).constData()) == 0;
            }
            if (mode == -1) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly);
            }
            if (mode == 0)
                return true;
            return QDir().mkpath(path) &&
                   ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
        };
        const QString runtime = root.filePath(QStringLiteral("runtime"));
        const QString own = root.filePath(QStringLiteral("data/Corvane"));
        QVERIFY(layOut(runtime, runtimeMode));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("data"))));
        QVERIFY(layOut(own, ownMode));

        const uid_t owner = foreign ? ::geteuid() + 1 : ::geteuid();
        QString said;
        const QString folder =
            InstanceLock::privateFolder(runtimeMode == 0 ? QString() : runtime, own, owner, &said);
        QCOMPARE(folder, chosen == QLatin1String("runtime") ? runtime
                         : chosen == QLatin1String("own")   ? own
                                                            : QString());
        if (folder.isEmpty())
            QVERIFY2(said.contains(problem) && said.contains(own), qPrintable(said));
        if (ownModeAfter == 0)
            QCOMPARE(modeOf(own), -1); // not made when the runtime folder will do
        else if (ownMode <= -2)
            QCOMPARE(modeOf(own + QStringLiteral("-target")) & 0777, ownModeAfter);
        else if (ownModeAfter > 0)
            QCOMPARE(modeOf(own), ownModeAfter);
        if (ownMode <= -2)
            QVERIFY(QDir(own + QStringLiteral("-target")).isEmpty());
    }

    // Without any folder to use, nothing: the lock never falls back to a
    // folder of the system's.
    void noFolderAtAllGivesNone() {
        QString said;
        QCOMPARE(InstanceLock::privateFolder({}, {}, ::geteuid(), &said), QString());
        QVERIFY(!said.isEmpty());
    }
};

QTEST_GUILESS_MAIN(InstanceLockFolderTest)
#include "tst_instance_lock_folder.moc"

// Starting an application to open a link, watched for its first moments: a
// program that cannot start, or quits at once with a failure, is reported
// with what it said; one that hands over and quits with success is not.
#include "fixtures/TestHelpers.h"
#include "platform/linux/LaunchWatch.h"
#include "platform/linux/LinuxWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::testing::writeFile;

namespace {

/// A desktop whose only browser is the shell script `body`, installed as
/// "browser.desktop" named "Browser".
struct Desktop {
    explicit Desktop(const QByteArray& body) {
        const QString program = root.path() + "/bin/browser";
        ok = writeFile(program, "#!/bin/sh\n" + body + "\n") &&
             QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner) &&
             writeFile(root.path() + "/data/applications/browser.desktop",
                       "[Desktop Entry]\nType=Application\nName=Browser\nExec=\"" +
                           program.toUtf8() + "\" %u\nMimeType=x-scheme-handler/https;\n");
    }
    LinuxWorkspace workspace() const {
        return LinuxWorkspace({root.path() + "/data"}, {root.path() + "/config"}, {});
    }
    QTemporaryDir root;
    bool ok = false;
};

/// Leftover files of the watches' error streams (in this test's own
/// temporary folder, see `whatIsReported`).
QStringList errorFiles() {
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("corvane-launch-*")}, QDir::Files | QDir::System);
}

} // namespace

class LaunchWatchTest : public QObject {
    Q_OBJECT

private slots:
    void whatIsReported_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refuses to run, as Chromium does as root")
            << QByteArray("echo 'early noise' >&2\n"
                          "echo 'Running as root without --no-sandbox is not supported.' >&2\n"
                          "exit 1")
            << true << "Running as root without --no-sandbox is not supported.";
        QTest::newRow("quits with a failure and says nothing")
            << QByteArray("exit 3") << true << "";
        QTest::newRow("killed by a signal") << QByteArray("kill -9 $$") << true << "";
        QTest::newRow("hands the link to its running instance")
            << QByteArray("echo 'Opening in existing browser session.' >&2\nexit 0") << false << "";
    }
    void whatIsReported() {
        QFETCH(QByteArray, body);
        QFETCH(bool, reported);
        QFETCH(QString, reason);
        Desktop desktop(body);
        QVERIFY(desktop.ok);
        // A temporary folder of this case's own: other programs' files in
        // the shared one do not count.
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const QString ownTemporary = desktop.root.path() + "/tmp";
        QVERIFY(QDir().mkpath(ownTemporary));
        qputenv("TMPDIR", ownTemporary.toUtf8());
        const auto restore = qScopeGuard([&tmpdir] {
            if (tmpdir.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpdir);
        });
        LinuxWorkspace workspace = desktop.workspace();
        QList<LaunchFailure> failures;
        workspace.setLaunchFailureHandler(
            [&failures](const LaunchFailure& failure) { failures.append(failure); });
        QVERIFY(workspace.openURL(QStringLiteral("https://example.org/"),
                                  QStringLiteral("browser.desktop")));
        QCOMPARE(LaunchWatch::watching(), 1);
        QTRY_COMPARE(LaunchWatch::watching(), 0); // it quit, so the watch ends
        QCoreApplication::processEvents();        // a report comes on a later turn
        if (!reported) {
            QVERIFY(failures.isEmpty());
        } else {
            QCOMPARE(failures.size(), 1);
            QCOMPARE(failures.first().kind, LaunchFailure::Kind::QuitAtOnce);
            QCOMPARE(failures.first().application, QStringLiteral("Browser"));
            QCOMPARE(failures.first().reason, reason);
        }
        QCOMPARE(errorFiles(), QStringList()); // nothing of the error stream is left
    }

    void aProgramThatCannotStartIsReported() {
        QTemporaryDir root;
        QVERIFY(writeFile(root.path() + "/data/applications/gone.desktop",
                          "[Desktop Entry]\nType=Application\nName=Gone\nExec=" +
                              root.path().toUtf8() + "/bin/gone %u\n"));
        LinuxWorkspace workspace({root.path() + "/data"}, {root.path() + "/config"}, {});
        QList<LaunchFailure> failures;
        workspace.setLaunchFailureHandler(
            [&failures](const LaunchFailure& failure) { failures.append(failure); });
        QVERIFY(!workspace.openURL(QStringLiteral("https://example.org/"),
                                   QStringLiteral("gone.desktop")));
        QVERIFY(failures.isEmpty()); // told on a later turn, not inside the call
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.first().kind, LaunchFailure::Kind::NotStarted);
        QCOMPARE(failures.first().application, QStringLiteral("Gone"));
        QVERIFY(failures.first().reason.contains(QStringLiteral("/bin/gone")));
    }

    // A program still running when the watch ends is left running and no
    // longer watched.
    void aProgramThatKeepsRunningIsLeftAlone() {
        QTemporaryDir root;
        const QString marker = root.path() + "/running";
        const QString program = root.path() + "/browser";
        QVERIFY(writeFile(program, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\nwhile [ -e '" +
                                       marker.toUtf8() + "' ]; do sleep 0.05; done\nexit 1\n"));
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QList<LaunchFailure> failures;
        QVERIFY(LaunchWatch::start(
            {program}, QStringLiteral("Browser"),
            [&failures](const LaunchFailure& failure) { failures.append(failure); },
            std::chrono::milliseconds(200)));
        QTRY_VERIFY(QFile::exists(marker));
        QTRY_COMPARE(LaunchWatch::watching(), 0);
        QVERIFY(QFile::exists(marker)); // still running
        QVERIFY(failures.isEmpty());
        QFile::remove(marker); // lets it end
    }
};

QTEST_GUILESS_MAIN(LaunchWatchTest)
#include "tst_launch_watch.moc"

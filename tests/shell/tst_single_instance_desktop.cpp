// Starting the real program on a real X desktop (Xvfb, openbox and a D-Bus
// session of the test's own): the lock in the runtime folder and the bus name
// that keep one program running. A lock nobody can read is no reason to stay
// down; a hand-over whose running program ends meanwhile is carried out by
// the new start; a second session that shares the runtime folder is told
// what stands in its way; options the program does not know end the start.

#include "fixtures/DesktopSession.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"
#include "platform/linux/X11Windows.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using corvane::platform::linux_impl::DBusApplication;
using corvane::platform::linux_impl::X11Windows;
using corvane::testing::fileContents;
using corvane::testing::writeFile;

namespace {

const QString kLockName = QStringLiteral("io.corvane.Corvane.lock");

/// The process that owns the program's bus name on the test's bus; 0: none.
qint64 busNameOwner() {
    const QDBusReply<uint> pid =
        QDBusConnection::sessionBus().interface()->servicePid(DBusApplication::serviceName());
    return pid.isValid() ? qint64(pid.value()) : 0;
}

/// Whether a managed window of process `pid` whose title ends with `suffix`
/// is on screen.
bool showsWindowEndingWith(qint64 pid, const QString& suffix) {
    for (const auto& window : X11Windows::clientWindows()) {
        if (window.processIdentifier == pid && X11Windows::title(window.window).endsWith(suffix) &&
            corvane::fixtures::isViewable(window.window))
            return true;
    }
    return false;
}

/// The process id a `QLockFile` at `path` names (its first line); 0: none.
qint64 lockOwner(const QString& path) {
    return fileContents(path).split('\n').value(0).toLongLong();
}

} // namespace

class SingleInstanceDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    int runtimes_ = 0;

    /// A runtime folder of its own for one case, private as a session's is.
    QString newRuntimeFolder() {
        const QString folder = root_.filePath(QStringLiteral("runtime-%1").arg(++runtimes_));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    /// The program's environment: the test's home, X display and bus unless
    /// `busAddress` names another ("" for none at all).
    QProcessEnvironment environment(const QString& runtime,
                                    const std::optional<QString>& busAddress = std::nullopt) const {
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (busAddress)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       busAddress->isEmpty()
                           ? QStringLiteral("unix:path=") + root_.filePath(QStringLiteral("no-bus"))
                           : *busAddress);
        return env;
    }

    /// Starts the program; it is ended with the test.
    std::unique_ptr<QProcess> start(const QProcessEnvironment& env,
                                    const QStringList& arguments = {}) {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->start(QStringLiteral(CORVANE_BINARY), arguments);
        if (program->waitForStarted(10000))
            corvane::fixtures::endWithTheTest(*program);
        return program;
    }

    /// Runs the program to its end (at most `timeoutMs`); false when it kept running.
    static bool runToEnd(QProcess& program, int timeoutMs = 60000) {
        const bool ended = QTest::qWaitFor(
            [&program] { return program.state() == QProcess::NotRunning; }, timeoutMs);
        if (!ended)
            corvane::fixtures::endProcessGroup(program);
        return ended;
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        // A recorded activation shortcut and no first launch: the program
        // starts without any window of its own.
        QVERIFY(writeFile(home_ + QStringLiteral("/.config/Corvane/defaults.plist"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict>\n"
                          "<key>KeyboardShortcuts_activateCorvane</key>"
                          "<string>Ctrl+Alt+K</string>\n"
                          "<key>isFirstLaunch</key><false/>\n"
                          "</dict></plist>\n"));
        QCOMPARE(busNameOwner(), 0);
    }

    // A lock in the runtime folder that no live program holds and that cannot
    // be read (a kill between making and writing it leaves it empty) is taken
    // over, with or without a session bus: the program starts and the lock
    // names it. An empty one just made is given a moment first.
    void unreadableLockIsTakenOver_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("withBus");
        QTest::newRow("empty, old, no bus") << QByteArray() << true << false;
        QTest::newRow("empty, just made, no bus") << QByteArray() << false << false;
        QTest::newRow("garbage, no bus")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17) << true << false;
        QTest::newRow("cut short, no bus") << QByteArray("4194") << true << false;
        QTest::newRow("empty, with the bus") << QByteArray() << true << true;
        QTest::newRow("garbage, with the bus") << QByteArray("not a lock\n") << false << true;
    }

    void unreadableLockIsTakenOver() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, old);
        QFETCH(bool, withBus);
        const QString runtime = newRuntimeFolder();
        const QString lock = runtime + QLatin1Char('/') + kLockName;
        QVERIFY(writeFile(lock, contents));
        if (old) {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
        std::unique_ptr<QProcess> program =
            start(environment(runtime, withBus ? std::nullopt : std::optional<QString>(QString())));
        QVERIFY(program->state() == QProcess::Running);
        const qint64 pid = program->processId();
        QTRY_VERIFY_WITH_TIMEOUT(lockOwner(lock) == pid || program->state() != QProcess::Running,
                                 30000);
        QVERIFY2(program->state() == QProcess::Running,
                 program->readAllStandardError().constData());
        if (withBus)
            QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), pid, 30000);
        corvane::fixtures::endProcessGroup(*program);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // A session that ends sends SIGTERM: the program quits as its Quit
    // command does (its stores finish their writes) and ends by itself, its
    // lock and bus name given back, instead of being cut off by the signal.
    void endOfSessionQuitsAsTheQuitCommandDoes() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> program = start(environment(runtime));
        QVERIFY(program->state() == QProcess::Running);
        const qint64 pid = program->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), pid, 30000);
        program->terminate();
        QVERIFY(runToEnd(*program, 30000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
        QVERIFY(!QFile::exists(runtime + QLatin1Char('/') + kLockName));
    }

    // A lock that cannot be read but that a live program holds (its advisory
    // lock) is not taken: the start ends and says which file stands in its way.
    void heldUnreadableLockEndsTheStartNamingTheFile() {
        const QString runtime = newRuntimeFolder();
        const QString lock = runtime + QLatin1Char('/') + kLockName;
        QVERIFY(writeFile(lock, "garbage"));
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        std::unique_ptr<QProcess> program =
            start(environment(runtime, std::optional<QString>(QString())));
        const bool ended = runToEnd(*program);
        ::close(fd);
        QVERIFY2(ended, "the program started beside a live holder of its lock");
        QCOMPARE(program->exitCode(), 1);
        const QString errors = QString::fromUtf8(program->readAllStandardError());
        QVERIFY2(errors.contains(lock) && errors.count(QLatin1Char('\n')) == 1, qPrintable(errors));
        QCOMPARE(fileContents(lock), QByteArray("garbage"));
    }

    // The running program stops answering and is killed while a second start
    // waits for it to take a link: the second start takes the bus name and
    // carries the link out itself (here: the settings window comes up).
    void handOverToAProgramThatEndsIsCarriedOut() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> first = start(environment(runtime));
        const qint64 firstPid = first->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), firstPid, 30000);

        // Watches the bus for the hand-over's call.
        QProcess monitor;
        monitor.start(
            QStringLiteral("dbus-monitor"),
            {QStringLiteral("--session"),
             QStringLiteral("type='method_call',interface='org.freedesktop.Application'")});
        QVERIFY(monitor.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(monitor);
        QByteArray watched;
        // dbus-monitor says it has become a monitor before anything else.
        QVERIFY(QTest::qWaitFor(
            [&] { return (watched += monitor.readAllStandardOutput()).contains("NameLost"); },
            10000));

        QCOMPARE(::kill(pid_t(firstPid), SIGSTOP), 0);
        std::unique_ptr<QProcess> second =
            start(environment(runtime), {QStringLiteral("cv://settings")});
        const qint64 secondPid = second->processId();
        const bool called = QTest::qWaitFor(
            [&] { return (watched += monitor.readAllStandardOutput()).contains("member=Open"); },
            30000);
        ::kill(pid_t(firstPid), SIGKILL);
        corvane::fixtures::endProcessGroup(monitor);
        QVERIFY2(called, watched.constData());
        QVERIFY(first->waitForFinished(10000));

        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), secondPid, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(showsWindowEndingWith(secondPid, QStringLiteral("General")),
                                 30000);
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(lockOwner(runtime + QLatin1Char('/') + kLockName), secondPid);
        const QString errors = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("did not answer")), qPrintable(errors));
        corvane::fixtures::endProcessGroup(*second);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // A second session with a bus of its own but the runtime folder (and so
    // the home and its stores) of the first: the program of the first session
    // cannot be reached, and the second start ends saying so and naming the
    // lock, never claiming that there is no session bus.
    void secondSessionSharingTheRuntimeFolderIsToldSo() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> first = start(environment(runtime));
        const qint64 firstPid = first->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), firstPid, 30000);
        const QString lock = runtime + QLatin1Char('/') + kLockName;
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(lock), firstPid, 30000);

        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--print-address"),
                      QStringLiteral("--nofork")});
        QVERIFY(daemon.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(daemon);
        QVERIFY(QTest::qWaitFor([&daemon] { return daemon.canReadLine(); }, 10000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

        std::unique_ptr<QProcess> second = start(environment(runtime, address));
        const bool ended = runToEnd(*second);
        corvane::fixtures::endProcessGroup(daemon);
        QVERIFY2(ended, "a second program ran beside the first on the same stores");
        QCOMPARE(second->exitCode(), 1);
        const QStringList lines = QString::fromUtf8(second->readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("another session")) &&
                     lines.first().contains(lock) &&
                     lines.first().contains(QString::number(firstPid)) &&
                     !lines.first().contains(QStringLiteral("without a session bus")),
                 qPrintable(lines.first()));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(busNameOwner(), firstPid);
        corvane::fixtures::endProcessGroup(*first);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // Options the program does not know end the start at once: the usage on
    // the error output and exit code 2, and no program starts.
    void unknownOptionsPrintTheUsageAndEnd_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--bogus") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("-hv, bundled") << QStringList{QStringLiteral("-hv")};
        QTest::newRow("after a link")
            << QStringList{QStringLiteral("cv://settings"), QStringLiteral("-x")};
        QTest::newRow("beside --help")
            << QStringList{QStringLiteral("--help"), QStringLiteral("--verbose")};
        QTest::newRow("--help=all") << QStringList{QStringLiteral("--help=all")};
    }

    void unknownOptionsPrintTheUsageAndEnd() {
        QFETCH(QStringList, arguments);
        std::unique_ptr<QProcess> program = start(environment(newRuntimeFolder()), arguments);
        QVERIFY(runToEnd(*program, 30000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 2);
        const QString errors = QString::fromUtf8(program->readAllStandardError());
        QVERIFY2(errors.startsWith(QStringLiteral("corvane: unknown option ")) &&
                     errors.contains(QStringLiteral("\nUsage: corvane [URL...]\n")),
                 qPrintable(errors));
        QVERIFY(program->readAllStandardOutput().isEmpty());
        QCOMPARE(busNameOwner(), 0);
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QApplication, SingleInstanceDesktopTest>(argc, argv);
}

#include "tst_single_instance_desktop.moc"

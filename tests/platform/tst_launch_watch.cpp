// Starting an application to open a link, watched for its first moments: a
// program that cannot start, or quits at once with a failure, is reported
// with the line that says why; one that hands over and quits with success is
// not. What a program writes on its error stream after the watch (also after
// this process quit, or was killed during the watch) is kept nowhere, and the
// program goes on writing. The program gets no descriptor above 2.
#include "fixtures/TestHelpers.h"
#include "platform/linux/LaunchWatch.h"
#include "platform/linux/LinuxWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::testing::fileContents;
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

/// Sets TMPDIR to `path` until it goes.
class OwnTemporaryFolder {
public:
    explicit OwnTemporaryFolder(const QString& path)
        : before_(qgetenv("TMPDIR")) {
        ok = QDir().mkpath(path);
        qputenv("TMPDIR", path.toUtf8());
    }
    ~OwnTemporaryFolder() {
        if (before_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before_);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
    bool ok = false;

private:
    QByteArray before_;
};

/// The text of the symbolic link at `path`, as it is.
QString linkText(const QString& path) {
    char text[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return size < 0 ? QString() : QFile::decodeName(QByteArray(text, size));
}

/// A program that writes on its error stream without end, 8 KB at a time,
/// counting its writes in the file "beats" (its process id in "pid"), in a
/// folder of its own; killed when it goes.
struct Chatter {
    Chatter() {
        const QByteArray folder = root.path().toUtf8();
        ok = writeFile(program(),
                       "#!/bin/sh\necho $$ > '" + folder +
                           "/pid'\nn=0\nwhile :; do\n"
                           "  printf '%8191s\\n' '' >&2\n  n=$((n + 1))\n"
                           "  echo $n > '" +
                           folder + "/beats'\n  sleep 0.01\ndone\n",
                       true);
    }
    ~Chatter() {
        if (pid() > 0)
            ::kill(pid(), SIGKILL);
    }
    Chatter(const Chatter&) = delete;
    Chatter& operator=(const Chatter&) = delete;

    QString program() const { return root.path() + "/chatter"; }
    pid_t pid() const { return pid_t(fileContents(root.path() + "/pid").trimmed().toInt()); }
    int beats() const { return fileContents(root.path() + "/beats").trimmed().toInt(); }
    bool isRunning() const { return pid() > 0 && ::kill(pid(), 0) == 0; }
    /// What its error stream is: "pipe:[<inode>]" for a pipe.
    QString errorStream() const { return linkText(QStringLiteral("/proc/%1/fd/2").arg(pid())); }

    QTemporaryDir root;
    bool ok = false;
};

/// What this process's open descriptors refer to.
QSet<QString> ownDescriptors() {
    QSet<QString> targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        targets.insert(linkText(fds.filePath(fd)));
    return targets;
}

/// The program's error stream after the watch: a pipe that this process
/// holds no end of, read to the end by another process (the program writes
/// far more than a pipe holds, and goes on), with no file left.
void checkNothingIsKept(const Chatter& chatter) {
    QVERIFY(chatter.isRunning());
    const QString stream = chatter.errorStream();
    QVERIFY2(stream.startsWith(QStringLiteral("pipe:")), qPrintable(stream));
    QVERIFY(!ownDescriptors().contains(stream));
    const int before = chatter.beats();
    // 40 writes of 8 KB: five times what a pipe holds unread.
    QTRY_VERIFY_WITH_TIMEOUT(chatter.beats() >= before + 40, 30000);
    QVERIFY(chatter.isRunning());
    QCOMPARE(errorFiles(), QStringList());
}

/// Run as a program of its own: starts `program` (the second argument) under
/// a long watch and calls `watched` once, when the program has written and
/// is watched still.
int launchUnderTheWatch(int argc, char** argv, const std::function<void()>& watched) {
    QCoreApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const QString beats = QFileInfo(program).absolutePath() + "/beats";
    if (!LaunchWatch::start(
            {program}, QStringLiteral("Chatter"), [](const LaunchFailure&) {},
            std::chrono::minutes(10)))
        return 2;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (fileContents(beats).trimmed().toInt() >= 3 && LaunchWatch::watching() == 1) {
            poll.stop();
            watched();
        }
    });
    poll.start(10);
    return app.exec();
}

/// `quittingDuringTheWatchKeepsNothing`: quits while the program is watched.
int launchAndQuit(int argc, char** argv) {
    return launchUnderTheWatch(argc, argv, [] { QCoreApplication::quit(); });
}

/// `killedDuringTheWatchTheProgramLivesOn`: says that the program is watched
/// by making the file `ready` (the third argument), then waits to be killed.
int launchAndWait(int argc, char** argv) {
    const QString ready = QString::fromLocal8Bit(argv[3]);
    return launchUnderTheWatch(argc, argv, [ready] { writeFile(ready, "watching\n"); });
}

/// Run as the started program (`startedProgramGetsNoDescriptorAbove2`):
/// writes the numbers of its open descriptors, one a line, to `file`.
int listDescriptors(const char* file) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 2;
    QByteArray numbers;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && name.toInt() != ::dirfd(folder))
            numbers += name + '\n';
    }
    ::closedir(folder);
    FILE* out = std::fopen(file, "w");
    if (!out)
        return 2;
    std::fputs(numbers.constData(), out);
    return std::fclose(out) == 0 ? 0 : 2;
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
        QTest::newRow("Chromium as root, between other errors and a warning")
            << QByteArray("echo '[2245:2260:1214/052310.470001:ERROR:bus.cc(407)] Failed to "
                          "connect to the bus: Could not parse server address' >&2\n"
                          "echo '[2245:2245:1214/052310.481262:ERROR:content/browser/zygote_host/"
                          "zygote_host_impl_linux.cc(100)] Running as root without "
                          "--no-sandbox is not supported. See https://crbug.com/638180.' >&2\n"
                          "echo '[2245:2245:1214/052310.490000:WARNING:sandbox_linux.cc(418)] "
                          "InitializeSandbox() called with multiple threads' >&2\n"
                          "exit 1")
            << true
            << "Running as root without --no-sandbox is not supported. See "
               "https://crbug.com/638180.";
        QTest::newRow("a failed check, then its stack trace")
            << QByteArray("echo '[9:9:ERROR:gpu_init.cc(12)] Passthrough is not supported' >&2\n"
                          "echo '[9:9:1214/052310.5:FATAL:browser_main.cc(51)] Check failed: "
                          "display.' >&2\n"
                          "echo '#0 0x55d5c0a1 base::debug::CollectStackTrace()' >&2\n"
                          "echo '#1 0x55d5c0b2 logging::LogMessage::~LogMessage()' >&2\n"
                          "exit 1")
            << true << "Check failed: display.";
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
        const OwnTemporaryFolder temporary(desktop.root.path() + "/tmp");
        QVERIFY(temporary.ok);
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

    // A program that writes on its error stream without pause, still running
    // when its watch ends.
    void outputAfterTheWatchIsKeptNowhere() {
        Chatter chatter;
        QVERIFY(chatter.ok);
        const OwnTemporaryFolder temporary(chatter.root.path() + "/tmp");
        QVERIFY(temporary.ok);
        QList<LaunchFailure> failures;
        QVERIFY(LaunchWatch::start(
            {chatter.program()}, QStringLiteral("Chatter"),
            [&failures](const LaunchFailure& failure) { failures.append(failure); },
            std::chrono::milliseconds(300)));
        QTRY_VERIFY(chatter.beats() > 0);
        QTRY_COMPARE(LaunchWatch::watching(), 0);
        checkNothingIsKept(chatter);
        QVERIFY(failures.isEmpty());
    }

    // This process quits while the program is watched: the program keeps
    // running and writing, and nothing of its output stays behind.
    void quittingDuringTheWatchKeepsNothing() {
        Chatter chatter;
        QVERIFY(chatter.ok);
        const OwnTemporaryFolder temporary(chatter.root.path() + "/tmp");
        QVERIFY(temporary.ok);
        QProcess quitter;
        quitter.setProgram(QCoreApplication::applicationFilePath());
        quitter.setArguments({QStringLiteral("--launch-and-quit"), chatter.program()});
        quitter.setProcessChannelMode(QProcess::ForwardedChannels);
        quitter.start();
        QVERIFY(quitter.waitForFinished(60000));
        QCOMPARE(quitter.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitter.exitCode(), 0);
        checkNothingIsKept(chatter);
    }

    // This process is killed (SIGKILL) while the program is watched: the
    // program keeps running and writing far more than a pipe holds, read by
    // a process that lives on, and nothing of its output stays behind.
    void killedDuringTheWatchTheProgramLivesOn() {
        Chatter chatter;
        QVERIFY(chatter.ok);
        const OwnTemporaryFolder temporary(chatter.root.path() + "/tmp");
        QVERIFY(temporary.ok);
        const QString ready = chatter.root.path() + "/watching";
        QProcess watcher;
        watcher.setProgram(QCoreApplication::applicationFilePath());
        watcher.setArguments({QStringLiteral("--launch-and-wait"), chatter.program(), ready});
        watcher.setProcessChannelMode(QProcess::ForwardedChannels);
        watcher.start();
        QVERIFY(watcher.waitForStarted(10000));
        const bool watching = QTest::qWaitFor(
            [&] { return QFile::exists(ready) || watcher.state() != QProcess::Running; }, 60000);
        QVERIFY(watching && watcher.state() == QProcess::Running);
        QCOMPARE(::kill(pid_t(watcher.processId()), SIGKILL), 0);
        QVERIFY(watcher.waitForFinished(10000));
        QCOMPARE(watcher.exitStatus(), QProcess::CrashExit);
        checkNothingIsKept(chatter);
    }

    // The started program has no descriptor above 2: none of this process's
    // (its own are all close-on-exec) and none that its parent left open to
    // it without close-on-exec, as the one opened here is.
    void startedProgramGetsNoDescriptorAbove2() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const int inherited = ::open("/dev/null", O_RDONLY); // no O_CLOEXEC, on purpose
        QVERIFY(inherited > 2);
        const QString list = root.filePath(QStringLiteral("descriptors"));
        QList<LaunchFailure> failures;
        const bool started = LaunchWatch::start(
            {QCoreApplication::applicationFilePath(), QStringLiteral("--list-descriptors"), list},
            QStringLiteral("Lister"),
            [&failures](const LaunchFailure& failure) { failures.append(failure); },
            std::chrono::seconds(30));
        ::close(inherited);
        QVERIFY(started);
        QTRY_COMPARE_WITH_TIMEOUT(LaunchWatch::watching(), 0, 30000);
        QCoreApplication::processEvents();
        QVERIFY(failures.isEmpty());
        QStringList descriptors =
            QString::fromUtf8(fileContents(list)).split(u'\n', Qt::SkipEmptyParts);
        descriptors.sort();
        QCOMPARE(descriptors,
                 (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--launch-and-quit") == 0)
        return launchAndQuit(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--launch-and-wait") == 0)
        return launchAndWait(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--list-descriptors") == 0)
        return listDescriptors(argv[2]);
    QCoreApplication app(argc, argv);
    LaunchWatchTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_launch_watch.moc"

// A browser the real program starts for a link, on a real X desktop (Xvfb,
// openbox and a D-Bus session of the test's own), outlives the program: the
// program is killed (SIGKILL) while it still watches the browser's first
// moments, and the browser goes on writing its error stream, far more than a
// pipe holds. The browser gets no descriptor above 2, not even one the
// program's own parent left open to it.

#include "fixtures/DesktopSession.h"
#include "fixtures/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using corvane::fixtures::busNameOwner;
using corvane::testing::fileContents;
using corvane::testing::writeFile;

namespace {

/// The text of the symbolic link at `path`, as it is.
QString linkText(const QString& path) {
    char text[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return size < 0 ? QString() : QFile::decodeName(QByteArray(text, size));
}

/// A browser that writes on its error stream without end, 8 KB at a time,
/// counting its writes in the file "beats" (its process id in "pid"), in
/// `folder`; killed when it goes.
struct ChattyBrowser {
    explicit ChattyBrowser(const QString& folder)
        : folder(folder) {
        const QByteArray at = folder.toUtf8();
        ok = writeFile(program(),
                       "#!/bin/sh\necho $$ > '" + at +
                           "/pid'\nn=0\nwhile :; do\n"
                           "  printf '%8191s\\n' '' >&2\n  n=$((n + 1))\n"
                           "  echo $n > '" +
                           at + "/beats'\n  sleep 0.01\ndone\n",
                       true);
    }
    ~ChattyBrowser() {
        if (pid() > 0)
            ::kill(pid(), SIGKILL);
    }
    ChattyBrowser(const ChattyBrowser&) = delete;
    ChattyBrowser& operator=(const ChattyBrowser&) = delete;

    QString program() const { return folder + "/chatty-browser"; }
    pid_t pid() const { return pid_t(fileContents(folder + "/pid").trimmed().toInt()); }
    int beats() const { return fileContents(folder + "/beats").trimmed().toInt(); }
    bool isRunning() const { return pid() > 0 && ::kill(pid(), 0) == 0; }
    /// What its descriptor `fd` refers to ("pipe:[<inode>]" for a pipe).
    QString descriptor(const QString& fd) const {
        return linkText(QStringLiteral("/proc/%1/fd/%2").arg(pid()).arg(fd));
    }
    QStringList descriptors() const {
        return QDir(QStringLiteral("/proc/%1/fd").arg(pid()))
            .entryList(QDir::System | QDir::NoDotAndDotDot);
    }

    QString folder;
    bool ok = false;
};

} // namespace

class StartedBrowserDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;

private slots:
    void programKilledDuringTheWatchLeavesTheBrowserRunning() {
        QVERIFY(root_.isValid());
        const QString home = root_.filePath(QStringLiteral("home"));
        ChattyBrowser browser(root_.path());
        QVERIFY(browser.ok);
        QVERIFY(writeFile(home + QStringLiteral("/.local/share/applications/google-chrome.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Google Chrome (stub)\n"
                          "Exec=" +
                              browser.program().toUtf8() +
                              " %U\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"));
        QVERIFY(corvane::fixtures::writeQuietDefaults(home));

        // A descriptor the program's parent leaves open to it without
        // close-on-exec, as a careless launcher does.
        const QString leaked = root_.filePath(QStringLiteral("left-open-by-the-parent"));
        QVERIFY(writeFile(leaked, "not the browser's\n"));
        const int inherited = ::open(QFile::encodeName(leaked).constData(), O_RDONLY);
        QVERIFY(inherited > 2);
        QProcess corvane;
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        corvane.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane.setProcessEnvironment(env);
        corvane.setProcessChannelMode(QProcess::ForwardedChannels);
        corvane::fixtures::endWithTheTest(corvane);
        corvane.start();
        const bool started = corvane.waitForStarted(10000);
        ::close(inherited);
        QVERIFY(started);
        const qint64 pid = corvane.processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), pid, 30000);

        const QDBusMessage open = corvane::fixtures::openInRunningProgram(
            QStringLiteral("cv://open?app=com.google.Chrome&url=https://x.example/"));
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        // The browser has written; the program watches it for seconds yet.
        QTRY_VERIFY_WITH_TIMEOUT(browser.beats() >= 3, 15000);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(corvane.waitForFinished(10000));

        QVERIFY(browser.isRunning());
        const QString stream = browser.descriptor(QStringLiteral("2"));
        QVERIFY2(stream.startsWith(QStringLiteral("pipe:")), qPrintable(stream));
        const int before = browser.beats();
        // 40 writes of 8 KB: five times what a pipe holds unread.
        QTRY_VERIFY_WITH_TIMEOUT(browser.beats() >= before + 40, 30000);
        QVERIFY(browser.isRunning());
        // Above 2 only what the shell opens itself: the script it runs.
        for (const QString& fd : browser.descriptors()) {
            if (fd.toInt() > 2)
                QCOMPARE(browser.descriptor(fd), browser.program());
        }
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, StartedBrowserDesktopTest>(argc,
                                                                                         argv);
}

#include "tst_started_browser_desktop.moc"

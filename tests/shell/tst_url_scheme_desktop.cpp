// The program's URL schemes on a real desktop with no desktop environment:
// the test starts Xvfb, openbox and a D-Bus session itself, installs the
// program's own desktop entry into a private data folder, makes it the
// handler of "corvane" and "cv" with `xdg-mime default`, and starts the real
// `corvane` program. Each link is then opened with `xdg-open`, whose generic
// path starts `corvane <url>` from the desktop entry; that second program
// hands the URL to the running one over the bus and ends, and the test sees
// the running program act: a stub browser gets an "open" link's target whole,
// the settings window comes up, an install link downloads from a loopback
// server into the synced store, or asks first for a script; links whose file
// is no command raise one alert, which leaves the palette taking keys.

#include "fixtures/DesktopSession.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using corvane::fixtures::DesktopSession;
using corvane::platform::linux_impl::DBusApplication;
using corvane::testing::LoopbackHttpServer;

using corvane::fixtures::busNameOwner;
using corvane::testing::writeFile;

namespace {

const QString kEntryId = QStringLiteral("io.corvane.Corvane.desktop");
using corvane::fixtures::keysym::kEscape;

QString fileText(const QString& path) {
    return QString::fromUtf8(corvane::testing::fileContents(path));
}

/// The result of one run of a desktop tool.
struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

} // namespace

class UrlSchemeDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    QString browserLog_;
    QProcess corvane_;
    qint64 corvanePid_ = 0;
    LoopbackHttpServer server_;

    /// A plain X session: the private folders, the folder holding `corvane`
    /// first on the path, and none of the variables by which xdg-utils
    /// recognise a desktop environment, so `xdg-open` takes its generic path.
    /// Should the handler not be found, its browser fallback fails instead of
    /// starting some browser with the link.
    QProcessEnvironment sessionEnvironment() const {
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("PATH"), root_.filePath(QStringLiteral("bin")) +
                                               QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
              "LXQT_SESSION_CONFIG", "DESKTOP", "XDG_MENU_PREFIX"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("BROWSER"), QStringLiteral("false"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    ToolRun runTool(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& env) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        ToolRun run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(3000);
            run.errors = QStringLiteral("did not finish in 30 s");
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        run.errors = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    /// `xdg-open url` as a user's other program runs it; its trace tells the
    /// path it took.
    ToolRun xdgOpen(const QString& url) const {
        QProcessEnvironment env = sessionEnvironment();
        env.insert(QStringLiteral("XDG_UTILS_DEBUG_LEVEL"), QStringLiteral("2"));
        return runTool(QStringLiteral("xdg-open"), {url}, env);
    }

    QStringList browserArguments() const {
        return fileText(browserLog_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// The titles of the program's windows on screen.
    QStringList programWindowTitles() const {
        return corvane::fixtures::viewableWindowTitles(corvanePid_);
    }

    QString syncedValues() const {
        return fileText(home_ + QStringLiteral("/.local/share/Corvane/synced-values.json"));
    }

    /// Opens `url` with xdg-open and checks that it went the generic way and
    /// that the program it started handed the URL over and ended.
    void openThroughTheDesktop(const QString& url) {
        const ToolRun run = xdgOpen(url);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("Selected DE generic")),
                 qPrintable(run.errors));
        // The running program still holds the bus: the new one did not take over.
        QCOMPARE(busNameOwner(), corvanePid_);
        QCOMPARE(corvane_.state(), QProcess::Running);
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        QVERIFY(server_.isListening());
        home_ = root_.filePath(QStringLiteral("home"));
        const QString applications = home_ + QStringLiteral("/.local/share/applications/");

        // `corvane` on the path, as an installed program is, and its own
        // desktop entry in the private data folder.
        QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("bin"))));
        QVERIFY(QFile::link(QStringLiteral(CORVANE_BINARY),
                            root_.filePath(QStringLiteral("bin/corvane"))));
        QVERIFY(QDir().mkpath(applications));
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_DESKTOP_ENTRY), applications + kEntryId));

        // The entry becomes the handler of both schemes the way a user (or a
        // package's install script) makes it one.
        const ToolRun registered = runTool(QStringLiteral("xdg-mime"),
                                           {QStringLiteral("default"), kEntryId,
                                            QStringLiteral("x-scheme-handler/corvane"),
                                            QStringLiteral("x-scheme-handler/cv")},
                                           sessionEnvironment());
        QVERIFY2(registered.exitCode == 0, qPrintable(registered.errors));
        QVERIFY(fileText(home_ + QStringLiteral("/.config/mimeapps.list"))
                    .contains(QStringLiteral("x-scheme-handler/cv=") + kEntryId));
        for (const char* scheme : {"corvane", "cv"}) {
            const ToolRun query =
                runTool(QStringLiteral("xdg-mime"),
                        {QStringLiteral("query"), QStringLiteral("default"),
                         QStringLiteral("x-scheme-handler/") + QLatin1String(scheme)},
                        sessionEnvironment());
            QCOMPARE(query.output, kEntryId);
        }

        // A browser that writes each argument it is started with on a line.
        browserLog_ = home_ + QStringLiteral("/browser-arguments.txt");
        const QString stub = home_ + QStringLiteral("/stub-browser");
        QVERIFY(writeFile(stub,
                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                              browserLog_.toUtf8() + "\"; done\n",
                          true));
        QVERIFY(writeFile(applications + QStringLiteral("google-chrome.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Google Chrome (stub)\n"
                          "Exec=" +
                              stub.toUtf8() +
                              " %U\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"));

        // A recorded activation shortcut and no first launch: no window of the
        // program is up before a link asks for one.
        QVERIFY(corvane::fixtures::writeQuietDefaults(home_));

        // A search command of the user's whose keyword, typed into the
        // palette, opens a page in the stub browser: what shows that typing
        // reached the palette's field.
        const QJsonArray searches{QJsonObject{
            {QStringLiteral("name"), QStringLiteral("Typed Into The Palette")},
            {QStringLiteral("keyword"), QStringLiteral("TYPED")},
            {QStringLiteral("template"),
             QStringLiteral("cv://open?app=com.google.Chrome&url=https://typed.example/")}}};
        const QJsonObject synced{
            {QStringLiteral("searchCommands"),
             QString::fromUtf8(QJsonDocument(searches).toJson(QJsonDocument::Compact))}};
        QVERIFY(writeFile(home_ + QStringLiteral("/.local/share/Corvane/synced-values.json"),
                          QJsonDocument(synced).toJson()));

        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane::fixtures::endWithTheTest(corvane_);
        corvane_.setProcessEnvironment(sessionEnvironment());
        corvane_.setProcessChannelMode(QProcess::ForwardedChannels);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(5000));
        corvanePid_ = corvane_.processId();
        QTRY_VERIFY_WITH_TIMEOUT(busNameOwner() == corvanePid_, 20000);
    }

    void cleanupTestCase() {
        corvane_.terminate();
        if (!corvane_.waitForFinished(5000))
            corvane_.kill();
    }

    // A page address with its own query and fragment, pasted unescaped last
    // in the link, passes the shell, xdg-open and the hand-over whole.
    void openLinkReachesTheBrowserWhole() {
        openThroughTheDesktop(
            QStringLiteral("cv://open?app=com.google.Chrome&url=https://x.example/a?b=1&c=2#frag"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(browserArguments(),
                                  QStringList{QStringLiteral("https://x.example/a?b=1&c=2#frag")},
                                  15000);

        // A local file is no target: nothing is started. The links are handled
        // in order, so once the next one has reached the browser, the file
        // link has had its turn.
        openThroughTheDesktop(
            QStringLiteral("corvane://open?app=com.google.Chrome&url=file:///etc/passwd"));
        if (QTest::currentTestFailed())
            return;
        openThroughTheDesktop(
            QStringLiteral("cv://open?app=com.google.Chrome&url=https://after.example/"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            browserArguments().contains(QStringLiteral("https://after.example/")), 15000);
        QCOMPARE(browserArguments(),
                 (QStringList{QStringLiteral("https://x.example/a?b=1&c=2#frag"),
                              QStringLiteral("https://after.example/")}));
    }

    void settingsLinkShowsTheSettingsWindow() {
        QCOMPARE(programWindowTitles(), QStringList());
        openThroughTheDesktop(QStringLiteral("corvane://settings"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!programWindowTitles().isEmpty(), 10000);
    }

    // A search command is not installed before the user has read it either:
    // its template decides where typed text goes.
    void searchInstallLinkAsksFirst() {
        LoopbackHttpServer::Response shared;
        shared.body = "{\"name\":\"Shared Desktop Lookup\","
                      "\"template\":\"https://lookup.example/?q={input}\",\"keyword\":\"sdl\"}";
        server_.serve(QStringLiteral("/lookup.json"), shared);
        QVERIFY(!syncedValues().contains(QStringLiteral("Shared Desktop Lookup")));

        openThroughTheDesktop(QStringLiteral("cv://install?type=search&url=") +
                              server_.url(QStringLiteral("/lookup.json")));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            programWindowTitles().contains(QStringLiteral("Install Search Command?")), 15000);
        QCOMPARE(server_.requests(QStringLiteral("/lookup.json")), 1);
        QVERIFY(!syncedValues().contains(QStringLiteral("Shared Desktop Lookup")));

        // The dialog does not take the focus: the user gives it the focus
        // through the taskbar. Declined with Escape, it goes (the next offer
        // waits for it) and the store stays as it was.
        const std::uint32_t dialog =
            corvane::fixtures::findWindow(corvanePid_, QStringLiteral("Install Search Command?"));
        QVERIFY(dialog);
        corvane::fixtures::activateFromTaskbar(dialog);
        QVERIFY(corvane::fixtures::waitForInputFocus(dialog));
        corvane::fixtures::sendKeyStroke(kEscape);
        QTRY_VERIFY_WITH_TIMEOUT(
            !programWindowTitles().contains(QStringLiteral("Install Search Command?")), 15000);
        QVERIFY(!syncedValues().contains(QStringLiteral("Shared Desktop Lookup")));
    }

    // A script is not installed before the user has read it: the link brings
    // up the confirmation, and the store stays as it was.
    void scriptInstallLinkAsksFirst() {
        LoopbackHttpServer::Response shared;
        shared.body = "{\"name\":\"Shared Desktop Greeting\",\"script\":\"return 2\"}";
        server_.serve(QStringLiteral("/greeting.json"), shared);

        openThroughTheDesktop(QStringLiteral("corvane://install?type=script&url=") +
                              server_.url(QStringLiteral("/greeting.json")));
        if (QTest::currentTestFailed())

            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            programWindowTitles().contains(QStringLiteral("Install Script Command?")), 15000);
        QCOMPARE(server_.requests(QStringLiteral("/greeting.json")), 1);
        QVERIFY(!syncedValues().contains(QStringLiteral("Shared Desktop Greeting")));
    }

    // Links to a file that is JSON but no command (an array) raise the
    // "Failed to Decode" alert, once for all of them. It blocks nothing: the
    // palette, opened over it, takes the keys typed into it.
    void alertsFromLinksLeaveThePaletteTakingKeys() {
        LoopbackHttpServer::Response array;
        array.body = "[{\"name\":\"One\"},{\"name\":\"Two\"}]";
        server_.serve(QStringLiteral("/array.json"), array);
        const QString link = QStringLiteral("cv://install?type=search&url=") +
                             server_.url(QStringLiteral("/array.json"));
        for (int i = 0; i < 3; ++i) {
            const QDBusMessage open = corvane::fixtures::openInRunningProgram(link);
            QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        }
        QTRY_COMPARE_WITH_TIMEOUT(server_.requests(QStringLiteral("/array.json")), 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(programWindowTitles().contains(QStringLiteral("Failed to Decode")),
                                 15000);

        const QDBusMessage activate = corvane::fixtures::callRunningProgram(
            DBusApplication::scriptingInterface(), QStringLiteral("Activate"));
        QCOMPARE(activate.type(), QDBusMessage::ReplyMessage);
        QVERIFY(corvane::fixtures::waitForFocusedWindow(corvanePid_, QStringLiteral("Corvane")));
        corvane::fixtures::typeText(QStringLiteral("typed "));
        QTRY_VERIFY_WITH_TIMEOUT(
            browserArguments().contains(QStringLiteral("https://typed.example/")), 15000);
        // All three failures went into the one alert.
        QCOMPARE(programWindowTitles().count(QStringLiteral("Failed to Decode")), 1);
    }
};

int main(int argc, char* argv[]) {
    for (const char* tool : {"xdg-open", "xdg-mime"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("FAIL!  : %s is not installed (scripts/setup installs xdg-utils)\n", tool);
            return 1;
        }
    }
    return corvane::fixtures::runDesktopTest<QGuiApplication, UrlSchemeDesktopTest>(argc, argv);
}

#include "tst_url_scheme_desktop.moc"

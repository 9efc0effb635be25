// The default browser of a desktop where the user never chose one, with the
// real program and a real Chromium: no "mimeapps.list" anywhere, only the
// association Chromium's installed desktop file declares (what the system's
// "mimeinfo.cache" holds). The copy shortcut, pressed over another program,
// puts the page of the running default browser on the clipboard.

#include "fixtures/DesktopSession.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

using corvane::fixtures::pressChord;
using corvane::fixtures::Release;
using corvane::fixtures::waitForInputFocus;
using corvane::platform::linux_impl::DBusApplication;
using corvane::testing::LoopbackHttpServer;
using corvane::testing::writeFile;

namespace {

const QByteArray kPage = "<!doctype html><title>Copied page</title><p>The page to copy.";

/// The default application `gio mime` names for `mimeType` in `environment`;
/// empty when it names none or did not run.
QString gioDefault(const QProcessEnvironment& environment, const QString& mimeType) {
    QProcess gio;
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), mimeType});
    if (!gio.waitForFinished(30000))
        return {};
    for (const QString& line : QString::fromUtf8(gio.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("Default application for")))
            return line.mid(line.lastIndexOf(QLatin1String(": ")) + 2).trimmed();
    }
    return {};
}

/// Whether a session file of the profile at `userData` names `url` yet (the
/// browser writes it a few seconds after a page opens).
bool sessionNames(const QString& userData, const QString& url) {
    QDirIterator files(userData + QStringLiteral("/Default/Sessions"), QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(url.toUtf8()))
            return true;
    }
    return false;
}

/// Whether another client holds Ctrl+Alt+L on the root window: a grab of our
/// own is refused. A grab that succeeds is given back at once.
bool copyChordIsGrabbed() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_keycode_t key = corvane::fixtures::keycodeFor('l');
    const auto modifiers = uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, modifiers, key, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
    const bool taken = error && error->error_code == 10; // BadAccess
    free(error);
    if (!taken)
        xcb_ungrab_key(c, key, root, modifiers);
    xcb_disconnect(c);
    return taken;
}

} // namespace

class DefaultBrowserDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    LoopbackHttpServer server_;
    QProcess chromium_;
    QProcess corvane_;

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        QVERIFY(server_.isListening());
        home_ = root_.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home_));
        LoopbackHttpServer::Response page;
        page.contentType = "text/html";
        page.body = kPage;
        server_.serve(QStringLiteral("/page"), page);
    }

    void cleanupTestCase() {
        corvane::fixtures::endProcessGroup(corvane_);
        corvane::fixtures::endProcessGroup(chromium_);
    }

    void copyShortcutCopiesTheBrowsersPage() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        QVERIFY2(!chromium.isEmpty(), "chromium is not installed (scripts/setup installs it)");
        QProcessEnvironment environment = corvane::fixtures::environmentWithHome(home_);
        environment.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        environment.remove(QStringLiteral("XDG_DATA_DIRS"));
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));

        // The desktop's own answer on this home is Chromium, from its desktop
        // file alone: the user has no list of defaults.
        QVERIFY(!QFile::exists(home_ + QStringLiteral("/.config/mimeapps.list")));
        QCOMPARE(gioDefault(environment, QStringLiteral("x-scheme-handler/https")),
                 QStringLiteral("chromium.desktop"));

        // Chromium keeps its profile where the program looks for it.
        const QString userData = home_ + QStringLiteral("/.config/chromium");
        const QString url = server_.url(QStringLiteral("/page"));
        chromium_.setProcessEnvironment(environment);
        chromium_.setProgram(chromium);
        chromium_.setArguments({"--no-sandbox", "--no-first-run", "--no-default-browser-check",
                                "--disable-background-networking", "--disable-component-update",
                                "--disable-sync", "--disable-gpu", "--disable-quic",
                                "--password-store=basic", "--user-data-dir=" + userData, url});
        corvane::fixtures::endWithTheTest(chromium_);
        chromium_.start();
        QVERIFY(chromium_.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(sessionNames(userData, url), 60000);

        // The shortcuts recorded, so that no quick-start window opens.
        QVERIFY(
            writeFile(home_ + QStringLiteral("/.config/Corvane/defaults.plist"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict>\n"
                      "<key>KeyboardShortcuts_activateCorvane</key><string>Ctrl+Alt+K</string>\n"
                      "<key>KeyboardShortcuts_copyPageURL</key><string>Ctrl+Alt+L</string>\n"
                      "<key>isFirstLaunch</key><false/>\n"
                      "</dict></plist>\n"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        corvane_.setProcessEnvironment(environment);
        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane_.setProcessChannelMode(QProcess::ForwardedChannels);
        corvane::fixtures::endWithTheTest(corvane_);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     DBusApplication::serviceName()),
                                 20000);

        // Another program holds the keyboard: the page comes from the default
        // browser, which the program must know.
        QRasterWindow other;
        other.setTitle(QStringLiteral("Another program"));
        other.resize(400, 300);
        other.show();
        other.requestActivate();
        QVERIFY2(waitForInputFocus(std::uint32_t(other.winId()), 20000),
                 "the other program's window did not get the keyboard");

        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QStringLiteral("before"), 5000);
        // The program has taken its copy shortcut: the chord reaches it.
        QTRY_VERIFY_WITH_TIMEOUT(copyChordIsGrabbed(), 20000);
        QVERIFY(waitForInputFocus(std::uint32_t(other.winId()), 5000));
        pressChord({corvane::fixtures::keysym::kControl, corvane::fixtures::keysym::kAlt}, 'l', 50,
                   Release::KeyFirst);
        const bool copied = QTest::qWaitFor([&] { return clipboard->text() == url; }, 20000);
        QVERIFY2(
            copied,
            qPrintable(
                QStringLiteral("the clipboard holds \"%1\", not the page").arg(clipboard->text())));
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, DefaultBrowserDesktopTest>(argc,
                                                                                         argv);
}

#include "tst_default_browser_desktop.moc"

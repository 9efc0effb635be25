// Reads the menu bar of a real Qt window through AT-SPI: the test starts Xvfb
// and a private D-Bus session (dbus-run-session) with a small window of its own
// (this program, started with --menu-window), and skips where they cannot start.

#include "fixtures/TestHelpers.h"
#include "menureader/Menuloom.h"
#include "platform/Accessibility.h"
#include "platform/Services.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

using corvane::platform::linux_impl::AtSpiAccessibility;

namespace {

const QString kBundle = QStringLiteral("org.example.menuwindow");

// ---- The window under test (a separate process) ------------------------------

int runMenuWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    const auto report = [](const QString& text) {
        std::printf("TRIGGERED %s\n", qPrintable(text));
        std::fflush(stdout);
    };

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    QAction* newWindow = file->addAction(QStringLiteral("New Window"));
    newWindow->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    QObject::connect(newWindow, &QAction::triggered, [&] { report(newWindow->text()); });
    file->addAction(QStringLiteral("&Open Thing"));
    file->addSeparator();
    file->addAction(QStringLiteral("Unavailable"))->setEnabled(false);
    QMenu* recent = file->addMenu(QStringLiteral("Recent"));
    recent->addAction(QStringLiteral("notes.txt"))->setShortcut(QKeySequence(Qt::Key_F5));

    QMenu* view = window.menuBar()->addMenu(QStringLiteral("View"));
    QAction* toolbar = view->addAction(QStringLiteral("Toolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    view->addAction(QStringLiteral("Status Bar"))->setCheckable(true);
    view->addAction(QStringLiteral("Move Left"))
        ->setShortcut(QKeySequence(QStringLiteral("Meta+Alt+Left")));
    view->addAction(QStringLiteral("Zoom In"))->setShortcut(QKeySequence(QStringLiteral("Ctrl++")));

    window.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    window.show();

    // The test closes our stdin when it is done (or dies): then quit.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });

    std::printf("READY %s %lld\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(),
                static_cast<long long>(::getpid()));
    std::fflush(stdout);
    return app.exec();
}

// ---- Helpers of the test -------------------------------------------------------

// Children die with the test process, so a crashed run leaves nothing behind.
void dieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Reads lines of `process` until one starts with `prefix`, for at most `timeout` ms.
QString waitForLine(QProcess& process, QStringList& seen, const QString& prefix, int timeout) {
    QDeadlineTimer deadline(timeout);
    for (;;) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            seen.append(line);
            if (line.startsWith(prefix))
                return line;
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QStringList describe(const QList<menuloom::AppCommand>& commands) {
    QStringList lines;
    for (const menuloom::AppCommand& command : commands) {
        QStringList path = command.parentTitles;
        path.append(command.title);
        QString line = path.join(QLatin1Char('/'));
        if (!command.keyboardShortcut.isEmpty())
            line += QStringLiteral(" [") + command.keyboardShortcut + QLatin1Char(']');
        if (command.withCheckmark)
            line += QStringLiteral(" ✓");
        lines.append(line);
    }
    return lines;
}

} // namespace

class AtSpiMenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString runSession =
            QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (xvfb.isEmpty() || runSession.isEmpty())
            CORVANE_CANNOT_RUN("Xvfb or dbus-run-session is not installed");
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
            CORVANE_CANNOT_RUN("at-spi2-core (the accessibility bus launcher) is not installed");
        qunsetenv("AT_SPI_BUS_ADDRESS");

        dieWithParent(xvfb_);
        xvfb_.setProgram(xvfb);
        xvfb_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb_.start();
        QStringList seen;
        const QString display = waitForLine(xvfb_, seen, QString(), 10000);
        bool isNumber = false;
        display.toInt(&isNumber);
        if (!isNumber)
            CORVANE_CANNOT_RUN(
                qPrintable(QStringLiteral("Xvfb could not start: ") +
                           QString::fromLocal8Bit(xvfb_.readAllStandardError()).left(300)));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // The accessibility switch must not reach the user's real settings.
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        dieWithParent(window_);
        window_.setProcessEnvironment(environment);
        window_.setProgram(runSession);
        window_.setArguments({QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--menu-window")});
        window_.start();
        const QString ready = waitForLine(window_, windowOutput_, QStringLiteral("READY "), 15000);
        const QStringList fields = ready.split(QLatin1Char(' '));
        if (fields.size() != 3)
            CORVANE_CANNOT_RUN(qPrintable(
                QStringLiteral("The test window or its D-Bus session could not start: ") +
                QString::fromLocal8Bit(window_.readAllStandardError()).left(300)));
        windowPid_ = fields.at(2).toLongLong();

        const QDBusConnection session =
            QDBusConnection::connectToBus(fields.at(1), QStringLiteral("atspi-test-session"));
        if (!session.isConnected())
            CORVANE_CANNOT_RUN("The private D-Bus session cannot be reached");
        session_ = session;
        accessibility_ = std::make_shared<AtSpiAccessibility>(session);
    }

    void cleanupTestCase() {
        if (windowPid_ > 0)
            ::kill(pid_t(windowPid_), SIGCONT);
        accessibility_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-session"));
        // Closing its input ends the window, and with it the session.
        window_.closeWriteChannel();
        if (window_.state() != QProcess::NotRunning && !window_.waitForFinished(5000) &&
            windowPid_ > 0)
            ::kill(pid_t(windowPid_), SIGKILL);
        stop(window_);
        stop(xvfb_);
    }

    void trustFollowsTheDesktopSwitch() {
        QVERIFY(!accessibility_->isProcessTrusted(false));
        QVERIFY(!accessibility_->isProcessTrusted(true)); // asking changes nothing here
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                          QVariant::fromValue(QDBusVariant(true))});
        const QDBusMessage reply = session_.call(set, QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(accessibility_->isProcessTrusted(false), 5000);
    }

    void readsTheMenuBar() {
        corvane::platform::testing::TestEnvironment environment;
        corvane::platform::Services services = corvane::platform::currentServices();
        services.accessibility = accessibility_;
        corvane::platform::ScopedServices scope(services);

        // The window registers with the accessibility bus once that bus is up.
        QTRY_VERIFY_WITH_TIMEOUT(!accessibility_->applicationElement(windowPid_).isNull(), 10000);
        QVERIFY(accessibility_->applicationElement(::getpid()).isNull());

        const auto loom = menuloom::Menuloom::create(
            menuloom::RunningApplication(windowPid_, kBundle), {false, true});
        QVERIFY(loom);
        const auto commands = loom->menuCommands();
        QVERIFY(commands);
        QCOMPARE(
            describe(*commands),
            QStringList({"File/New Window [⇧ ⌘ N]", "File/Open Thing", "File/Recent/notes.txt [F5]",
                         "View/Toolbar ✓", "View/Status Bar", "View/Move Left [⌃ ⌥ \u25C0\uFE0E]",
                         "View/Zoom In [⌘ +]", "Help/About"}));
        QCOMPARE(commands->first().identifier, kBundle + QStringLiteral("|New Window"));
        for (const menuloom::AppCommand& command : *commands)
            QVERIFY(command.isEnabled);

        const auto withDisabled =
            menuloom::Menuloom::create(menuloom::RunningApplication(windowPid_, kBundle),
                                       {true, true})
                ->menuCommands();
        QVERIFY(withDisabled);
        QVERIFY(describe(*withDisabled).contains(QStringLiteral("File/Unavailable")));

        const auto tree = loom->menuTree();
        QVERIFY(tree);
        QCOMPARE(tree->size(), 3);
        QCOMPARE(tree->at(0).title, QStringLiteral("File"));
        QCOMPARE(tree->at(0).children.size(), 3); // New Window, Open Thing, Recent
        QCOMPARE(tree->at(0).children.at(2).children.first().title, QStringLiteral("notes.txt"));

        // Pressing runs the item's action in the window.
        commands->first().pressMenuItem();
        QVERIFY(!waitForLine(window_, windowOutput_, QStringLiteral("TRIGGERED New Window"), 5000)
                     .isEmpty());
    }

    void hungApplicationDoesNotBlockTheReader() {
        QTRY_VERIFY_WITH_TIMEOUT(!accessibility_->applicationElement(windowPid_).isNull(), 10000);
        const corvane::platform::AccessibilityElement application =
            accessibility_->applicationElement(windowPid_);
        QCOMPARE(::kill(pid_t(windowPid_), SIGSTOP), 0);
        // The first request times out; after that the application is not asked.
        const auto first = accessibility_->copyAttributeValue(application, "AXMenuBar");
        QVERIFY(corvane::platform::isAccessibilityError(first));
        QCOMPARE(std::get<corvane::platform::AccessibilityError>(first).kind,
                 corvane::platform::AccessibilityErrorKind::CannotComplete);
        QVERIFY(
            !accessibility_->copyMultipleAttributeValues(application, {"AXTitle", "AXEnabled"}));
        QVERIFY(!accessibility_->performAction(application, "AXPress"));
        QCOMPARE(::kill(pid_t(windowPid_), SIGCONT), 0);
    }

private:
    QProcess xvfb_;
    QProcess window_;
    QStringList windowOutput_;
    qint64 windowPid_ = 0;
    QDBusConnection session_{QString()};
    std::shared_ptr<AtSpiAccessibility> accessibility_;
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--menu-window") == 0)
        return runMenuWindow(argc, argv);
    QCoreApplication app(argc, argv);
    AtSpiMenuBarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi_menubar.moc"

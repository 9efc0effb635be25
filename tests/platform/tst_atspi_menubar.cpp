// Reads the menu bar of a real Qt window through AT-SPI: the test starts Xvfb
// and a private D-Bus session (dbus-run-session) with a small window of its own
// (this program, started with --menu-window). Where they cannot start the test
// skips, and under CI it fails.

#include "fixtures/AtSpiDesktop.h"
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

// Bundle identifier handed to `Menuloom` for the window. Command identifiers are prefixed with it
// and a '|' (see the check on "New Window" below).
const QString kBundle = QStringLiteral("org.example.menuwindow");

// ---- The window under test (a separate process) ------------------------------

int runMenuWindow(int argc, char** argv) {
    // Child-process side: a real Qt window whose menus cover each case the reader must handle.
    // Those cases are a shortcut, a mnemonic, a separator, a disabled item, a hidden item, a
    // submenu, checkable items and a hidden menu.
    QApplication app(argc, argv);
    QMainWindow window;
    // Each triggered action prints one line. The flush sends it at once, since stdout is a pipe
    // here and could otherwise hold the line in its buffer.
    const auto report = [](const QString& text) {
        std::printf("TRIGGERED %s\n", qPrintable(text));
        std::fflush(stdout);
    };

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    QAction* newWindow = file->addAction(QStringLiteral("New Window"));
    newWindow->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // Only this action reports. The press check below relies on it being the first command listed.
    QObject::connect(newWindow, &QAction::triggered, [&] { report(newWindow->text()); });
    // The '&' makes O a mnemonic, so the expected listing shows no shortcut for this item.
    file->addAction(QStringLiteral("&Open Thing"));
    file->addSeparator();
    // Left out of the default listing, and included when disabled items are asked for (the {true,
    // true} reader below).
    file->addAction(QStringLiteral("Unavailable"))->setEnabled(false);
    // Hidden, so it is expected in neither listing.
    file->addAction(QStringLiteral("Secret"))->setVisible(false);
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

    // A menu the application hides: neither it nor its items are listed.
    QMenu* debug = window.menuBar()->addMenu(QStringLiteral("Debug"));
    debug->addAction(QStringLiteral("Dump State"));
    // The menu's own action is hidden, which hides the whole menu and its items, not just one
    // entry.
    debug->menuAction()->setVisible(false);
    window.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About"));
    window.show();

    // The test closes our stdin when it is done (or dies): then quit.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // EOF (0) or a read error means the test side closed stdin or died. Ordinary input is consumed
    // and ignored.
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });

    // Announces readiness on stdout with the bus address and this process id, flushed at once like
    // the trigger lines.
    std::printf("READY %s %lld\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(),
                static_cast<long long>(::getpid()));
    std::fflush(stdout);
    return app.exec();
}

// ---- Helpers of the test -------------------------------------------------------

QStringList describe(const QList<menuloom::AppCommand>& commands) {
    // One line per command: its menu path joined by '/', then " [shortcut]" when it has one and "
    // ✓" when checked, e.g. "View/Toolbar ✓".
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
        // Starts the desktop with this same binary in window mode. Any error text means the
        // environment cannot run the test.
        const QString error = desktop_.start(QCoreApplication::applicationFilePath(),
                                             {QStringLiteral("--menu-window")});
        if (!error.isEmpty())
            CORVANE_CANNOT_RUN(qPrintable(error));
        windowPid_ = desktop_.windowPid();
        session_ = desktop_.session();
        // The reader under test talks to the private session bus, not the user's.
        accessibility_ = std::make_shared<AtSpiAccessibility>(session_);
    }

    void cleanupTestCase() {
        // The reader is dropped before the desktop it talks to stops.
        accessibility_.reset();
        desktop_.stop();
    }

    // Until the desktop's accessibility switch is on, the process is not trusted whether or not it
    // asks. Enabling it makes trust appear within five seconds.
    void trustFollowsTheDesktopSwitch() {
        QVERIFY(!accessibility_->isProcessTrusted(false));
        QVERIFY(!accessibility_->isProcessTrusted(true)); // asking changes nothing here
        QVERIFY(desktop_.enableAccessibility());
        QTRY_VERIFY_WITH_TIMEOUT(accessibility_->isProcessTrusted(false), 5000);
    }

    void readsTheMenuBar() {
        // The accessibility reader is swapped into the services for this scope, so `Menuloom`
        // reads through AT-SPI.
        corvane::platform::testing::TestEnvironment environment;
        corvane::platform::Services services = corvane::platform::currentServices();
        services.accessibility = accessibility_;
        corvane::platform::ScopedServices scope(services);

        // The window registers with the accessibility bus once that bus is up.
        QTRY_VERIFY_WITH_TIMEOUT(!accessibility_->applicationElement(windowPid_).isNull(), 10000);
        // The test process itself registers no application with the accessibility bus.
        QVERIFY(accessibility_->applicationElement(::getpid()).isNull());

        // The first option false leaves disabled items out; compare the {true, true} reader below,
        // which lists "File/Unavailable".
        const auto loom = menuloom::Menuloom::create(
            menuloom::RunningApplication(windowPid_, kBundle), {false, true});
        QVERIFY(loom);
        const auto commands = loom->menuCommands();
        QVERIFY(commands);
        // Hidden items, the separator, the disabled item and the hidden Debug menu are all absent.
        // The order follows the menus as built.
        QCOMPARE(
            describe(*commands),
            QStringList({"File/New Window [⇧ ⌘ N]", "File/Open Thing", "File/Recent/notes.txt [F5]",
                         "View/Toolbar ✓", "View/Status Bar", "View/Move Left [⌃ ⌥ \u25C0\uFE0E]",
                         "View/Zoom In [⌘ +]", "Help/About"}));
        QCOMPARE(commands->first().identifier, kBundle + QStringLiteral("|New Window"));
        // With disabled items excluded, every listed command must be enabled.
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
        // File, View and Help. The hidden Debug menu is not a top-level entry.
        QCOMPARE(tree->size(), 3);
        QCOMPARE(tree->at(0).title, QStringLiteral("File"));
        QCOMPARE(tree->at(0).children.size(), 3); // New Window, Open Thing, Recent
        QCOMPARE(tree->at(0).children.at(2).children.first().title, QStringLiteral("notes.txt"));

        // Pressing runs the item's action in the window.
        commands->first().pressMenuItem();
        QVERIFY(!desktop_.waitForLine(QStringLiteral("TRIGGERED New Window"), 5000).isEmpty());
    }

    // Reading the facts of many elements together gives what reading each on
    // its own gives.
    void readingTogetherGivesTheSameFacts() {
        using corvane::platform::AccessibilityElement;
        using corvane::platform::AccessibilityFact;
        // Enabled again here, so this slot does not depend on an earlier one having enabled it.
        QVERIFY(desktop_.enableAccessibility());
        QTRY_VERIFY_WITH_TIMEOUT(!accessibility_->applicationElement(windowPid_).isNull(), 10000);
        const auto menuBar =
            accessibility_->menuBar(accessibility_->applicationElement(windowPid_));
        QVERIFY(menuBar);
        const corvane::platform::AccessibilityFactSet all =
            AccessibilityFact::Role | AccessibilityFact::Title | AccessibilityFact::Enabled |
            AccessibilityFact::Visible | AccessibilityFact::Checked |
            AccessibilityFact::Identifier | AccessibilityFact::Shortcut |
            AccessibilityFact::Children | AccessibilityFact::PrimaryItem;
        // Walks the menu tree breadth first. Each level is read in one call and again element by
        // element, and the two answers must match. The children of every element form the next
        // level, until a level has none.
        QList<AccessibilityElement> level{*menuBar};
        QHash<AccessibilityElement, std::optional<corvane::platform::AccessibilityFacts>> alone;
        while (!level.isEmpty()) {
            const auto together = accessibility_->readFacts(level, all);
            QCOMPARE(together.size(), level.size());
            QList<AccessibilityElement> next;
            for (qsizetype index = 0; index < level.size(); ++index) {
                QVERIFY(together.at(index));
                alone.insert(level.at(index), accessibility_->readFacts(level.at(index), all));
                QCOMPARE(together.at(index), alone.value(level.at(index)));
                next.append(together.at(index)->children.value_or(QList<AccessibilityElement>()));
            }
            level = next;
        }
        // More than 20 elements read shows the walk went below the top level.
        QCOMPARE_GT(alone.size(), 20);
        // A list longer than the read-ahead window keeps every answer in its place.
        QList<AccessibilityElement> many;
        // All known elements are repeated, duplicates included, until the list exceeds three
        // read-ahead windows. Each answer is then checked against its element's lone reading.
        while (many.size() <= 3 * AtSpiAccessibility::readAheadElements)
            many.append(alone.keys());
        const auto manyAnswers = accessibility_->readFacts(many, all);
        QCOMPARE(manyAnswers.size(), many.size());
        for (qsizetype index = 0; index < many.size(); ++index)
            QCOMPARE(manyAnswers.at(index), alone.value(many.at(index)));
    }

    void hungApplicationDoesNotBlockTheReader() {
        QTRY_VERIFY_WITH_TIMEOUT(!accessibility_->applicationElement(windowPid_).isNull(), 10000);
        const corvane::platform::AccessibilityElement application =
            accessibility_->applicationElement(windowPid_);
        // SIGSTOP freezes the window process, so it cannot answer any accessibility request.
        QCOMPARE(::kill(pid_t(windowPid_), SIGSTOP), 0);
        // The first request times out; after that the application is not asked.
        QVERIFY(!accessibility_->menuBar(application));
        QVERIFY(!accessibility_->readFacts(application,
                                           corvane::platform::AccessibilityFact::Title |
                                               corvane::platform::AccessibilityFact::Enabled));
        QVERIFY(!accessibility_->press(application));
        // The window is resumed so it can run again and quit once the desktop stops.
        QCOMPARE(::kill(pid_t(windowPid_), SIGCONT), 0);
    }

private:
    corvane::testing::AtSpiDesktop desktop_;
    qint64 windowPid_ = 0;
    // A connection with an empty name, not usable until `initTestCase` assigns the desktop's
    // session.
    QDBusConnection session_{QString()};
    std::shared_ptr<AtSpiAccessibility> accessibility_;
};

int main(int argc, char** argv) {
    // One binary plays both roles: with "--menu-window" it becomes the window, and otherwise it
    // runs the tests with a non-GUI application.
    if (argc > 1 && qstrcmp(argv[1], "--menu-window") == 0)
        return runMenuWindow(argc, argv);
    QCoreApplication app(argc, argv);
    AtSpiMenuBarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi_menubar.moc"

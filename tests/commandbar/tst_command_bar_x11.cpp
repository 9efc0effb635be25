// The palette on a real X server with a window manager: the test starts Xvfb,
// openbox and a D-Bus session itself. Another process shows a plain Qt window
// that has the focus; the palette is shown through the controller, takes the
// focus, Escape closes it and the focus is back on that window; a key the
// palette forwards arrives in that window.

#include "base/SymbolImages.h"
#include "commandbar/CommandBarPanel.h"
#include "commandbar/CommandBarSearchField.h"
#include "fixtures/CommandBarHarness.h"
#include "fixtures/DesktopSession.h"
#include "platform/Services.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/QtCurrentEventSource.h"
#include "platform/linux/X11WindowFocus.h"
#include "platform/linux/XTestKeyEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::linux_impl;

namespace {

/// The other application: one window with a line edit that prints every key
/// press it receives ("key <Qt key> <Qt modifiers>").
class KeyLogger final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            std::printf("key %d %d\n", key->key(), int(key->modifiers()));
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

int runPlainWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    KeyLogger logger;
    app.installEventFilter(&logger);
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("Plain window"));
    window.resize(300, 80);
    window.show();
    window.activateWindow();
    std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class CommandBarX11Test : public QObject {
    Q_OBJECT

    QProcess other_;
    qint64 otherPid_ = 0;
    uint32_t otherWindow_ = 0;
    QByteArray otherOutput_;

    /// The key presses the other window has printed since the last call.
    QStringList otherKeys() {
        otherOutput_ += other_.readAllStandardOutput();
        QStringList keys;
        for (const QByteArray& line : otherOutput_.split('\n'))
            if (line.startsWith("key "))
                keys.append(QString::fromUtf8(line.mid(4)));
        return keys;
    }

private slots:
    void initTestCase() {
        other_.setProgram(QCoreApplication::applicationFilePath());
        other_.setArguments({QStringLiteral("--plain-window")});
        fixtures::endWithTheTest(other_);
        other_.start();
        QVERIFY(other_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(other_.canReadLine(), 10000);
        const QByteArray ready = other_.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        otherPid_ = ready.mid(6).toLongLong();
        otherWindow_ = fixtures::waitForFocusedWindow(otherPid_, QStringLiteral("Plain window"));
        QVERIFY2(otherWindow_ != 0, "the other window did not get the keyboard");
    }

    void cleanupTestCase() {
        other_.kill();
        other_.waitForFinished(3000);
    }

    void paletteTakesTheFocusAndGivesItBack() {
        auto events = std::make_shared<QtCurrentEventSource>();
        LinuxWorkspace workspace({}, {}, {});
        X11WindowFocus focus;
        CommandBarHarness harness(CommandBarHarness::Options{.realScheduler = true,
                                                             .workspace = &workspace,
                                                             .currentEvents = events.get(),
                                                             .focus = &focus});
        platform::Services real = platform::currentServices();
        real.currentEvents = events;
        real.keyEvents = std::make_shared<XTestKeyEvents>();
        platform::ScopedServices services(real);
        const SymbolImages symbols;
        CommandBarPanel panel(*harness.controller, *events, &focus,
                              X11WindowFocus::hasCompositingManager(), {symbols});

        // Shown over the other application: the palette has the focus.
        harness.controller->showCommandBar();
        QCOMPARE(harness.controller->frontmostApp()->processIdentifier, otherPid_);
        QVERIFY(fixtures::waitForInputFocus(uint32_t(panel.winId())));
        QVERIFY(QTest::qWaitForWindowActive(&panel, 5000));
        QCOMPARE(QApplication::focusWidget(), panel.searchField());

        // Typing reaches the field; Escape closes; the focus goes back.
        fixtures::sendKeyStroke('a');
        QTRY_COMPARE_WITH_TIMEOUT(panel.searchField()->text(), QStringLiteral("a"), 10000);
        fixtures::sendKeyStroke(0xff1b); // Escape
        QVERIFY(fixtures::waitForViewable(uint32_t(panel.winId()), false));
        QVERIFY(!panel.isVisible());
        QVERIFY(!harness.controller->isVisible());
        QVERIFY(fixtures::waitForInputFocus(otherWindow_));
        QVERIFY(otherKeys().isEmpty()); // nothing leaked to the other window

        // Shown again; Command-T belongs to the application behind: the bar
        // closes and the key arrives there once the focus is back.
        harness.controller->showCommandBar();
        QVERIFY(fixtures::waitForInputFocus(uint32_t(panel.winId())));
        fixtures::sendKeyStroke('t', {0xffe3}); // Control_L + t
        QVERIFY(fixtures::waitForViewable(uint32_t(panel.winId()), false));
        QVERIFY(fixtures::waitForInputFocus(otherWindow_));
        QStringList keys;
        QTRY_VERIFY_WITH_TIMEOUT(
            (keys = otherKeys())
                .contains(
                    QStringLiteral("%1 %2").arg(int(Qt::Key_T)).arg(int(Qt::ControlModifier))),
            10000);
    }
};

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--plain-window") == 0)
        return runPlainWindow(argc, argv);

    if (const std::optional<int> exitCode = corvane::fixtures::rerunInPrivateSessionBus(argc, argv))
        return *exitCode;

    corvane::fixtures::DesktopSession desktop;
    if (!desktop.startX() || !desktop.startWindowManager()) {
        std::printf("FAIL!  : %s\n", qPrintable(desktop.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        CommandBarX11Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_command_bar_x11.moc"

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
#include "platform/linux/X11Windows.h"
#include "platform/linux/XTestKeyEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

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

/// Sends a real key stroke through the X server's test extension, as a
/// keyboard would: `modifierSyms` pressed around `keysym`.
void fakeStroke(uint32_t keysym, const QList<uint32_t>& modifierSyms = {}) {
    xcb_connection_t* c = X11Windows::connection();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    const auto code = [&](uint32_t sym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
        const xcb_keycode_t found = codes ? codes[0] : 0;
        std::free(codes);
        return found;
    };
    for (uint32_t sym : modifierSyms)
        xcb_test_fake_input(c, XCB_KEY_PRESS, code(sym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, code(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = modifierSyms.crbegin(); it != modifierSyms.crend(); ++it)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, code(*it), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    xcb_key_symbols_free(symbols);
}

qint64 activePid() {
    const std::optional<X11WindowFacts> active = X11Windows::activeWindow();
    return active ? active->processIdentifier : 0;
}

} // namespace

class CommandBarX11Test : public QObject {
    Q_OBJECT

    QProcess other_;
    qint64 otherPid_ = 0;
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
        other_.start();
        QVERIFY(other_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(other_.canReadLine(), 10000);
        const QByteArray ready = other_.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        otherPid_ = ready.mid(6).toLongLong();
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), otherPid_, 10000);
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
        QVERIFY(QTest::qWaitForWindowActive(&panel, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), QCoreApplication::applicationPid(), 5000);
        QCOMPARE(QApplication::focusWidget(), panel.searchField());

        // Typing reaches the field; Escape closes; the focus goes back.
        fakeStroke('a');
        QTRY_COMPARE(panel.searchField()->text(), QStringLiteral("a"));
        fakeStroke(0xff1b); // Escape
        QTRY_VERIFY(!panel.isVisible());
        QVERIFY(!harness.controller->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), otherPid_, 5000);
        QVERIFY(otherKeys().isEmpty()); // nothing leaked to the other window

        // Shown again; Command-T belongs to the application behind: the bar
        // closes and the key arrives there once the focus is back.
        harness.controller->showCommandBar();
        QVERIFY(QTest::qWaitForWindowActive(&panel, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), QCoreApplication::applicationPid(), 5000);
        fakeStroke('t', {0xffe3}); // Control_L + t
        QTRY_VERIFY(!panel.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), otherPid_, 5000);
        QStringList keys;
        QTRY_VERIFY_WITH_TIMEOUT(
            (keys = otherKeys())
                .contains(
                    QStringLiteral("%1 %2").arg(int(Qt::Key_T)).arg(int(Qt::ControlModifier))),
            5000);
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

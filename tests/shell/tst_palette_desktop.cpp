// The whole palette on a real desktop: the test starts Xvfb, openbox and a
// D-Bus session itself, lays out a demo home (tools/make_demo_home) whose
// default browser is a stub that writes its arguments to a file, records an
// activation shortcut in the preferences and starts the real `corvane`
// program. Then, with real key strokes through XTest, the shortcut opens the
// palette, a typed address finds a history entry of the demo home and Return
// opens it in the stub browser; the scripting commands, `Activate` and `Open`
// reach the running program over the bus, and a second `corvane` hands its URL
// over and ends.

#include "fixtures/DesktopSession.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"
#include "platform/linux/X11Windows.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using corvane::platform::linux_impl::DBusApplication;
using corvane::platform::linux_impl::X11Windows;

using corvane::testing::writeFile;

namespace {

constexpr uint32_t kControl = 0xffe3;
constexpr uint32_t kAlt = 0xffe9;
constexpr uint32_t kReturn = 0xff0d;

void fakeKey(xcb_connection_t* c, uint8_t type, uint32_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

/// A key stroke as a keyboard makes it: the modifiers, the key, then all
/// released in reverse order.
void stroke(uint32_t keysym, const QList<uint32_t>& modifiers = {}) {
    xcb_connection_t* c = X11Windows::connection();
    for (uint32_t modifier : modifiers)
        fakeKey(c, XCB_KEY_PRESS, modifier);
    fakeKey(c, XCB_KEY_PRESS, keysym);
    QTest::qWait(20);
    fakeKey(c, XCB_KEY_RELEASE, keysym);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        fakeKey(c, XCB_KEY_RELEASE, *it);
    QTest::qWait(30);
}

/// A chord held for `holdMs` (the person's timing, not a wait for the
/// program) and let go of with the modifiers first or the key first.
/// `whileHeld` runs at the end of the hold, before the keys are let go of.
void chord(uint32_t keysym, const QList<uint32_t>& modifiers, int holdMs, bool modifiersFirst,
           const std::function<void()>& whileHeld = {}) {
    xcb_connection_t* c = X11Windows::connection();
    for (uint32_t modifier : modifiers)
        fakeKey(c, XCB_KEY_PRESS, modifier);
    fakeKey(c, XCB_KEY_PRESS, keysym);
    QTest::qWait(holdMs);
    if (whileHeld)
        whileHeld();
    if (!modifiersFirst)
        fakeKey(c, XCB_KEY_RELEASE, keysym);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        fakeKey(c, XCB_KEY_RELEASE, *it);
    if (modifiersFirst)
        fakeKey(c, XCB_KEY_RELEASE, keysym);
}

void type(const QString& text) {
    for (QChar ch : text)
        stroke(ch.unicode());
}

bool isViewable(uint32_t window) {
    xcb_connection_t* c = X11Windows::connection();
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

/// The process of the active window while that window is on screen; 0 when
/// there is none (the window manager may still name a window just hidden).
qint64 activePid() {
    const auto active = X11Windows::activeWindow();
    if (!active)
        return 0;
    return isViewable(active->window) ? active->processIdentifier : 0;
}

/// The newest page of a Chromium history database whose address can be typed
/// without Shift (letters, digits, ".", "/", "-"); its address without scheme.
QString newestTypableAddress(const QString& database) {
    sqlite3* db = nullptr;
    QString found;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT url FROM urls ORDER BY last_visit_time DESC", -1, &statement,
                           nullptr);
        static const QRegularExpression typable(QStringLiteral("^https://[a-z0-9./-]{12,}$"));
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const QString url =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (typable.match(url).hasMatch()) {
                found = url.mid(8);
                break;
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return found;
}

/// The window's title as the window manager shows it (_NET_WM_NAME).
QString windowTitle(uint32_t window) {
    xcb_connection_t* c = X11Windows::connection();
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
        nullptr);
    QString title;
    if (reply)
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    std::free(reply);
    return title;
}

QDBusMessage callProgram(const QString& interface, const QString& method,
                         const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        DBusApplication::serviceName(), DBusApplication::objectPath(), interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

} // namespace

class PaletteDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    QString browserLog_;
    QString address_;
    QProcess corvane_;
    qint64 corvanePid_ = 0;
    QByteArray corvaneErrors_;

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    QStringList browserArguments() const {
        QFile file(browserLog_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// A window of the program is managed by the window manager and on screen.
    bool programWindowShown() const {
        for (const auto& window : X11Windows::clientWindows()) {
            if (window.processIdentifier == corvanePid_ && isViewable(window.window))
                return true;
        }
        return false;
    }

    /// The titles of the program's windows on screen.
    QStringList shownTitles() const {
        QStringList titles;
        for (const auto& window : X11Windows::clientWindows()) {
            if (window.processIdentifier == corvanePid_ && isViewable(window.window))
                titles.append(windowTitle(window.window));
        }
        return titles;
    }

    /// A window of the program has the focus (the palette, or the settings).
    bool paletteActive() const { return corvanePid_ != 0 && activePid() == corvanePid_; }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        QProcess maker;
        maker.start(QStringLiteral(CORVANE_MAKE_DEMO_HOME), {home_});
        QVERIFY(maker.waitForFinished(60000));
        QCOMPARE(maker.exitCode(), 0);

        // The default browser of the demo home becomes a stub that writes
        // each argument it is started with on a line of its own.
        browserLog_ = home_ + QStringLiteral("/browser-arguments.txt");
        const QString stub = home_ + QStringLiteral("/stub-browser");
        QVERIFY(writeFile(stub,
                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                              browserLog_.toUtf8() + "\"; done\n",
                          true));
        QVERIFY(
            writeFile(home_ + QStringLiteral("/.local/share/applications/google-chrome.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Google Chrome (stub)\n"
                      "Exec=" +
                          stub.toUtf8() +
                          " %U\nMimeType=x-scheme-handler/http;x-scheme-handler/https;"
                          "text/html;\n"));

        // A recorded activation shortcut, history listed whatever is in front,
        // and no first-launch window.
        QVERIFY(
            writeFile(home_ + QStringLiteral("/.config/Corvane/defaults.plist"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><dict>\n"
                      "<key>KeyboardShortcuts_activateCorvane</key><string>Ctrl+Alt+K</string>\n"
                      "<key>KeyboardShortcuts_copyPageURL</key><string>Ctrl+Alt+L</string>\n"
                      "<key>historyVisibility</key><string>Always</string>\n"
                      "<key>showMenuItems</key><false/>\n"
                      "<key>isFirstLaunch</key><false/>\n"
                      "</dict></plist>\n"));

        address_ =
            newestTypableAddress(home_ + QStringLiteral("/.config/google-chrome/Default/History"));
        QVERIFY2(!address_.isEmpty(), "no typable address in the demo history");

        // Another program holds the copy shortcut already.
        xcb_connection_t* c = X11Windows::connection();
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'l');
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        for (int lock : {0, 2, 16, 18}) // none, Lock, NumLock, both
            xcb_grab_key(c, 1, root, uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | lock),
                         codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(codes);
        xcb_key_symbols_free(symbols);
        xcb_flush(c);

        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane_.setProcessEnvironment(programEnvironment());
        corvane_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(5000));
        corvanePid_ = corvane_.processId();
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     DBusApplication::serviceName()),
                                 20000);
        QTest::qWait(500); // the grabs are made at launch, after the bus name
    }

    void cleanupTestCase() {
        corvane_.terminate();
        if (!corvane_.waitForFinished(5000))
            corvane_.kill();
    }

    void shortcutTakenByAnotherProgramIsReported() {
        QTRY_VERIFY_WITH_TIMEOUT(
            (corvaneErrors_.append(corvane_.readAllStandardError()),
             corvaneErrors_.contains("Ctrl+Alt+L of \"copyPageURL\" is already taken by another "
                                     "program")),
            5000);
    }

    void shortcutTypingAndReturnOpenTheHistoryEntry() {
        QVERIFY(!paletteActive());
        stroke('k', {kControl, kAlt});
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000);

        type(address_);
        QTest::qWait(1500); // the list is rebuilt 0.2 s after the last key
        stroke(kReturn);
        QTRY_VERIFY_WITH_TIMEOUT(browserArguments().contains(QStringLiteral("https://") + address_),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 5000);
    }

    void shortcutTwiceHidesThePaletteAgain() {
        stroke('k', {kControl, kAlt});
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000);
        QTest::qWait(300);
        stroke('k', {kControl, kAlt});
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);
        QTest::qWait(500);
        QVERIFY(!paletteActive());
    }

    // People let go of the modifiers before the key as often as after, and
    // hold a chord briefly or long: the shortcut opens the palette and hides
    // it again every way.
    void shortcutOpensAndHidesWhateverIsReleasedFirst_data() {
        QTest::addColumn<bool>("modifiersFirst");
        QTest::addColumn<int>("hold");
        QTest::newRow("key first, short") << false << 20;
        QTest::newRow("key first, long") << false << 400;
        QTest::newRow("modifiers first, short") << true << 20;
        QTest::newRow("modifiers first, long") << true << 400;
    }

    void shortcutOpensAndHidesWhateverIsReleasedFirst() {
        QFETCH(bool, modifiersFirst);
        QFETCH(int, hold);
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);
        chord('k', {kControl, kAlt}, hold, modifiersFirst);
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000);
        // Held to hide it, the palette keeps the screen and the keyboard until
        // the keys are let go of.
        bool activeWhileHeld = false;
        chord('k', {kControl, kAlt}, hold, modifiersFirst,
              [&] { activeWhileHeld = paletteActive(); });
        QVERIFY(activeWhileHeld);
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);
    }

    void scriptingCommandsReachTheProgram() {
        const QString scripting = DBusApplication::scriptingInterface();
        QDBusMessage reply = callProgram(scripting, QStringLiteral("Activate"));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QVERIFY(reply.arguments().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000);
        reply = callProgram(scripting, QStringLiteral("Activate"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);

        reply = callProgram(scripting, QStringLiteral("SearchTabs"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000);
        reply = callProgram(scripting, QStringLiteral("SearchTabs"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);

        // No browser page can be read here: the copy shows its notice and the
        // caller still gets a plain reply.
        reply = callProgram(scripting, QStringLiteral("CopyPageURL"));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QVERIFY(reply.arguments().isEmpty());
    }

    void openAndASecondProcessReachTheRunningOne() {
        // A second program hands its URL over and ends at once.
        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(QStringLiteral(CORVANE_BINARY), {QStringLiteral("cv://tabs")});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000); // tab search opened
        stroke(0xff1b);                                   // Escape
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);

        const QDBusMessage open =
            callProgram(QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"),
                        {QStringList{QStringLiteral("corvane://tabs")}, QVariantMap()});
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(paletteActive(), 10000);
        stroke(0xff1b);
        QTRY_VERIFY_WITH_TIMEOUT(!paletteActive(), 10000);

        // Activate with no window of the program on screen: the settings window.
        QVERIFY(!programWindowShown());
        const QDBusMessage activate = callProgram(QStringLiteral("org.freedesktop.Application"),
                                                  QStringLiteral("Activate"), {QVariantMap()});
        QCOMPARE(activate.type(), QDBusMessage::ReplyMessage);
        // The settings window, on its first pane, titled after it.
        QTRY_VERIFY_WITH_TIMEOUT(programWindowShown(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownTitles().size() == 1 &&
                                     shownTitles().first().endsWith(QStringLiteral("General")),
                                 5000);
    }
};

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = corvane::fixtures::rerunInPrivateSessionBus(argc, argv))
        return *exitCode;

    corvane::fixtures::DesktopSession desktop;
    if (!desktop.startX() || !desktop.startWindowManager()) {
        std::printf("FAIL!  : %s\n", qPrintable(desktop.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    PaletteDesktopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_palette_desktop.moc"

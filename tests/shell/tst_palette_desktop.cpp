// The whole palette on a real desktop: the test starts Xvfb, openbox and a
// D-Bus session itself, lays out a demo home (tools/make_demo_home) whose
// default browser is a stub that writes its arguments to a file, records an
// activation shortcut in the preferences and starts the real `corvane`
// program. Then, with real key strokes through XTest, the shortcut opens the
// palette, a typed address finds a history entry of the demo home (the test
// reads the palette's rows on the accessibility bus, as a screen reader does)
// and Return opens it in the stub browser; the scripting commands,
// `Activate` and `Open` reach the running program over the bus, and a second
// `corvane` hands its URL over and ends (a link's tab search comes up without
// the keyboard). Keys are typed only once the X input focus is on the
// palette's own window.

#include "fixtures/DesktopSession.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/AtSpiAccessibility.h"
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

using corvane::platform::linux_impl::AtSpiAccessibility;
using corvane::platform::linux_impl::DBusApplication;
using corvane::platform::linux_impl::X11Windows;

using corvane::fixtures::findWindow;
using corvane::fixtures::hasInputFocus;
using corvane::fixtures::isViewable;
using corvane::fixtures::movePointer;
using corvane::fixtures::pressChord;
using corvane::fixtures::pressLeftButton;
using corvane::fixtures::Release;
using corvane::fixtures::screenRect;
using corvane::fixtures::sendKeyStroke;
using corvane::fixtures::typeText;
using corvane::fixtures::viewableWindowTitles;
using corvane::fixtures::waitForFocusedWindow;
using corvane::testing::writeFile;

namespace {

using namespace corvane::fixtures::keysym;

/// The palette's window title; the settings window's differs.
const QString kPaletteTitle = QStringLiteral("Corvane");

/// A page of the demo history: its address without scheme, and its title.
struct TypablePage {
    QString address;
    QString title;
};

/// The newest page of a Chromium history database whose address can be typed
/// without Shift (letters, digits, ".", "/", "-").
TypablePage newestTypablePage(const QString& database) {
    sqlite3* db = nullptr;
    TypablePage found;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT url, title FROM urls ORDER BY last_visit_time DESC", -1,
                           &statement, nullptr);
        static const QRegularExpression typable(QStringLiteral("^https://[a-z0-9./-]{12,}$"));
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const QString url =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (typable.match(url).hasMatch()) {
                found.address = url.mid(8);
                found.title = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
                break;
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return found;
}

} // namespace

class PaletteDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    QString browserLog_;
    TypablePage page_;
    std::unique_ptr<AtSpiAccessibility> accessibility_;
    QProcess corvane_;
    qint64 corvanePid_ = 0;
    QByteArray corvaneErrors_;

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The test reads the palette's rows as a screen reader does, on the
        // private session's accessibility bus.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return env;
    }

    QStringList browserArguments() const {
        QFile file(browserLog_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// The palette's window, once the program has made it; 0 before.
    uint32_t paletteWindow() const { return findWindow(corvanePid_, kPaletteTitle); }

    /// The palette is on screen with the keyboard: what a user's keys need.
    /// Keys go to the X input focus, not to whatever the window manager
    /// names active, so the test types only once the focus is there.
    bool waitUntilPaletteHasTheKeyboard() const {
        return waitForFocusedWindow(corvanePid_, kPaletteTitle) != 0;
    }

    /// The palette's window is off screen (or was never made).
    bool paletteShown() const { return isViewable(paletteWindow()); }

    bool waitUntilPaletteHidden() const {
        return QTest::qWaitFor([this] { return !paletteShown(); }, 20000);
    }

    /// Whether a list of the program shows `title` on its first row, as the
    /// program's accessibility tree tells it: the row Return runs. A list is
    /// an element with children; lists of many rows are not walked into.
    bool firstRowIs(const QString& title) {
        using corvane::platform::AccessibilityElement;
        using corvane::platform::AccessibilityFact;
        QList<AccessibilityElement> level{accessibility_->applicationElement(corvanePid_)};
        if (level.first().isNull())
            return false;
        for (int depth = 0; depth < 10 && !level.isEmpty(); ++depth) {
            QList<AccessibilityElement> next;
            QList<AccessibilityElement> firstChildren;
            for (const auto& facts :
                 accessibility_->readFacts(level, AccessibilityFact::Children)) {
                if (!facts || !facts->children || facts->children->isEmpty())
                    continue;
                firstChildren.append(facts->children->first());
                if (facts->children->size() <= 20)
                    next.append(*facts->children);
            }
            for (const auto& facts :
                 accessibility_->readFacts(firstChildren, AccessibilityFact::Title)) {
                if (facts && facts->title == title)
                    return true;
            }
            level = next;
        }
        return false;
    }

    /// The program has taken its hot keys: they are taken at launch, in
    /// order, and the copy shortcut's refusal is reported after the
    /// activation shortcut was grabbed.
    bool hotKeysTaken() {
        corvaneErrors_.append(corvane_.readAllStandardError());
        return corvaneErrors_.contains(
            "Ctrl+Alt+L of \"copyPageURL\" is already taken by another program");
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        QByteArray problem;
        QVERIFY2(corvane::fixtures::makeDemoHome(QStringLiteral(CORVANE_MAKE_DEMO_HOME), home_,
                                                 &problem),
                 problem.constData());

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

        page_ = newestTypablePage(home_ + QStringLiteral("/.config/google-chrome/Default/History"));
        QVERIFY2(!page_.address.isEmpty(), "no typable address in the demo history");

        // Another program holds the copy shortcut already.
        xcb_connection_t* c = X11Windows::connection();
        const xcb_keycode_t copyKey = corvane::fixtures::keycodeFor('l');
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        for (int lock : {0, 2, 16, 18}) // none, Lock, NumLock, both
            xcb_grab_key(c, 1, root, uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | lock),
                         copyKey, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_flush(c);

        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane::fixtures::endWithTheTest(corvane_);
        corvane_.setProcessEnvironment(programEnvironment());
        corvane_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(5000));
        corvanePid_ = corvane_.processId();
        accessibility_ = std::make_unique<AtSpiAccessibility>(QDBusConnection::sessionBus());
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     DBusApplication::serviceName()),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(hotKeysTaken(), 20000);
    }

    void cleanupTestCase() {
        corvane_.terminate();
        if (!corvane_.waitForFinished(5000))
            corvane_.kill();
    }

    // Only the shortcut that another program holds is refused; the
    // activation shortcut, free on this desktop, is not reported.
    void onlyTheShortcutTakenByAnotherProgramIsReported() {
        QVERIFY(hotKeysTaken());
        QCOMPARE(corvaneErrors_.count("already taken by another program"), 1);
        QVERIFY(!corvaneErrors_.contains("activateCorvane"));
    }

    void shortcutTypingAndReturnOpenTheHistoryEntry() {
        QVERIFY(!paletteShown());
        sendKeyStroke('k', {kControl, kAlt});
        QVERIFY(waitUntilPaletteHasTheKeyboard());

        typeText(page_.address);
        // The list is rebuilt a moment after the last key; Return runs its
        // first row once that row is the typed page.
        QTRY_VERIFY_WITH_TIMEOUT(firstRowIs(page_.title), 60000);
        sendKeyStroke(kReturn);
        QTRY_VERIFY_WITH_TIMEOUT(
            browserArguments().contains(QStringLiteral("https://") + page_.address), 15000);
        QVERIFY(waitUntilPaletteHidden());
    }

    // Dragging the palette's background moves it through the window manager;
    // it stays open and keeps the keyboard, so typing goes on where it was.
    void draggingThePalettesBackgroundMovesItAndKeepsTheKeyboard() {
        sendKeyStroke('k', {kControl, kAlt});
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        const uint32_t palette = paletteWindow();
        const std::optional<QRect> before = screenRect(palette);
        QVERIFY(before);
        // The bottom bar, between the application's name and the settings
        // button: background.
        const QPoint grip(before->left() + before->width() / 2, before->bottom() - 15);
        const QPoint delta(-60, -40);
        movePointer(grip);
        pressLeftButton(true);
        // The move starts once the window manager has the program's request;
        // the pointer goes on moving (a pixel to and fro) until the palette
        // follows it.
        int wiggle = 0;
        const bool followed = QTest::qWaitFor(
            [&] {
                movePointer(grip + delta + QPoint(wiggle++ % 2, 0));
                const std::optional<QRect> now = screenRect(palette);
                return now && qAbs(now->top() - (before->top() + delta.y())) <= 1 &&
                       qAbs(now->left() - (before->left() + delta.x())) <= 1;
            },
            30000);
        movePointer(grip + delta);
        pressLeftButton(false);
        QVERIFY2(followed, "the palette did not follow the drag");
        QVERIFY(paletteShown());
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        // Escape still reaches the palette, which closes.
        sendKeyStroke(kEscape);
        QVERIFY(waitUntilPaletteHidden());
    }

    void shortcutTwiceHidesThePaletteAgain() {
        sendKeyStroke('k', {kControl, kAlt});
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        sendKeyStroke('k', {kControl, kAlt});
        QVERIFY(waitUntilPaletteHidden());
        // The release of the second stroke does not bring it back.
        QVERIFY(!QTest::qWaitFor([this] { return paletteShown(); }, 500));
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
        QVERIFY(waitUntilPaletteHidden());
        const Release release = modifiersFirst ? Release::ModifiersFirst : Release::KeyFirst;
        pressChord({kControl, kAlt}, 'k', hold, release);
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        // Held to hide it, the palette keeps the screen and the keyboard until
        // the keys are let go of; then it goes and stays gone.
        bool keptWhileHeld = false;
        pressChord({kControl, kAlt}, 'k', hold, release,
                   [&] { keptWhileHeld = paletteShown() && hasInputFocus(paletteWindow()); });
        QVERIFY(keptWhileHeld);
        QVERIFY(waitUntilPaletteHidden());
        QVERIFY(!QTest::qWaitFor([this] { return paletteShown(); }, 500));
    }

    void scriptingCommandsReachTheProgram() {
        const QString scripting = DBusApplication::scriptingInterface();
        QDBusMessage reply =
            corvane::fixtures::callRunningProgram(scripting, QStringLiteral("Activate"));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QVERIFY(reply.arguments().isEmpty());
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        reply = corvane::fixtures::callRunningProgram(scripting, QStringLiteral("Activate"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitUntilPaletteHidden());

        reply = corvane::fixtures::callRunningProgram(scripting, QStringLiteral("SearchTabs"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        reply = corvane::fixtures::callRunningProgram(scripting, QStringLiteral("SearchTabs"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitUntilPaletteHidden());

        // No browser page can be read here: the copy shows its notice and the
        // caller still gets a plain reply.
        reply = corvane::fixtures::callRunningProgram(scripting, QStringLiteral("CopyPageURL"));
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QVERIFY(reply.arguments().isEmpty());
    }

    void openAndASecondProcessReachTheRunningOne() {
        // A second program hands its URL over and ends at once. A link's tab
        // search comes up without the keyboard, asking for attention; the
        // user's own act (here the scripting command) closes it.
        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(QStringLiteral(CORVANE_BINARY), {QStringLiteral("cv://tabs")});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(paletteShown(), 10000); // tab search opened
        QTRY_VERIFY_WITH_TIMEOUT(corvane::fixtures::demandsAttention(paletteWindow()), 10000);
        QVERIFY(!hasInputFocus(paletteWindow()));
        const QDBusMessage toggle = corvane::fixtures::callRunningProgram(
            DBusApplication::scriptingInterface(), QStringLiteral("Activate"));
        QCOMPARE(toggle.type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitUntilPaletteHidden());

        // Over the bus: clicked, it takes the keyboard, and Escape closes it.
        const QDBusMessage open = corvane::fixtures::callRunningProgram(
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"),
            {QStringList{QStringLiteral("corvane://tabs")}, QVariantMap()});
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(paletteShown(), 10000);
        QVERIFY(!hasInputFocus(paletteWindow()));
        const std::optional<QRect> frame = screenRect(paletteWindow());
        QVERIFY(frame);
        movePointer(frame->topLeft() + QPoint(frame->width() / 2, 28)); // its search field
        pressLeftButton(true);
        pressLeftButton(false);
        QVERIFY(waitUntilPaletteHasTheKeyboard());
        sendKeyStroke(kEscape);
        QVERIFY(waitUntilPaletteHidden());

        // Activate with no window of the program on screen: the settings window.
        QVERIFY2(viewableWindowTitles(corvanePid_).isEmpty(),
                 qPrintable(viewableWindowTitles(corvanePid_).join(QLatin1Char('|'))));
        const QDBusMessage activate =
            corvane::fixtures::callRunningProgram(QStringLiteral("org.freedesktop.Application"),
                                                  QStringLiteral("Activate"), {QVariantMap()});
        QCOMPARE(activate.type(), QDBusMessage::ReplyMessage);
        // The settings window, on its first pane, titled after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            viewableWindowTitles(corvanePid_).size() == 1 &&
                viewableWindowTitles(corvanePid_).first().endsWith(QStringLiteral("General")),
            10000);
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, PaletteDesktopTest>(argc, argv);
}

#include "tst_palette_desktop.moc"

// Windows that links raise, met on a real X desktop (Xvfb, openbox and a D-Bus
// session of the test's own) while the user types, in the palette of the real
// program or in another program's window: an alert, the settings window or
// the palette's tab search comes up without taking the keys typed, and is
// reached with a click or by starting the program again.

#include "fixtures/DesktopSession.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>

using corvane::fixtures::busNameOwner;
using corvane::platform::linux_impl::DBusApplication;
using corvane::testing::LoopbackHttpServer;
using corvane::testing::writeFile;

namespace {

/// "IsEnabled" of the desktop's accessibility bus, or none when the bus does
/// not answer.
std::optional<bool> accessibilityEnabled() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

/// Another program's editor: a window that records every key it gets.
class KeyRecorder final : public QRasterWindow {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
    }
};

} // namespace

class LinkWindowsDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    QString browserLog_;
    QProcess corvane_;
    qint64 corvanePid_ = 0;
    LoopbackHttpServer server_;

    /// Shows the palette over the bus, as the activation shortcut does: its
    /// window once it holds the keyboard; 0 when it does not come to.
    uint32_t activatedPalette() const {
        const QDBusMessage activate = corvane::fixtures::callRunningProgram(
            DBusApplication::scriptingInterface(), QStringLiteral("Activate"));
        if (activate.type() != QDBusMessage::ReplyMessage)
            return 0;
        return corvane::fixtures::waitForFocusedWindow(corvanePid_, QStringLiteral("Corvane"));
    }

    /// The palette's window, when it is on screen; 0: none.
    uint32_t shownPalette() const { return shownWindow(QStringLiteral("Corvane")); }

    /// Another program's editor, on screen with the keyboard.
    static bool showEditor(KeyRecorder& editor) {
        editor.setTitle(QStringLiteral("Editor"));
        editor.resize(1200, 760);
        editor.show();
        editor.requestActivate();
        return corvane::fixtures::waitForInputFocus(uint32_t(editor.winId()));
    }

    QStringList browserArguments() const {
        return QString::fromUtf8(corvane::testing::fileContents(browserLog_))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// The program's window titled `title` that is on screen; 0: none.
    uint32_t shownWindow(const QString& title) const {
        const uint32_t window = corvane::fixtures::findWindow(corvanePid_, title);
        return window && corvane::fixtures::isViewable(window) ? window : 0;
    }

    /// The program's settings window on screen (its title names the pane
    /// it opens on); 0: none.
    uint32_t shownSettingsWindow() const {
        for (const QString& title : corvane::fixtures::viewableWindowTitles(corvanePid_)) {
            if (title.endsWith(QStringLiteral("General")))
                return shownWindow(title);
        }
        return 0;
    }

    /// What the settings window's switches write: the user defaults, the
    /// autostart folder and the desktop's accessibility switch.
    QString writtenSettings() const {
        const QDir autostart(home_ + QStringLiteral("/.config/autostart"));
        const std::optional<bool> accessibility = accessibilityEnabled();
        return QString::fromUtf8(corvane::testing::fileContents(
                   home_ + QStringLiteral("/.config/Corvane/defaults.plist"))) +
               QStringLiteral("\nautostart: ") +
               autostart.entryList(QDir::Files | QDir::NoDotAndDotDot).join(u',') +
               QStringLiteral("\naccessibility: ") +
               (accessibility ? QString::number(int(*accessibility)) : QStringLiteral("none"));
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        QVERIFY(server_.isListening());
        home_ = root_.filePath(QStringLiteral("home"));
        const QString applications = home_ + QStringLiteral("/.local/share/applications/");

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
        QVERIFY(corvane::fixtures::writeQuietDefaults(home_));
        // A search command whose keyword, typed into the palette, opens a page
        // in the stub browser: what shows that every key reached the palette.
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

        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane_.setProcessEnvironment(env);
        corvane_.setProcessChannelMode(QProcess::ForwardedChannels);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(corvane_);
        corvanePid_ = corvane_.processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), corvanePid_, 30000);
    }

    void cleanupTestCase() { corvane::fixtures::endProcessGroup(corvane_); }

    // The user types a keyword into the palette; halfway through, a link to
    // a file that is no command raises "Failed to Decode". The alert comes up
    // on screen, but the palette keeps the keyboard and the rest of the
    // keyword reaches it. A click then gives the alert the keyboard, and
    // Return closes it.
    void alertFromALinkLeavesTheTypingInThePalette() {
        LoopbackHttpServer::Response array;
        array.body = "[{\"name\":\"One\"},{\"name\":\"Two\"}]";
        server_.serve(QStringLiteral("/array.json"), array);

        const uint32_t palette = activatedPalette();
        QVERIFY(palette);
        corvane::fixtures::typeText(QStringLiteral("ty"));

        const QDBusMessage open = corvane::fixtures::openInRunningProgram(
            QStringLiteral("cv://install?type=search&url=") +
            server_.url(QStringLiteral("/array.json")));
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        uint32_t alert = 0;
        QTRY_VERIFY_WITH_TIMEOUT((alert = shownWindow(QStringLiteral("Failed to Decode"))) != 0,
                                 15000);
        // The window manager has had the alert's map and any focus change it
        // makes for it: the palette is still on screen with the keyboard.
        QVERIFY(corvane::fixtures::isViewable(palette));
        QVERIFY(corvane::fixtures::hasInputFocus(palette));
        QVERIFY(!corvane::fixtures::hasInputFocus(alert));

        corvane::fixtures::typeText(QStringLiteral("ped "));
        QTRY_VERIFY_WITH_TIMEOUT(
            browserArguments().contains(QStringLiteral("https://typed.example/")), 15000);
        QVERIFY(shownWindow(QStringLiteral("Failed to Decode")));

        // Clicked (beside its text, away from its button), the alert takes
        // the keyboard; Return presses its button.
        const std::optional<QRect> frame = corvane::fixtures::screenRect(alert);
        QVERIFY(frame);
        corvane::fixtures::movePointer(frame->topLeft() + QPoint(8, 8));
        corvane::fixtures::pressLeftButton(true);
        corvane::fixtures::pressLeftButton(false);
        QVERIFY(corvane::fixtures::waitForInputFocus(alert));
        corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kReturn);
        QTRY_VERIFY_WITH_TIMEOUT(!shownWindow(QStringLiteral("Failed to Decode")), 15000);
    }

    // The user types in another program's editor when a page opens a
    // settings link. The settings window comes up and asks for attention,
    // but the keys typed ("Tab space", which would walk the settings' switches
    // and flip them) all reach the editor, which keeps the keyboard: no
    // preference, autostart entry or accessibility switch changes. Starting
    // the program again is the user's own act: it brings the settings window
    // forward with the keyboard.
    void settingsLinkLeavesTheTypingInTheEditor() {
        KeyRecorder editor;
        QVERIFY(showEditor(editor));
        const uint32_t editorWindow = uint32_t(editor.winId());
        QCOMPARE(shownSettingsWindow(), 0u);
        const QString before = writtenSettings();

        const QDBusMessage open =
            corvane::fixtures::openInRunningProgram(QStringLiteral("cv://settings"));
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        uint32_t settings = 0;
        QTRY_VERIFY_WITH_TIMEOUT((settings = shownSettingsWindow()) != 0, 15000);

        constexpr int kRounds = 5;
        for (int i = 0; i < kRounds; ++i) {
            corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kTab);
            corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kSpace);
        }
        QTRY_COMPARE_WITH_TIMEOUT(editor.keys.size(), 2 * kRounds, 15000);
        QVERIFY(corvane::fixtures::hasInputFocus(editorWindow));
        QVERIFY(!corvane::fixtures::hasInputFocus(settings));
        QTRY_VERIFY_WITH_TIMEOUT(corvane::fixtures::demandsAttention(settings), 15000);
        QCOMPARE(writtenSettings(), before);

        QProcess second;
        second.setProcessEnvironment(corvane_.processEnvironment());
        second.start(QStringLiteral(CORVANE_BINARY), QStringList());
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(corvane::fixtures::waitForInputFocus(settings, 15000));
        QVERIFY(corvane::fixtures::isViewable(settings));
    }

    // The user types in another program's editor when a tabs link arrives,
    // over the bus and then as a second start hands it over (the way a
    // browser passes on a page's link). The palette comes up in front and
    // asks for attention, but every key typed (Tab, space, "abc" and Return,
    // which would run the palette's first row) reaches the editor. Clicked,
    // the palette takes the keyboard; Escape closes it and gives the keyboard
    // back to the editor. The palette was used with the keyboard before, and
    // the editor keeps no time of the user's last act in it (as xterm), so
    // nothing but the palette's own showing keeps the window manager from
    // focusing it.
    void tabsLinkLeavesTheTypingInTheEditor() {
        KeyRecorder editor;
        QVERIFY(showEditor(editor));
        const uint32_t editorWindow = uint32_t(editor.winId());
        const uint32_t used = activatedPalette();
        QVERIFY(used);
        corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kEscape);
        QVERIFY(corvane::fixtures::waitForViewable(used, false));
        QVERIFY(corvane::fixtures::waitForInputFocus(editorWindow));
        QVERIFY(editor.keys.isEmpty());
        corvane::fixtures::forgetUserTime(editorWindow);

        const QDBusMessage open =
            corvane::fixtures::openInRunningProgram(QStringLiteral("cv://tabs"));
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        uint32_t palette = 0;
        QTRY_VERIFY_WITH_TIMEOUT((palette = shownPalette()) != 0, 15000);

        corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kTab);
        corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kSpace);
        corvane::fixtures::typeText(QStringLiteral("abc"));
        corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kReturn);
        const QList<int> typed{Qt::Key_Tab, Qt::Key_Space, Qt::Key_A,
                               Qt::Key_B,   Qt::Key_C,     Qt::Key_Return};
        QTRY_COMPARE_WITH_TIMEOUT(editor.keys, typed, 15000);
        QVERIFY(corvane::fixtures::hasInputFocus(editorWindow));
        QVERIFY(!corvane::fixtures::hasInputFocus(palette));
        QTRY_VERIFY_WITH_TIMEOUT(corvane::fixtures::demandsAttention(palette), 15000);

        QProcess second;
        second.setProcessEnvironment(corvane_.processEnvironment());
        second.start(QStringLiteral(CORVANE_BINARY), {QStringLiteral("corvane://tabs")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        corvane::fixtures::typeText(QStringLiteral("abc"));
        QTRY_COMPARE_WITH_TIMEOUT(editor.keys.size(), typed.size() + 3, 15000);
        QVERIFY(corvane::fixtures::hasInputFocus(editorWindow));
        QCOMPARE(shownPalette(), palette);

        // A click in its search field gives the palette the keyboard.
        const std::optional<QRect> frame = corvane::fixtures::screenRect(palette);
        QVERIFY(frame);
        corvane::fixtures::movePointer(frame->topLeft() + QPoint(frame->width() / 2, 28));
        corvane::fixtures::pressLeftButton(true);
        corvane::fixtures::pressLeftButton(false);
        QVERIFY(corvane::fixtures::waitForInputFocus(palette));
        corvane::fixtures::sendKeyStroke(corvane::fixtures::keysym::kEscape);
        QVERIFY(corvane::fixtures::waitForViewable(palette, false));
        QVERIFY(corvane::fixtures::waitForInputFocus(editorWindow));
        QCOMPARE(editor.keys.size(), typed.size() + 3);
    }

    // The user types a keyword into the palette; halfway through, a tabs
    // link arrives. The palette keeps the keyboard and what was typed, and
    // stays in the mode the user had: the rest of the keyword completes it
    // and runs its command.
    void tabsLinkLeavesTheTypingInThePalette() {
        const qsizetype runsBefore =
            browserArguments().count(QStringLiteral("https://typed.example/"));
        const uint32_t palette = activatedPalette();
        QVERIFY(palette);
        corvane::fixtures::typeText(QStringLiteral("ty"));

        // The reply comes once the program has handled the link.
        const QDBusMessage open =
            corvane::fixtures::openInRunningProgram(QStringLiteral("cv://tabs"));
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        QVERIFY(corvane::fixtures::hasInputFocus(palette));

        corvane::fixtures::typeText(QStringLiteral("ped "));
        QTRY_COMPARE_WITH_TIMEOUT(
            browserArguments().count(QStringLiteral("https://typed.example/")), runsBefore + 1,
            15000);
        QVERIFY(corvane::fixtures::waitForViewable(palette, false));
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, LinkWindowsDesktopTest>(argc, argv);
}

#include "tst_link_windows_desktop.moc"

// Install offers on a real desktop (Xvfb, openbox, a private D-Bus session,
// the real `corvane`): an install link's dialog comes up while the user types
// in the palette or in another program's window, and the keys typed then
// (Tab, Space, Return, letters) never install the command. The dialog
// appears without taking the focus and asks for attention instead; once the
// user clicks into it, the keys typed at once press nothing that installs.

#include "fixtures/DesktopSession.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using corvane::fixtures::busNameOwner;
using corvane::fixtures::DesktopSession;
using corvane::platform::linux_impl::DBusApplication;
using corvane::testing::LoopbackHttpServer;
namespace desktop = corvane::fixtures;

namespace {

using desktop::keysym::kEscape;
using desktop::keysym::kReturn;
using desktop::keysym::kShift;
using desktop::keysym::kSpace;
using desktop::keysym::kTab;

const QString kSearchTitle = QStringLiteral("Install Search Command?");
const QString kScriptTitle = QStringLiteral("Install Script Command?");

/// One key sequence of a person typing: keysyms, each with its modifiers.
struct Stroke {
    std::uint32_t key;
    QList<std::uint32_t> modifiers;
};
using Strokes = QList<Stroke>;

void typeStrokes(const Strokes& strokes) {
    for (const Stroke& stroke : strokes)
        desktop::sendKeyStroke(stroke.key, stroke.modifiers);
}

/// Whether `window` carries _NET_WM_STATE_DEMANDS_ATTENTION: the window
/// manager shows the user that it waits for them.
bool demandsAttention(std::uint32_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    bool found = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_atom_t state = atom("_NET_WM_STATE");
        const xcb_atom_t attention = atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i)
                found = found || atoms[i] == attention;
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return found;
}

} // namespace

class InstallOfferDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    QProcess corvane_;
    qint64 corvanePid_ = 0;
    LoopbackHttpServer server_;
    int offers_ = 0;

    QString syncedValues() const {
        return QString::fromUtf8(corvane::testing::fileContents(
            home_ + QStringLiteral("/.local/share/Corvane/synced-values.json")));
    }

    /// Serves a new command file of `type` under a name of its own, and sends
    /// the running program the link that offers it; the command's name.
    QString offer(const QString& type) {
        const QString name = QStringLiteral("Offered Command %1").arg(++offers_);
        const QString path = QStringLiteral("/offer-%1.json").arg(offers_);
        LoopbackHttpServer::Response file;
        file.body = type == QLatin1String("script")
                        ? "{\"name\":\"" + name.toUtf8() + "\",\"script\":\"return 1\"}"
                        : "{\"name\":\"" + name.toUtf8() +
                              "\",\"template\":\"https://x.example/?q={input}\"}";
        server_.serve(path, file);
        const QString link = QStringLiteral("cv://install?type=") + type + QStringLiteral("&url=") +
                             server_.url(path);
        const QDBusMessage open =
            desktop::callRunningProgram(QStringLiteral("org.freedesktop.Application"),
                                        QStringLiteral("Open"), {QStringList{link}, QVariantMap()});
        if (open.type() != QDBusMessage::ReplyMessage)
            return {};
        return name;
    }

    /// Types `strokes` again and again into whatever has the focus until the
    /// dialog titled `title` is on screen, then a few times more; the dialog.
    std::uint32_t typeWhileTheDialogComesUp(const QString& title, const Strokes& strokes) {
        std::uint32_t dialog = 0;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            dialog = desktop::findWindow(corvanePid_, title);
            if (dialog && desktop::isViewable(dialog))
                break;
            typeStrokes(strokes);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 5; ++i)
            typeStrokes(strokes);
        return dialog && desktop::isViewable(dialog) ? dialog : 0;
    }

    /// Gives `dialog` the focus as the user does through its entry in the
    /// taskbar, which its request for attention marks, and waits for it.
    bool reach(std::uint32_t dialog) {
        desktop::activateFromTaskbar(dialog);
        return desktop::waitForInputFocus(dialog);
    }

    /// Declines the dialog with Escape, if the keys typed before have not
    /// answered it already, and waits until it is gone: the offer is decided.
    void closeIfOpen(std::uint32_t dialog, const QString& title) {
        if (desktop::isViewable(dialog)) {
            desktop::activateFromTaskbar(dialog);
            if (desktop::waitForInputFocus(dialog, 5000))
                desktop::sendKeyStroke(kEscape);
        }
        QTRY_COMPARE_WITH_TIMEOUT(desktop::findWindow(corvanePid_, title), 0u, 15000);
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        QVERIFY(server_.isListening());
        home_ = root_.filePath(QStringLiteral("home"));
        QVERIFY(desktop::writeQuietDefaults(home_));
        QProcessEnvironment env = desktop::environmentWithHome(home_);
        env.insert(QStringLiteral("BROWSER"), QStringLiteral("false"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        desktop::endWithTheTest(corvane_);
        corvane_.setProcessEnvironment(env);
        corvane_.setProcessChannelMode(QProcess::ForwardedChannels);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(5000));
        corvanePid_ = corvane_.processId();
        QTRY_VERIFY_WITH_TIMEOUT(busNameOwner() == corvanePid_, 20000);
    }

    void cleanupTestCase() { desktop::endProcessGroup(corvane_); }

    // Typing in the palette goes on as a link's dialog comes up: the palette
    // keeps the focus, the dialog asks for attention, and nothing installs.
    void keysTypedInThePaletteNeverInstall_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Strokes>("strokes");
        const Strokes tabSpace{{kTab, {}}, {kSpace, {}}};
        const Strokes backTabSpace{{kTab, {kShift}}, {kSpace, {}}};
        const Strokes words{{kTab, {}}, {'h', {}}, {'i', {}}, {kSpace, {}}, {'x', {}}};
        QTest::newRow("search, tab space") << "search" << tabSpace;
        QTest::newRow("search, shift-tab space") << "search" << backTabSpace;
        QTest::newRow("script, tab words space") << "script" << words;
    }
    void keysTypedInThePaletteNeverInstall() {
        QFETCH(QString, type);
        QFETCH(Strokes, strokes);
        const QDBusMessage activate = desktop::callRunningProgram(
            DBusApplication::scriptingInterface(), QStringLiteral("Activate"));
        QCOMPARE(activate.type(), QDBusMessage::ReplyMessage);
        const std::uint32_t palette =
            desktop::waitForFocusedWindow(corvanePid_, QStringLiteral("Corvane"));
        QVERIFY(palette);

        const QString name = offer(type);
        QVERIFY(!name.isEmpty());
        const QString title = type == QLatin1String("script") ? kScriptTitle : kSearchTitle;
        const std::uint32_t dialog = typeWhileTheDialogComesUp(title, strokes);
        QVERIFY2(!syncedValues().contains(name), "the keys typed installed the offer");
        QVERIFY(dialog);
        QVERIFY(desktop::hasInputFocus(palette));
        QTRY_VERIFY_WITH_TIMEOUT(demandsAttention(dialog), 10000);
        QVERIFY(!syncedValues().contains(name));

        // Reached through the taskbar, the keys typed at once press nothing that
        // installs.
        QVERIFY(reach(dialog));
        typeStrokes(strokes);
        typeStrokes({{kTab, {}}, {kSpace, {}}, {kTab, {kShift}}, {kSpace, {}}});
        // Space may have reached "Cancel"; else the offer is declined now.
        closeIfOpen(dialog, title);
        QVERIFY(!syncedValues().contains(name));
        // The palette, if it is still up, goes for the next row.
        if (desktop::isViewable(palette)) {
            desktop::callRunningProgram(DBusApplication::scriptingInterface(),
                                        QStringLiteral("Activate"));
            QVERIFY(desktop::waitForInputFocus(palette));
            desktop::sendKeyStroke(kEscape);
            QVERIFY(desktop::waitForViewable(palette, false, 15000));
        }
    }

    // The same from another program's window, Return included: the keys stay
    // in that window, and the offer waits unanswered.
    void keysTypedInAnotherWindowNeverInstall_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Strokes>("strokes");
        QTest::newRow("search, tab space return")
            << "search" << Strokes{{kTab, {}}, {kSpace, {}}, {kReturn, {}}};
        QTest::newRow("script, shift-tab space return")
            << "script" << Strokes{{kTab, {kShift}}, {kSpace, {}}, {kReturn, {}}};
    }
    void keysTypedInAnotherWindowNeverInstall() {
        QFETCH(QString, type);
        QFETCH(Strokes, strokes);
        QWindow other;
        other.setTitle(QStringLiteral("Another Program"));
        other.resize(400, 300);
        other.show();
        other.requestActivate();
        QVERIFY(desktop::waitForInputFocus(std::uint32_t(other.winId())));

        const QString name = offer(type);
        QVERIFY(!name.isEmpty());
        const QString title = type == QLatin1String("script") ? kScriptTitle : kSearchTitle;
        const std::uint32_t dialog = typeWhileTheDialogComesUp(title, strokes);
        QVERIFY2(!syncedValues().contains(name), "the keys typed installed the offer");
        QVERIFY(dialog);
        QVERIFY(desktop::hasInputFocus(std::uint32_t(other.winId())));
        QVERIFY(!syncedValues().contains(name));

        QVERIFY(reach(dialog));
        typeStrokes({{kTab, {}}, {kSpace, {}}, {kTab, {kShift}}, {kSpace, {}}});
        closeIfOpen(dialog, title);
        QVERIFY(!syncedValues().contains(name));
    }
};

Q_DECLARE_METATYPE(Strokes)

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, InstallOfferDesktopTest>(argc, argv);
}

#include "tst_install_offer_desktop.moc"

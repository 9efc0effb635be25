// The global hot keys, the shortcut recorders and the single instance as a
// user meets them on a real X desktop. The test starts Xvfb, openbox and a
// D-Bus session itself and presses keys through XTest in every release order
// (the key first, the modifiers first, one modifier before the key) with
// short and long holds. The real `corvane` program answers its activation and
// tab-search shortcuts and a second start; the recorders are the program's
// own windows (quick start, settings with the main menu) shown by this process
// over the real X11 hot keys.

#include "fixtures/DesktopSession.h"
#include "fixtures/SettingsHarness.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"
#include "platform/linux/X11HotKeys.h"
#include "platform/linux/X11Windows.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorder.h"
#include "settings/TutorialWindowController.h"
#include "shell/MainMenu.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <xcb/xcb.h>

using corvane::ShortcutRecorder;
using corvane::fixtures::findWindow;
using corvane::fixtures::hasInputFocus;
using corvane::fixtures::isViewable;
using corvane::fixtures::keycodeFor;
using corvane::fixtures::pressChord;
using corvane::fixtures::Release;
using corvane::platform::linux_impl::DBusApplication;
using corvane::platform::linux_impl::X11HotKeys;
using corvane::platform::linux_impl::X11Windows;
using corvane::testing::writeFile;

namespace {

using namespace corvane::fixtures::keysym;

void tap(uint32_t key, const QList<uint32_t>& modifiers = {}) {
    pressChord(modifiers, key, 20, Release::KeyFirst);
}

/// Whether `window` is on screen with the keyboard.
bool isFocusedAndViewable(uint32_t window) {
    return window != 0 && isViewable(window) && hasInputFocus(window);
}

/// A managed window of process `pid` whose title `matches`; 0 when none.
uint32_t windowOf(qint64 pid, const std::function<bool(const QString&)>& matches) {
    for (const auto& window : X11Windows::clientWindows()) {
        if (window.processIdentifier == pid && matches(X11Windows::title(window.window)))
            return window.window;
    }
    return 0;
}

/// Whether some other client holds a passive grab of `keysym` with Ctrl+Alt:
/// our own grab of it is refused then.
bool grabbedElsewhere(uint32_t keysym) {
    xcb_connection_t* c = X11Windows::connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    const xcb_keycode_t code = keycodeFor(keysym);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC));
    if (error) {
        std::free(error);
        return true;
    }
    xcb_ungrab_key(c, code, root, modifiers);
    xcb_flush(c);
    return false;
}

/// Sees a client message of its own kind go by, so a test knows that every
/// event the server made before it (key releases) has been through the
/// program's event filters.
class Marker final : public QAbstractNativeEventFilter {
public:
    Marker() {
        xcb_connection_t* c = X11Windows::connection();
        const char name[] = "CORVANE_TEST_MARKER";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        type_ = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        qApp->installNativeEventFilter(this);
    }
    ~Marker() override { qApp->removeNativeEventFilter(this); }

    /// Sends a marker to `window` (one of this process's) and waits until it
    /// has come back through the event filters.
    bool roundTrip(uint32_t window) {
        xcb_connection_t* c = X11Windows::connection();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type_;
        message.data.data32[0] = ++sent_;
        xcb_send_event(c, 0, window, 0, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        return QTest::qWaitFor([this] { return seen_ >= sent_; }, 10000);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (client->type != type_)
            return false;
        seen_ = std::max(seen_, client->data.data32[0]);
        return true;
    }

private:
    xcb_atom_t type_ = XCB_ATOM_NONE;
    uint32_t sent_ = 0;
    uint32_t seen_ = 0;
};

} // namespace

Q_DECLARE_METATYPE(Release)

class HotKeysDesktopTest : public QObject {
    Q_OBJECT

    // ---- the recorders, in this process on the real X11 hot keys ----------
    std::unique_ptr<corvane::testing::SettingsHarness> harness_;
    std::unique_ptr<X11HotKeys> hotKeys_;
    std::unique_ptr<corvane::TutorialWindowController> quickStart_;
    std::unique_ptr<corvane::SettingsWindowController> settings_;
    QHash<QString, int> fired_;
    int quits_ = 0;
    int settingsOrders_ = 0;

    // ---- the real program -------------------------------------------------
    QTemporaryDir root_;
    QString home_;
    QProcess corvane_;
    qint64 corvanePid_ = 0;
    uint32_t palette_ = 0;

    QProcessEnvironment programEnvironment(const QString& home) const {
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    /// The recorder of `name`: the activation one on the quick-start window,
    /// the other three on the settings window's Shortcuts pane.
    ShortcutRecorder* recorder(const QString& name) const {
        QWidget* window = name == corvane::shortcutNames::activateCorvane()
                              ? static_cast<QWidget*>(quickStart_.get())
                              : static_cast<QWidget*>(settings_.get());
        return window->findChild<ShortcutRecorder*>(QStringLiteral("shortcutRecorder_") + name);
    }

    /// Shows `window` and waits until it has the keyboard.
    static bool bringForward(QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
        X11Windows::requestActivation(uint32_t(window->winId()));
        return QTest::qWaitFor([window] { return isFocusedAndViewable(uint32_t(window->winId())); },
                               15000);
    }

    /// The palette of the program, shown and with the keyboard. Its window is
    /// found once the program has made it, and kept.
    bool paletteShown() {
        if (!palette_)
            palette_ = findWindow(corvanePid_, QStringLiteral("Corvane"));
        return isFocusedAndViewable(palette_);
    }
    bool paletteHidden() const { return palette_ != 0 && !isViewable(palette_); }

private slots:
    void initTestCase() {
        // This process's own windows and hot keys.
        harness_ = std::make_unique<corvane::testing::SettingsHarness>();
        harness_->environment.userDefaults->setValue(QStringLiteral("selectedSettingPane"),
                                                     QStringLiteral("Actions"));
        hotKeys_ = std::make_unique<X11HotKeys>(*harness_->environment.userDefaults);
        harness_->services.hotKeys = hotKeys_.get();
        for (const QString& name : corvane::shortcutNames::all())
            hotKeys_->onKeyUp(name, [this, name] { ++fired_[name]; });
        quickStart_ = std::make_unique<corvane::TutorialWindowController>(
            corvane::TutorialType::Tutorial, harness_->services);
        settings_ = std::make_unique<corvane::SettingsWindowController>(harness_->services);
        corvane::MainMenuActions menu;
        menu.quit = [this] { ++quits_; };
        menu.orderFrontSettings = [this] { ++settingsOrders_; };
        corvane::fillMainMenu(*settings_->menuBar(), std::move(menu));
        for (const QString& name : corvane::shortcutNames::all())
            QVERIFY2(recorder(name), qPrintable(name));

        // The real program, with an activation and a tab-search shortcut.
        QVERIFY(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        QVERIFY(
            writeFile(home_ + QStringLiteral("/.config/Corvane/defaults.plist"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict>\n"
                      "<key>KeyboardShortcuts_activateCorvane</key><string>Ctrl+Alt+K</string>\n"
                      "<key>KeyboardShortcuts_activateSearchForTabs</key>"
                      "<string>Ctrl+Alt+T</string>\n"
                      "<key>showMenuItems</key><false/>\n"
                      "<key>isFirstLaunch</key><false/>\n"
                      "</dict></plist>\n"));
        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane_.setProcessEnvironment(programEnvironment(home_));
        corvane_.setProcessChannelMode(QProcess::ForwardedChannels);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(corvane_);
        corvanePid_ = corvane_.processId();
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     DBusApplication::serviceName()),
                                 30000);
        // Its grabs are made at launch, before it writes its start time: only
        // then are ours of the same chords tried. A probe made earlier would
        // hold the chord itself at the moment the program grabs it, and the
        // program would find it taken.
        QTRY_VERIFY_WITH_TIMEOUT(corvane::testing::fileContents(
                                     home_ + QStringLiteral("/.config/Corvane/defaults.plist"))
                                     .contains("lastStartupTime"),
                                 30000);
        QVERIFY(grabbedElsewhere('k') && grabbedElsewhere('t'));
    }

    void cleanupTestCase() {
        if (corvanePid_)
            ::kill(pid_t(corvanePid_), SIGCONT);
        corvane::fixtures::endProcessGroup(corvane_);
        settings_.reset();
        quickStart_.reset();
        hotKeys_.reset();
    }

    // Each test starts with no chord recorded in this process and no recorder
    // listening, whatever a failed one left behind.
    void cleanup() {
        for (const QString& name : corvane::shortcutNames::all()) {
            if (ShortcutRecorder* control = recorder(name); control && control->isRecording())
                control->clearFocus(); // stops listening
            hotKeys_->setShortcut(name, {});
        }
    }

    // Recording a chord only stores it: neither the press that is recorded
    // nor its release runs the hot key's action. Pressed again afterwards,
    // the chord runs the action once.
    void recordingStoresWithoutRunning_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint32_t>("key");
        QTest::addColumn<Release>("release");
        QTest::addColumn<int>("hold");
        QTest::newRow("activate, key first") << corvane::shortcutNames::activateCorvane()
                                             << uint32_t('1') << Release::KeyFirst << 100;
        QTest::newRow("copy URL, modifiers first")
            << corvane::shortcutNames::copyPageURL() << uint32_t('2') << Release::ModifiersFirst
            << 400;
        QTest::newRow("copy Markdown, mixed") << corvane::shortcutNames::copyPageAsMarkdown()
                                              << uint32_t('3') << Release::Mixed << 20;
        QTest::newRow("tab search, key first") << corvane::shortcutNames::activateSearchForTabs()
                                               << uint32_t('4') << Release::KeyFirst << 400;
    }

    void recordingStoresWithoutRunning() {
        QFETCH(QString, name);
        QFETCH(uint32_t, key);
        QFETCH(Release, release);
        QFETCH(int, hold);
        ShortcutRecorder* control = recorder(name);
        QWidget* window = control->window();
        QVERIFY(bringForward(window));
        fired_.clear();
        Marker marker;

        control->startRecording();
        pressChord({kControl, kAlt}, key, hold, release);
        const QKeySequence chord(QStringLiteral("Ctrl+Alt+%1").arg(QChar(char(key))));
        QTRY_COMPARE_WITH_TIMEOUT(hotKeys_->shortcut(name), chord, 10000);
        QVERIFY(!control->isRecording());
        // Every release has been seen and any wait for the auto-repeat is over.
        QVERIFY(marker.roundTrip(uint32_t(window->winId())));
        QTRY_VERIFY_WITH_TIMEOUT(!hotKeys_->hasPendingRelease(), 10000);
        QCOMPARE(fired_.value(name), 0);

        // The recorded chord works at once, and once per press.
        pressChord({kControl, kAlt}, key, hold, release);
        QTRY_COMPARE_WITH_TIMEOUT(fired_.value(name), 1, 10000);
        QVERIFY(marker.roundTrip(uint32_t(window->winId())));
        QTRY_VERIFY_WITH_TIMEOUT(!hotKeys_->hasPendingRelease(), 10000);
        QCOMPARE(fired_.value(name), 1);
        QCOMPARE(fired_.size(), 1);
    }

    // While a recorder listens every key is its own: the main menu's Quit and
    // Settings shortcuts are recorded like any chord and do nothing else.
    void menuShortcutsGoToAListeningRecorder_data() {
        QTest::addColumn<uint32_t>("key");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("Ctrl+Q") << uint32_t('q') << QStringLiteral("Ctrl+Q");
        QTest::newRow("Ctrl+,") << uint32_t(',') << QStringLiteral("Ctrl+,");
    }

    void menuShortcutsGoToAListeningRecorder() {
        QFETCH(uint32_t, key);
        QFETCH(QString, recorded);
        const QString name = corvane::shortcutNames::copyPageURL();
        ShortcutRecorder* control = recorder(name);
        QVERIFY(bringForward(settings_.get()));
        quits_ = 0;
        settingsOrders_ = 0;
        control->startRecording();
        tap(key, {kControl});
        QTRY_COMPARE_WITH_TIMEOUT(hotKeys_->shortcut(name), QKeySequence(recorded), 10000);
        QCOMPARE(quits_, 0);
        QCOMPARE(settingsOrders_, 0);
        QVERIFY(settings_->isVisible());
    }

    // Return presses the quick start's "Done" even while its recorder has the
    // focus, as on a first launch; Space starts the recorder, and while it
    // listens Return is a chord to judge (and refuse: it needs a modifier),
    // whose refusal goes with Escape.
    void returnIsDoneEvenOnTheFocusedRecorder() {
        ShortcutRecorder* control = recorder(corvane::shortcutNames::activateCorvane());
        QVERIFY(bringForward(quickStart_.get()));
        control->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(control->hasFocus());
        tap(kSpace);
        QTRY_VERIFY_WITH_TIMEOUT(control->isRecording(), 10000);
        QVERIFY(quickStart_->isVisible());
        tap(kReturn);
        QTRY_VERIFY_WITH_TIMEOUT(!control->message().isEmpty(), 10000);
        QVERIFY(control->isRecording());
        QVERIFY(quickStart_->isVisible());
        tap(kEscape);
        QTRY_VERIFY_WITH_TIMEOUT(!control->isRecording(), 10000);
        QVERIFY(control->message().isEmpty());
        QVERIFY(!hotKeys_->hasShortcut(corvane::shortcutNames::activateCorvane()));

        // The recorder keeps the focus, and Return is the window's: it closes.
        QVERIFY(control->hasFocus());
        tap(kReturn);
        QTRY_VERIFY_WITH_TIMEOUT(!quickStart_->isVisible(), 10000);
        QVERIFY(!control->isRecording());
        settings_->close();
    }

    // The program's activation and tab-search shortcuts open the palette and
    // hide it again however the keys are let go of and however long they are
    // held; while the hiding chord is held the palette stays on screen with
    // the keyboard, and once hidden it stays hidden (the next row opens it
    // with one press).
    void shortcutOpensAndHidesThePalette_data() {
        QTest::addColumn<uint32_t>("key");
        QTest::addColumn<Release>("release");
        QTest::addColumn<int>("hold");
        for (const auto& [key, label] :
             {std::pair<uint32_t, const char*>{'k', "activate"}, {'t', "tab search"}}) {
            for (const auto& [release, order] :
                 {std::pair<Release, const char*>{Release::KeyFirst, "key first"},
                  {Release::ModifiersFirst, "modifiers first"},
                  {Release::Mixed, "mixed"}}) {
                for (int hold : {20, 100, 400})
                    QTest::addRow("%s, %s, %d ms", label, order, hold) << key << release << hold;
            }
        }
    }

    void shortcutOpensAndHidesThePalette() {
        QFETCH(uint32_t, key);
        QFETCH(Release, release);
        QFETCH(int, hold);
        QVERIFY(palette_ == 0 || paletteHidden());

        pressChord({kControl, kAlt}, key, hold, release);
        QTRY_VERIFY_WITH_TIMEOUT(paletteShown(), 15000);

        bool shownWhileHeld = true;
        pressChord({kControl, kAlt}, key, hold, release,
                   [&] { shownWhileHeld = isFocusedAndViewable(palette_); });
        QVERIFY2(shownWhileHeld, "the palette left the screen while the chord was held");
        QTRY_VERIFY_WITH_TIMEOUT(paletteHidden(), 15000);
    }

    // Started again while its settings window is open behind another
    // program's window, the program brings that window to the front. Starting
    // it is the user's own act (unlike a link): the window comes with the
    // keyboard, the first time and again.
    void secondStartBringsTheSettingsToTheFront() {
        const QDBusMessage open =
            corvane::fixtures::callRunningProgram(QStringLiteral("org.freedesktop.Application"),
                                                  QStringLiteral("Activate"), {QVariantMap()});
        QCOMPARE(open.type(), QDBusMessage::ReplyMessage);
        uint32_t settings = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (settings =
                 windowOf(corvanePid_, [](const QString& t) { return t.endsWith("General"); }),
             isFocusedAndViewable(settings)),
            15000);

        QWidget other;
        other.setWindowTitle(QStringLiteral("Another program"));
        other.resize(1200, 780);
        QVERIFY(bringForward(&other));

        QProcess second;
        second.setProcessEnvironment(programEnvironment(home_));
        second.start(QStringLiteral(CORVANE_BINARY), QStringList());
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(isFocusedAndViewable(settings), 15000);
    }

    // A second start that finds the name owned by a program that does not
    // answer (stopped here) ends instead of running as a second full program,
    // with one printed line when it starts to wait in vain and one when it
    // gives up; its request is withdrawn: once the running program resumes,
    // it does not carry it out after all.
    void secondStartEndsWhenTheRunningOneDoesNotAnswer() {
        QVERIFY(!paletteShown());
        QCOMPARE(::kill(pid_t(corvanePid_), SIGSTOP), 0);
        QProcess second;
        second.setProcessEnvironment(programEnvironment(home_));
        second.start(QStringLiteral(CORVANE_BINARY), {QStringLiteral("cv://tabs")});
        const bool ended = second.waitForFinished(90000);
        ::kill(pid_t(corvanePid_), SIGCONT);
        if (!ended)
            corvane::fixtures::endProcessGroup(second);
        QVERIFY2(ended, "a second program kept running");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QStringList lines = QString::fromUtf8(second.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first().contains(QStringLiteral("has not answered for 3 s")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.last().contains(QStringLiteral("did not answer within 25 s")) &&
                     lines.last().contains(QStringLiteral("will not be carried out")),
                 qPrintable(lines.last()));

        // The program takes its calls in order: once it has answered this
        // one, it has had the withdrawn request, and no tab search opened.
        const QDBusMessage copy = corvane::fixtures::callRunningProgram(
            DBusApplication::scriptingInterface(), QStringLiteral("CopyPageURL"));
        QCOMPARE(copy.type(), QDBusMessage::ReplyMessage);
        QVERIFY(!isViewable(findWindow(corvanePid_, QStringLiteral("Corvane"))));
    }

    // A request the running program refuses is reported as refused, not as
    // one that was not answered in time.
    void secondStartSaysWhenTheRunningOneRefuses() {
        QDBusMessage late = QDBusMessage::createMethodCall(
            DBusApplication::serviceName(), DBusApplication::objectPath(),
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
        late << QStringList{QStringLiteral("cv://tabs")}
             << QVariantMap{{DBusApplication::answerByKey(), qint64(1)}};
        const QDBusMessage refused = QDBusConnection::sessionBus().call(late, QDBus::Block, 10000);
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(refused.errorName(), DBusApplication::tooLateError());
        QVERIFY(!isViewable(findWindow(corvanePid_, QStringLiteral("Corvane"))));

        // A stand-in that answers every request with an error holds the name
        // of a bus of its own; a second program started there says so.
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--print-address"),
                      QStringLiteral("--nofork")});
        QVERIFY(daemon.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(daemon);
        QVERIFY(QTest::qWaitFor([&daemon] { return daemon.canReadLine(); }, 10000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QDBusConnection other = QDBusConnection::connectToBus(address, QStringLiteral("other"));
        QVERIFY(other.isConnected());
        QVERIFY(other.registerService(DBusApplication::serviceName()));
        // No object is published: every call is answered with an error.
        QProcess second;
        QProcessEnvironment env = programEnvironment(home_);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(CORVANE_BINARY), {QStringLiteral("cv://tabs")});
        const bool ended =
            QTest::qWaitFor([&second] { return second.state() == QProcess::NotRunning; }, 60000);
        if (!ended)
            corvane::fixtures::endProcessGroup(second);
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
        corvane::fixtures::endProcessGroup(daemon);
        QVERIFY2(ended, "a second program kept running");
        QCOMPARE(second.exitCode(), 1);
        const QString errors = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("answered the request with an error")) &&
                     !errors.contains(QStringLiteral("did not answer")),
                 qPrintable(errors));
    }

    // Without any session bus there is nothing to hand over to: the program
    // runs on its own (a fresh home shows its quick-start window), and the
    // lock in the session's runtime folder ends a second start at once, so
    // the first keeps every preference it wrote.
    void withoutASessionBusOneProgramRunsAlone() {
        const QString home = root_.filePath(QStringLiteral("alone"));
        const QString runtime = root_.filePath(QStringLiteral("alone-runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(writeFile(home + QStringLiteral("/.config/Corvane/defaults.plist"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict>\n"
                          "<key>showMenuItems</key><false/>\n"
                          "</dict></plist>\n"));
        QProcessEnvironment env = programEnvironment(home);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + root_.filePath(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QProcess alone;
        alone.setProcessEnvironment(env);
        alone.start(QStringLiteral(CORVANE_BINARY), QStringList());
        QVERIFY(alone.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(alone);
        const qint64 pid = alone.processId();
        QTRY_VERIFY_WITH_TIMEOUT(
            isViewable(windowOf(pid, [](const QString& t) { return !t.isEmpty(); })), 30000);
        const QString defaults = home + QStringLiteral("/.config/Corvane/defaults.plist");
        // Launch is over once the start time is written.
        QTRY_VERIFY_WITH_TIMEOUT(
            corvane::testing::fileContents(defaults).contains("lastStartupTime"), 30000);
        const QByteArray written = corvane::testing::fileContents(defaults);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(CORVANE_BINARY), QStringList());
        const bool ended = second.waitForFinished(30000);
        if (!ended)
            corvane::fixtures::endProcessGroup(second);
        QVERIFY2(ended, "a second program without a bus kept running");
        QCOMPARE(second.exitCode(), 1);
        const QStringList lines = QString::fromUtf8(second.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("already running")),
                 qPrintable(lines.first()));

        // The first runs on; its preferences, and the user's, are as it left them.
        QCOMPARE(alone.state(), QProcess::Running);
        QCOMPARE(corvane::testing::fileContents(defaults), written);
        QVERIFY(written.contains("<key>showMenuItems</key>"));
        corvane::fixtures::endProcessGroup(alone);
    }

    // Asked for its usage or version, the program prints it and ends without
    // starting: no window, no bus name taken from the running one.
    void helpAndVersionPrintAndEnd_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--help") << "--help"
                                << R"(^Usage: corvane \[URL\.\.\.\]\n(.*\n)+$)";
        QTest::newRow("-h") << "-h"
                            << R"(^Usage: corvane \[URL\.\.\.\]\n(.*\n)+$)";
        QTest::newRow("--version") << "--version"
                                   << R"(^Corvane \d+\.\d+\.\d+ \(\d+\)\n$)";
        QTest::newRow("-v") << "-v"
                            << R"(^Corvane \d+\.\d+\.\d+ \(\d+\)\n$)";
    }
    void helpAndVersionPrintAndEnd() {
        QFETCH(QString, option);
        QFETCH(QString, printed);
        QProcess asked;
        asked.setProcessEnvironment(programEnvironment(home_));
        asked.start(QStringLiteral(CORVANE_BINARY), {option});
        QVERIFY(asked.waitForFinished(30000));
        QCOMPARE(asked.exitCode(), 0);
        const QString output = QString::fromUtf8(asked.readAllStandardOutput());
        QVERIFY2(QRegularExpression(printed).match(output).hasMatch(), qPrintable(output));
        QVERIFY(asked.readAllStandardError().isEmpty());
        QCOMPARE(QDBusConnection::sessionBus()
                     .interface()
                     ->servicePid(DBusApplication::serviceName())
                     .value(),
                 uint(corvanePid_));
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QApplication, HotKeysDesktopTest>(argc, argv);
}

#include "tst_hot_keys_desktop.moc"

// The accessibility row against a real desktop accessibility bus: the test
// runs itself again inside a private `dbus-run-session`, where the bus
// launcher starts with access off. The row must report that, and its button
// must turn the bus's "IsEnabled" status on and show the granted state.
#include "menureader/AccessibilityHelper.h"
#include "platform/linux/A11yStatusSwitch.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/testing/TestEnvironment.h"
#include "settings/AccessibilitySettingView.h"
#include "settings/BusyIndicator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace corvane;

namespace {

const char* const insideSessionMarker = "CORVANE_TEST_PRIVATE_SESSION";

/// "IsEnabled" of the accessibility bus, or none when the bus does not answer.
std::optional<bool> busIsEnabled() {
    QDBusMessage get = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

/// A timer that never fires: the row's own button asks for the check.
class IdleTimer final : public menuloom::RepeatingTimer {
public:
    void schedule(std::chrono::milliseconds, std::function<void()>) override {}
    void invalidate() override {}
};

} // namespace

class AccessibilityRowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet(insideSessionMarker),
                 "the test must run inside its private D-Bus session");
        QVERIFY2(busIsEnabled().has_value(),
                 "the accessibility bus launcher (at-spi2-core) does not answer");
    }

    void rowReportsTheBusAndItsButtonTurnsItOn() {
        platform::testing::TestEnvironment environment;
        platform::Services services = platform::currentServices();
        services.accessibility = std::make_shared<platform::linux_impl::AtSpiAccessibility>();
        platform::installServices(services);

        QCOMPARE(busIsEnabled(), false);
        menuloom::AccessibilityHelper helper(std::make_unique<IdleTimer>());
        platform::linux_impl::A11yStatusSwitch accessibilitySwitch;
        AccessibilitySettingView row(false, helper, accessibilitySwitch);
        row.show();
        QVERIFY(!row.isGranted());
        QVERIFY(row.isDescriptionShown());
        QVERIFY(row.allowButton()->isVisible());
        auto* busy = row.findChild<BusyIndicator*>();
        QVERIFY(busy && busy->isVisible());
        QTRY_VERIFY(busy->step() != 0); // it turns while the row waits

        row.allowButton()->click();
        QCOMPARE(busIsEnabled(), true);
        QVERIFY(row.isGranted());
        QVERIFY(!row.isDescriptionShown());
        QVERIFY(!row.allowButton()->isVisible());
        const int stoppedAt = busy->step();
        QTest::qWait(300);
        QCOMPARE(busy->step(), stoppedAt); // hidden with the button: no more ticks
    }
};

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet(insideSessionMarker)) {
        // Run again inside a private session bus; never touch the user's.
        QCoreApplication core(argc, argv);
        const QString runSession = QStandardPaths::findExecutable("dbus-run-session");
        if (runSession.isEmpty()) {
            qCritical("dbus-run-session is not installed (scripts/setup installs dbus)");
            return 1;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(insideSessionMarker, "1");
        environment.insert("GSETTINGS_BACKEND", "memory"); // the switch stays in this session
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(runSession, QStringList{"--", QCoreApplication::applicationFilePath()} +
                                    QCoreApplication::arguments().mid(1));
        if (!child.waitForFinished(60000)) {
            child.kill();
            qCritical("the test in its private D-Bus session did not finish");
            return 1;
        }
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AccessibilityRowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility_row.moc"

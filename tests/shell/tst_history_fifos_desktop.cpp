// FIFOs where the browsers keep their journals and logs, on a real desktop:
// the test starts Xvfb, openbox and a D-Bus session itself, lays out a demo
// home (tools/make_demo_home) and puts FIFOs at Chrome's "History-journal"
// and "History-wal" and at Firefox's "places.sqlite-wal". With history listed
// whatever is in front (Chrome's, the default browser's) and bookmarks taken
// from Firefox (read from its places database), each showing of the palette
// reads both. The real `corvane` program must go on answering its scripting
// interface on the bus while it does, and say once per browser why it left
// that history out.

#include "fixtures/DesktopSession.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using corvane::fixtures::findWindow;
using corvane::fixtures::isViewable;
using corvane::platform::linux_impl::DBusApplication;
using corvane::testing::writeFile;

class HistoryFifosDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    QProcess corvane_;
    QByteArray printed_;

    QStringList fifos() const {
        return {home_ + QStringLiteral("/.config/google-chrome/Default/History-journal"),
                home_ + QStringLiteral("/.config/google-chrome/Default/History-wal"),
                home_ + QStringLiteral("/.mozilla/firefox/demo1234.default-release/"
                                       "places.sqlite-wal")};
    }

    /// What the program printed so far.
    QByteArray printed() {
        printed_ += corvane_.readAllStandardOutput();
        return printed_;
    }

    bool paletteShown() const {
        return isViewable(findWindow(corvane_.processId(), QStringLiteral("Corvane")));
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        QByteArray problem;
        QVERIFY2(corvane::fixtures::makeDemoHome(QStringLiteral(CORVANE_MAKE_DEMO_HOME), home_,
                                                 &problem),
                 problem.constData());
        for (const QString& fifo : fifos()) {
            QFile::remove(fifo);
            QVERIFY2(corvane::testing::placeSpecialFile(fifo, corvane::testing::SpecialFile::Fifo),
                     qPrintable(fifo));
        }
        QVERIFY(writeFile(home_ + QStringLiteral("/.config/Corvane/defaults.plist"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict>\n"
                          "<key>historyVisibility</key><string>Always</string>\n"
                          "<key>bookmarksVisibility</key><string>Always</string>\n"
                          "<key>bookmarksSource</key><string>org.mozilla.firefox</string>\n"
                          "<key>showMenuItems</key><false/>\n"
                          "<key>isFirstLaunch</key><false/>\n"
                          "<key>KeyboardShortcuts_activateCorvane</key>"
                          "<string>Ctrl+Alt+K</string>\n"
                          "</dict></plist>\n"));

        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        corvane_.setProgram(QStringLiteral(CORVANE_BINARY));
        corvane::fixtures::endWithTheTest(corvane_);
        corvane_.setProcessEnvironment(env);
        corvane_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        corvane_.start();
        QVERIFY(corvane_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     DBusApplication::serviceName()),
                                 20000);
    }

    void cleanupTestCase() {
        corvane_.terminate();
        if (!corvane_.waitForFinished(5000))
            corvane_.kill();
    }

    void theBusIsAnsweredWhileThePaletteReadsHistoryBesideFifos() {
        // Each call toggles the palette; each showing reads Chrome's history
        // and Firefox's bookmarks. A reply is the main thread at work.
        for (int call = 0; call < 15; ++call) {
            const QDBusMessage reply = corvane::fixtures::callRunningProgram(
                DBusApplication::scriptingInterface(), QStringLiteral("Activate"));
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage,
                     qPrintable(QStringLiteral("call %1: %2").arg(call).arg(reply.errorMessage())));
            // Shown after an odd number of calls: the list was built.
            QTRY_VERIFY_WITH_TIMEOUT(paletteShown() == (call % 2 == 0), 20000);
        }
        // One line per browser says which file kept its history out.
        QTRY_VERIFY_WITH_TIMEOUT(printed().contains("History-wal is not a regular file"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(printed().contains("places.sqlite-wal is not a regular file"),
                                 10000);
        QCOMPARE(printed().count("is not a regular file; the database beside it is not copied"), 2);
        // The browsers' own files are left as they were.
        for (const QString& fifo : fifos())
            QVERIFY2(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile(), qPrintable(fifo));
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, HistoryFifosDesktopTest>(argc, argv);
}

#include "tst_history_fifos_desktop.moc"

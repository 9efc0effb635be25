#include "platform/linux/QtCurrentEventSource.h"
#include "platform/linux/XTestKeyEvents.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

using namespace corvane::platform;
using corvane::platform::linux_impl::QtCurrentEventSource;
using corvane::platform::linux_impl::XTestKeyEvents;
namespace Flag = corvane::platform::EventFlags;

class WorkspaceKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keyEvents_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("nativeModifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<quint64>("flags");

        QTest::newRow("Ctrl+Return is Command-Return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0u << "\r"
            << "\r" << quint64(Flag::Command);
        QTest::newRow("Ctrl+Shift+Return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0u << "\r"
            << "\r" << quint64(Flag::Command | Flag::Shift);
        QTest::newRow("Meta is Control, Alt is Option")
            << int(Qt::Key_K) << int(Qt::MetaModifier | Qt::AltModifier) << 0u << ""
            << "k" << quint64(Flag::Control | Flag::Option);
        QTest::newRow("Ctrl+T ignores the control character")
            << int(Qt::Key_T) << int(Qt::ControlModifier) << 0u << "\x14"
            << "t" << quint64(Flag::Command);
        QTest::newRow("Shift keeps the capital")
            << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0u << "T"
            << "T" << quint64(Flag::Command | Flag::Shift);
        QTest::newRow("caps lock from the X state")
            << int(Qt::Key_X) << int(Qt::ControlModifier) << 0x2u << ""
            << "x" << quint64(Flag::Command | Flag::CapsLock);
        QTest::newRow("Ctrl+comma") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << 0u << ","
                                    << "," << quint64(Flag::Command);
        QTest::newRow("Ctrl+digit") << int(Qt::Key_3) << int(Qt::ControlModifier) << 0u << "3"
                                    << "3" << quint64(Flag::Command);
        QTest::newRow("Backspace is delete")
            << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << 0u << "\b"
            << QString(QChar(0x7F)) << quint64(Flag::Command);
        QTest::newRow("F5 carries the function bit")
            << int(Qt::Key_F5) << int(Qt::NoModifier) << 0u << "" << QString(QChar(0xF708))
            << quint64(Flag::Function);
        QTest::newRow("arrows carry function and numeric pad")
            << int(Qt::Key_Up) << int(Qt::NoModifier) << 0u << "" << QString(QChar(0xF700))
            << quint64(Flag::Function | Flag::NumericPad);
        QTest::newRow("plain letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0u << "a"
                                      << "a" << quint64(0);
        QTest::newRow("full-width comma from the text")
            << 0 << int(Qt::NoModifier) << 0u << QString(QChar(0xFF0C)) << QString(QChar(0xFF0C))
            << quint64(0);
    }

    void keyEvents() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, nativeModifiers);
        QFETCH(QString, text);
        QFETCH(QString, characters);
        QFETCH(quint64, flags);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), 44, 0,
                              nativeModifiers, text);
        const CurrentEvent current = QtCurrentEventSource::fromKeyEvent(event);
        QCOMPARE(current.kind, CurrentEvent::Kind::KeyDown);
        QCOMPARE(current.charactersIgnoringModifiers, characters);
        QCOMPARE(current.modifierFlags, flags);
        QCOMPARE(current.keyCode, 44u);
    }

    void theLatestInputEventIsCurrent() {
        QtCurrentEventSource source;
        QCOMPARE(source.currentEvent(), std::nullopt);
        QObject receiver;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, 36, 0, 0, "\r");
        QCoreApplication::sendEvent(&receiver, &press);
        QVERIFY(source.currentEvent());
        QCOMPARE(source.currentEvent()->charactersIgnoringModifiers, QStringLiteral("\r"));
        QCOMPARE(source.currentEvent()->modifierFlags, Flag::Command);

        QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&receiver, &click);
        QCOMPARE(source.currentEvent()->kind, CurrentEvent::Kind::MouseDown);
        QVERIFY(!source.currentEvent()->isKeyEvent());
        QCOMPARE(source.currentEvent()->modifierFlags, Flag::Shift);

        QEvent other(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &other);
        QCOMPARE(source.currentEvent()->kind, CurrentEvent::Kind::MouseDown);
    }

    void heldModifiersFollowTheKeyboardConvention() {
        QCOMPARE(XTestKeyEvents::modifierKeysyms(Flag::Command), (QList<std::uint32_t>{0xffe3}));
        QCOMPARE(XTestKeyEvents::modifierKeysyms(Flag::Command | Flag::Control | Flag::Option |
                                                 Flag::Shift | Flag::CapsLock | Flag::Function),
                 (QList<std::uint32_t>{0xffe3, 0xffeb, 0xffe9, 0xffe1}));
    }
};

QTEST_MAIN(WorkspaceKeysTest)
#include "tst_workspace_keys.moc"

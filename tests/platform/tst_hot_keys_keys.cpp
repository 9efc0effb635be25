// The X11 hot keys' translation of a recorded shortcut into the key symbol
// and modifier mask that are grabbed, and the user-defaults storage of
// shortcuts under the service's prefix.

#include "platform/UserDefaults.h"
#include "platform/linux/X11HotKeys.h"

#include <QTest>

using namespace corvane::platform;
using corvane::platform::linux_impl::X11HotKeys;

class HotKeysKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keysyms_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("keysym");
        QTest::newRow("letter") << int(Qt::Key_K) << quint32('k');
        QTest::newRow("digit") << int(Qt::Key_7) << quint32('7');
        QTest::newRow("space") << int(Qt::Key_Space) << quint32(0x20);
        QTest::newRow("F1") << int(Qt::Key_F1) << quint32(0xffbe);
        QTest::newRow("F12") << int(Qt::Key_F12) << quint32(0xffc9);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << quint32(0xff1b);
        QTest::newRow("Return") << int(Qt::Key_Return) << quint32(0xff0d);
        QTest::newRow("comma") << int(Qt::Key_Comma) << quint32(',');
        QTest::newRow("no symbol") << int(Qt::Key_unknown) << quint32(0);
    }

    void keysyms() {
        QFETCH(int, key);
        QFETCH(quint32, keysym);
        QCOMPARE(X11HotKeys::keysymForQtKey(key), keysym);
    }

    void modifierMasks() {
        QCOMPARE(X11HotKeys::modifierMaskFor(Qt::NoModifier), quint16(0));
        QCOMPARE(X11HotKeys::modifierMaskFor(Qt::ControlModifier | Qt::AltModifier),
                 quint16(4 | 8));
        QCOMPARE(X11HotKeys::modifierMaskFor(Qt::ShiftModifier | Qt::MetaModifier),
                 quint16(1 | 64));
    }

    // Without an X connection (the offscreen platform) nothing is grabbed, but
    // shortcuts are kept and read back under the prefix and the name.
    void shortcutsLiveInTheUserDefaults() {
        UserDefaults defaults;
        X11HotKeys hotKeys(defaults);
        QVERIFY(!hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
        QCOMPARE(hotKeys.setShortcut(QStringLiteral("activateCorvane"),
                                     QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space)),
                 std::nullopt);
        QCOMPARE(defaults.value(QStringLiteral("KeyboardShortcuts_activateCorvane")).toString(),
                 QStringLiteral("Ctrl+Alt+Space"));
        QVERIFY(hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
        QVERIFY(!hotKeys.hasShortcut(QStringLiteral("copyPageURL")));
        hotKeys.setShortcut(QStringLiteral("activateCorvane"), QKeySequence());
        QVERIFY(!hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
        QVERIFY(!defaults.value(QStringLiteral("KeyboardShortcuts_activateCorvane")).isValid());
    }
};

QTEST_MAIN(HotKeysKeysTest)
#include "tst_hot_keys_keys.moc"

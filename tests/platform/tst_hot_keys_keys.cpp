// The X11 hot keys' translation of a recorded shortcut into the key symbol
// and modifier mask that are grabbed, and the user-defaults storage of
// shortcuts under the service's prefix.

#include "platform/UserDefaults.h"
#include "platform/linux/X11HotKeys.h"

#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace corvane::platform;
using corvane::platform::linux_impl::X11HotKeys;

namespace {

/// What the process writes on its standard error while `run` runs.
QByteArray standardErrorOf(const std::function<void()>& run) {
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace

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

    // A stored text is a shortcut only when it names exactly one chord of a
    // key that is no modifier; anything else reads as no shortcut.
    void singleChords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chord"); // empty: none
        QTest::newRow("chord") << "Ctrl+Alt+Space"
                               << "Ctrl+Alt+Space";
        QTest::newRow("lower case") << "ctrl+alt+k"
                                    << "Ctrl+Alt+K";
        QTest::newRow("function key") << "F5"
                                      << "F5";
        QTest::newRow("plus key") << "Ctrl++"
                                  << "Ctrl++";
        QTest::newRow("comma key") << "Ctrl+,"
                                   << "Ctrl+,";
        QTest::newRow("spaces around") << " Meta+Shift+L "
                                       << "Meta+Shift+L";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("garbage") << "garbage+++x"
                                 << "";
        QTest::newRow("two chords") << "Ctrl+Alt+L, Ctrl+B"
                                    << "";
        QTest::newRow("modifier alone") << "Ctrl"
                                        << "";
        QTest::newRow("modifiers alone") << "Ctrl+Alt"
                                         << "";
        QTest::newRow("unknown word") << "Ctrl+Banana"
                                      << "";
        QTest::newRow("dangling plus") << "Ctrl+Alt+"
                                       << "";
    }

    void singleChords() {
        QFETCH(QString, text);
        QFETCH(QString, chord);
        const std::optional<QKeyCombination> parsed = X11HotKeys::singleChord(text);
        if (chord.isEmpty()) {
            QVERIFY2(!parsed, qPrintable(QKeySequence(parsed.value_or(QKeyCombination()))
                                             .toString(QKeySequence::PortableText)));
        } else {
            QVERIFY(parsed);
            QCOMPARE(QKeySequence(*parsed), QKeySequence::fromString(chord));
        }
    }

    // A stored text the service cannot use shows as no shortcut (so the
    // recorder shows none and nothing is grabbed), and is printed once.
    void unusableStoredTextsAreNoShortcut_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("garbage") << QVariant(QStringLiteral("garbage+++x"));
        QTest::newRow("two chords") << QVariant(QStringLiteral("Ctrl+Alt+L, Ctrl+B"));
        QTest::newRow("not a text") << QVariant(42);
    }

    void unusableStoredTextsAreNoShortcut() {
        QFETCH(QVariant, stored);
        UserDefaults defaults;
        defaults.setValue(QStringLiteral("KeyboardShortcuts_activateCorvane"), stored);
        X11HotKeys hotKeys(defaults);
        const QByteArray printed = standardErrorOf([&] {
            QVERIFY(hotKeys.shortcut(QStringLiteral("activateCorvane")).isEmpty());
            QVERIFY(!hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
            QVERIFY(hotKeys.shortcut(QStringLiteral("activateCorvane")).isEmpty());
        });
        QCOMPARE(printed.count('\n'), 1);
        QVERIFY2(printed.contains("activateCorvane"), printed.constData());
    }

    // Without an X connection (the offscreen platform) nothing is grabbed, but
    // shortcuts are kept and read back under the prefix and the name.
    void shortcutsLiveInTheUserDefaults() {
        UserDefaults defaults;
        X11HotKeys hotKeys(defaults);
        QVERIFY(!hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
        QVERIFY(!hotKeys.setShortcut(QStringLiteral("activateCorvane"),
                                     QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space)));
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

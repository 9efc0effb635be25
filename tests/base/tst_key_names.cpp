// Key names as a Linux keyboard labels its keys: the shortcut symbols the bar
// keeps become Ctrl, Alt, Shift, Super and the names of the other keys, with
// modifiers in Linux order, and translated where Simplified Chinese names a
// key otherwise.

#include "base/KeyNames.h"
#include "base/Localization.h"

#include <QCoreApplication>
#include <QTest>

using namespace corvane;

// displayName maps a single key symbol to its label. displayedShortcut maps a whole shortcut and
// reorders its modifiers. The last slot changes the installed translation.
class KeyNamesTest : public QObject {
    Q_OBJECT

private slots:
    void displayName_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        // The Command symbol is shown as Ctrl and the Control symbol as Super. Return and keypad
        // Enter both become Enter.
        QTest::newRow("Command") << "⌘"
                                 << "Ctrl";
        QTest::newRow("Option") << "⌥"
                                << "Alt";
        QTest::newRow("Shift") << "⇧"
                               << "Shift";
        QTest::newRow("Control") << "⌃"
                                 << "Super";
        QTest::newRow("function") << "fn"
                                  << "Fn";
        QTest::newRow("Return") << "↩"
                                << "Enter";
        QTest::newRow("keypad Enter") << "⌤"
                                      << "Enter";
        QTest::newRow("Delete") << "⌫"
                                << "Backspace";
        QTest::newRow("Forward Delete") << "⌦"
                                        << "Del";
        QTest::newRow("Space") << "␣"
                               << "Space";
        QTest::newRow("Escape") << "⎋"
                                << "Esc";
        QTest::newRow("Tab") << "⇥"
                             << "Tab";
        QTest::newRow("Page Up") << "⇞"
                                 << "PgUp";
        QTest::newRow("Home") << "↖"
                              << "Home";
        // The arrow triangles become arrows whether or not the text-presentation selector U+FE0E
        // follows them.
        QTest::newRow("Left with text presentation") << "◀\uFE0E"
                                                     << "←";
        QTest::newRow("Left without") << "◀"
                                      << "←";
        QTest::newRow("Up") << "▲"
                            << "↑";
        // Symbols with no mapping pass through unchanged: function keys, letters, digits,
        // punctuation and the empty string.
        QTest::newRow("F12 is its own name") << "F12"
                                             << "F12";
        QTest::newRow("a letter") << "N"
                                  << "N";
        QTest::newRow("a digit") << "1"
                                 << "1";
        QTest::newRow("a comma") << ","
                                 << ",";
        QTest::newRow("empty") << ""
                               << "";
    }
    void displayName() {
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        QCOMPARE(keyNames::displayName(symbol), name);
    }

    void shortcutsPutModifiersInLinuxOrder_data() {
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QStringList>("shown");
        // Whatever the input order, Ctrl comes first, Alt comes before Super, Fn follows Ctrl, and
        // the plain key ends the list.
        QTest::newRow("Command-T") << QStringList{"⌘", "T"} << QStringList{"Ctrl", "T"};
        QTest::newRow("Shift-Command-N")
            << QStringList{"⇧", "⌘", "N"} << QStringList{"Ctrl", "Shift", "N"};
        QTest::newRow("Control-Option-Command-I")
            << QStringList{"⌃", "⌥", "⌘", "I"} << QStringList{"Ctrl", "Alt", "Super", "I"};
        QTest::newRow("fn with a key")
            << QStringList{"fn", "⌘", "F5"} << QStringList{"Ctrl", "Fn", "F5"};
        QTest::newRow("a key alone") << QStringList{"F19"} << QStringList{"F19"};
        QTest::newRow("Command-Return") << QStringList{"⌘", "↩"} << QStringList{"Ctrl", "Enter"};
    }
    void shortcutsPutModifiersInLinuxOrder() {
        QFETCH(QStringList, symbols);
        QFETCH(QStringList, shown);
        QCOMPARE(keyNames::displayedShortcut(symbols), shown);
    }

    void simplifiedChineseNamesKeysItsOwnWay() {
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        QCOMPARE(keyNames::displayName("␣"), "空格");
        QCOMPARE(keyNames::displayName("↩"), "回车");
        // Modifiers keep the names printed on the keys.
        QCOMPARE(keyNames::displayName("⌘"), "Ctrl");
        // The English call reports that nothing was installed, yet "Space" returns. Installing a
        // locale therefore removes the Chinese translation even when nothing new is loaded.
        QVERIFY(!installTranslations(*QCoreApplication::instance(), QLocale(QLocale::English)));
        QCOMPARE(keyNames::displayName("␣"), "Space");
    }
};

QTEST_GUILESS_MAIN(KeyNamesTest)
#include "tst_key_names.moc"

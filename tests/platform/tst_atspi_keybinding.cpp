/*
 * Checks `AtSpiKeyBinding::parse` against a table. Each row gives three things: a binding text as
 * an application publishes it (Qt's "Ctrl+N" form, or GTK's ';'-separated field with "<Modifier>"
 * accelerators), the menu item's title, and the shortcut text expected from it. The parsed
 * shortcut is turned into text the way the menu reader shows shortcuts, through
 * `CommandElement::shortcutText`. That makes the expected column read as the user would see it,
 * with "-" standing for "parse gives no shortcut".
 */
#include "menureader/CommandElement.h"
#include "platform/linux/AtSpiKeyBinding.h"

#include <QTest>

using corvane::platform::KeyShortcut;
using corvane::platform::linux_impl::AtSpiKeyBinding;

class AtSpiKeyBindingTest : public QObject {
    Q_OBJECT

private slots:
    // Bindings as Qt and GTK publish them, and the shortcut text the menu reader
    // makes of them ("-" when there is no shortcut).
    void parse_data() {
        // One row per case: the raw binding, the item title (needed to tell a mnemonic from a
        // shortcut), and the text expected after rendering.
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");

        // Qt's Ctrl maps to Command (⌘), and the rendered text lists modifiers before the key,
        // with a space between each.
        QTest::newRow("Qt: Ctrl is Command") << "Ctrl+N"
                                             << "New"
                                             << "⌘ N";
        QTest::newRow("Qt: shift") << "Ctrl+Shift+N"
                                   << "New Window"
                                   << "⇧ ⌘ N";
        // Meta becomes Control (⌃) and Alt becomes Option (⌥). A named arrow key renders as a
        // glyph.
        QTest::newRow("Qt: Meta is Control, Alt is Option") << "Meta+Alt+Left"
                                                            << "Left"
                                                            << "⌃ ⌥ \u25C0\uFE0E";
        QTest::newRow("Qt: no Ctrl means no Command") << "F5"
                                                      << "Reload"
                                                      << "F5";
        QTest::newRow("Qt: plus key") << "Ctrl++"
                                      << "Zoom In"
                                      << "⌘ +";
        QTest::newRow("Qt: comma key") << "Ctrl+,"
                                       << "Preferences"
                                       << "⌘ ,";
        QTest::newRow("Qt: semicolon key") << "Ctrl+;"
                                           << "Comment"
                                           << "⌘ ;";
        QTest::newRow("Qt: named keys") << "Ctrl+Return"
                                        << "Send"
                                        << "⌘ ↩";
        QTest::newRow("Qt: delete") << "Del"
                                    << "Delete"
                                    << "⌦";
        QTest::newRow("Qt: backspace") << "Ctrl+Backspace"
                                       << "Erase"
                                       << "⌘ ⌫";
        QTest::newRow("Qt: space") << "Ctrl+Space"
                                   << "Complete"
                                   << "⌘ ␣";
        QTest::newRow("Qt: page down") << "Ctrl+PgDown"
                                       << "Next Tab"
                                       << "⌘ ⇟";
        QTest::newRow("Qt: escape") << "Esc"
                                    << "Stop"
                                    << "⎋";
        QTest::newRow("Qt: F12") << "Ctrl+F12"
                                 << "Tools"
                                 << "⌘ F12";
        QTest::newRow("Qt: keypad flag ignored") << "Ctrl+Num+5"
                                                 << "Reset"
                                                 << "⌘ 5";
        QTest::newRow("Qt: unknown named key kept as text") << "Ctrl+Ins"
                                                            << "Insert"
                                                            << "⌘ Ins";
        // O is a letter of "Open Thing", so a bare Alt plus that letter is read as the item's
        // mnemonic and yields no shortcut. The next two rows show that a letter missing from the
        // title, or an added Shift, makes it a shortcut again.
        QTest::newRow("Qt: mnemonic is no shortcut") << "Alt+O"
                                                     << "Open Thing"
                                                     << "-";
        QTest::newRow("Qt: Alt+letter not in the title is a shortcut") << "Alt+X"
                                                                       << "Open Thing"
                                                                       << "⌥ X";
        QTest::newRow("Qt: Alt+Shift+letter is a shortcut") << "Alt+Shift+O"
                                                            << "Open"
                                                            << "⌥ ⇧ O";
        // A sequence of several chords, separated by ", ", cannot be expressed as one shortcut and
        // is refused.
        QTest::newRow("Qt: several key presses") << "Ctrl+K, Ctrl+C"
                                                 << "Comment"
                                                 << "-";
        QTest::newRow("empty") << ""
                               << "Anything"
                               << "-";

        // In the GTK form, the part after the last ';' is the accelerator that is read. The
        // mnemonic parts before it are not turned into a shortcut, and "<Primary>" maps to ⌘.
        QTest::newRow("GTK: accelerator field") << "n;<Alt>f:n;<Primary>n"
                                                << "New"
                                                << "⌘ N";
        QTest::newRow("GTK: control and shift") << ";;<Control><Shift>t"
                                                << "Reopen"
                                                << "⇧ ⌘ T";
        QTest::newRow("GTK: keysym names") << ";;<Primary>plus"
                                           << "Zoom In"
                                           << "⌘ +";
        QTest::newRow("GTK: super is Control") << ";;<Super>Page_Up"
                                               << "Up"
                                               << "⌃ ⇞";
        // An empty accelerator part leaves only mnemonics, so no shortcut results.
        QTest::newRow("GTK: mnemonic only") << "o;<Alt>f:o;"
                                            << "Open"
                                            << "-";
        // Text without any ';' is still taken as a GTK accelerator.
        QTest::newRow("GTK: bare accelerator") << "<Primary>q"
                                               << "Quit"
                                               << "⌘ Q";
        // An unknown or unclosed modifier makes the whole binding unreadable, rather than being
        // skipped.
        QTest::newRow("GTK: unknown modifier") << ";;<Wobble>q"
                                               << "Quit"
                                               << "-";
        QTest::newRow("GTK: unclosed modifier") << ";;<Primary q"
                                                << "Quit"
                                                << "-";
        // Unlike the Qt "Alt+O" row, an Alt+letter given in GTK's accelerator part is kept as a
        // shortcut, even though the same letter is the mnemonic and appears in the title.
        QTest::newRow("GTK: Alt+letter accelerator beside its mnemonic") << "x;<Alt>f:x;<Alt>x"
                                                                         << "Exit"
                                                                         << "⌥ X";

        // Texts come from any application on the bus: a long one is refused
        // unread (and a long run of modifiers is read in one pass).
        QTest::newRow("at the length cap") // 256 characters
            << QStringLiteral("Ctrl+").repeated(51) + QStringLiteral("N") << "New"
            << "⌘ N";
        // Each "Ctrl+" adds 5 characters: 52 × 5 + 1 = 261 is past the 256 cap, while 51 × 5 + 1 =
        // 256 in the row above is accepted.
        QTest::newRow("over the length cap")
            << QStringLiteral("Ctrl+").repeated(52) + QStringLiteral("N") << "New"
            << "-";
        // 250,001 characters, which must be refused by length before any modifier is read.
        QTest::newRow("fifty thousand modifiers")
            << QStringLiteral("Ctrl+").repeated(50000) + QStringLiteral("N") << "New"
            << "-";
    }

    void parse() {
        QFETCH(QString, binding);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const std::optional<KeyShortcut> parsed = AtSpiKeyBinding::parse(binding, title);
        // The "-" marker means parse must return nothing. The rendering step below is skipped for
        // these rows.
        if (shown == QLatin1String("-")) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        using menuloom::CommandElement;
        // An empty character is passed as "none", so `shortcutText` falls back to the key code
        // instead of an empty string.
        const std::optional<QString> character =
            parsed->character.isEmpty() ? std::nullopt : std::optional(parsed->character);
        // A key without a virtual key code is passed as 0, and modifiers go through
        // `modifierFlags` as the menu reader would pass them.
        QCOMPARE(CommandElement::shortcutText(
                     character, CommandElement::modifierFlags(parsed->modifiers),
                     CommandElement::virtualKeyCode(parsed->key).value_or(0)),
                 shown);
    }
};

// The parse and render steps need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(AtSpiKeyBindingTest)
#include "tst_atspi_keybinding.moc"

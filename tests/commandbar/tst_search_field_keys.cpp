// Which editing command each key of the search field stands for, and which
// keys go to the panel's key-equivalent stage first. Command = Ctrl,
// Control = Meta, Option = Alt.

#include "commandbar/SearchFieldCommand.h"

#include <QTest>

using namespace corvane;
using C = corvane::SearchFieldCommand;

// Registers std::optional<SearchFieldCommand> with the meta-type system, so addColumn and QFETCH
// can store and fetch the expected result through the test data table.
Q_DECLARE_METATYPE(std::optional<corvane::SearchFieldCommand>)

class SearchFieldKeysTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a key, its modifiers and the expected result. A named command is an editing
    // step, C::Other is a command outside the named ones, and std::nullopt means the key yields no
    // command at all, as for plain letters and Command-C.
    void commandForKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<C>>("command");
        // Empty modifier set, for keys pressed on their own.
        const auto none = Qt::KeyboardModifiers();
        // The lambda's Qt::KeyboardModifiers parameter turns a single flag such as
        // Qt::MetaModifier into the flags type the column declares. Streaming the bare enum would
        // store a different type, and QFETCH would then fail to match the column.
        const auto row = [](const char* name, int key, Qt::KeyboardModifiers mods,
                            std::optional<C> command) {
            QTest::newRow(name) << key << mods << command;
        };
        row("Escape", Qt::Key_Escape, none, C::CancelOperation);
        row("Down", Qt::Key_Down, none, C::MoveDown);
        // The keypad flag does not change the mapping: keypad Down still moves down.
        row("Down on the keypad", Qt::Key_Down, Qt::KeypadModifier, C::MoveDown);
        row("Control-N", Qt::Key_N, Qt::MetaModifier, C::MoveDown);
        row("Control-P", Qt::Key_P, Qt::MetaModifier, C::MoveUp);
        row("Return", Qt::Key_Return, none, C::InsertNewline);
        // Keypad Enter arrives with KeypadModifier and maps to the same command as Return.
        row("Enter", Qt::Key_Enter, Qt::KeypadModifier, C::InsertNewline);
        row("Tab", Qt::Key_Tab, none, C::InsertTab);
        // Shift-Tab reaches the field as Key_Backtab and gives C::Other, not InsertTab.
        row("Shift-Tab", Qt::Key_Backtab, Qt::ShiftModifier, C::Other);
        row("Backspace", Qt::Key_Backspace, none, C::DeleteBackward);
        row("Control-H", Qt::Key_H, Qt::MetaModifier, C::DeleteBackward);
        row("Control-D", Qt::Key_D, Qt::MetaModifier, C::DeleteForward);
        row("Option-Left", Qt::Key_Left, Qt::AltModifier, C::MoveWordLeft);
        row("Option-Backspace", Qt::Key_Backspace, Qt::AltModifier, C::DeleteWordBackward);
        // A Linux line edit's keys: Ctrl (Command) with Backspace and Delete
        // takes one word, with the arrows moves by words; Home and End move
        // to the ends; Shift-Home, Shift-End and Shift-Insert are the line
        // edit's own selection and paste.
        row("Command-Backspace deletes a word", Qt::Key_Backspace, Qt::ControlModifier,
            C::DeleteWordBackward);
        row("Command-Delete deletes a word", Qt::Key_Delete, Qt::ControlModifier,
            C::DeleteWordForward);
        row("Command-Left", Qt::Key_Left, Qt::ControlModifier, C::MoveWordLeft);
        row("Command-Right", Qt::Key_Right, Qt::ControlModifier, C::MoveWordRight);
        row("Home", Qt::Key_Home, none, C::MoveToBeginningOfParagraph);
        row("End", Qt::Key_End, none, C::MoveToEndOfParagraph);
        row("Shift-Home", Qt::Key_Home, Qt::ShiftModifier, std::nullopt);
        row("Shift-End", Qt::Key_End, Qt::ShiftModifier, std::nullopt);
        row("Shift-Insert", Qt::Key_Insert, Qt::ShiftModifier, std::nullopt);
        // Adding Shift to Command-Left turns MoveWordLeft into C::Other, so the modifier set must
        // match exactly.
        row("Shift-Command-Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, C::Other);
        row("Command-Up", Qt::Key_Up, Qt::ControlModifier, C::Other);
        row("Control-A", Qt::Key_A, Qt::MetaModifier, C::MoveToBeginningOfParagraph);
        row("Control-E", Qt::Key_E, Qt::MetaModifier, C::MoveToEndOfParagraph);
        row("Control-K is bound to nothing here", Qt::Key_K, Qt::MetaModifier, C::Other);
        row("Shift-Left extends a selection", Qt::Key_Left, Qt::ShiftModifier, C::Other);
        row("Page Down", Qt::Key_PageDown, none, C::Other);
        row("Command-K", Qt::Key_K, Qt::ControlModifier, C::Other);
        // Typed characters, with or without Shift, Option or AltGr, yield no command and are left
        // as text input.
        row("letter", Qt::Key_A, none, std::nullopt);
        row("Shift letter", Qt::Key_A, Qt::ShiftModifier, std::nullopt);
        row("Option letter", Qt::Key_E, Qt::AltModifier, std::nullopt);
        row("Shift-Option letter", Qt::Key_2, Qt::AltModifier | Qt::ShiftModifier, std::nullopt);
        row("AltGr letter", Qt::Key_Q, Qt::GroupSwitchModifier, std::nullopt);
        // Command-C, Command-V and Shift-Command-Z yield no command, so the field's own copy,
        // paste and redo handling receives them.
        row("Command-C", Qt::Key_C, Qt::ControlModifier, std::nullopt);
        row("Command-V", Qt::Key_V, Qt::ControlModifier, std::nullopt);
        row("Shift-Command-Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt);
    }
    // The QFETCH names and types must match the addColumn calls in commandForKey_data, or the
    // fetch fails at run time.
    void commandForKey() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<C>, command);
        QCOMPARE(searchFieldCommandForKey(key, modifiers), command);
    }

    // candidate is true for Command or Control chords and function keys. It is false for typed
    // text, bare editing keys and a modifier key pressed alone.
    void keyEquivalentStage_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("Command-T")
            << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Control-X")
            << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::MetaModifier) << true;
        QTest::newRow("Shift-Command-Return")
            << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift letter")
            << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Option letter")
            << int(Qt::Key_E) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Shift-Option")
            << int(Qt::Key_2) << (Qt::AltModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers() << false;
        // Pressing Ctrl alone reports Key_Control with ControlModifier already set. The expected
        // false keeps a lone modifier press from counting as a chord.
        QTest::newRow("Ctrl alone")
            << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Super alone")
            << int(Qt::Key_Meta) << Qt::KeyboardModifiers(Qt::MetaModifier) << false;
    }
    void keyEquivalentStage() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, candidate);
        QCOMPARE(isKeyEquivalentCandidate(key, modifiers), candidate);
    }
};

// QTEST_MAIN builds the application object and runs every private slot, feeding each _data slot's
// rows to the test of the same name.
QTEST_MAIN(SearchFieldKeysTest)
#include "tst_search_field_keys.moc"

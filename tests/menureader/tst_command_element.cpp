/*
 * Tests CommandElement, which wraps an accessibility element of a menu together with its
 * application's bundle identifier and reads menu attributes from it. Pure helpers are checked
 * directly: building shortcut text from a command character, a modifier mask and a virtual key
 * code, the table of virtual key names, and the raw names of the attribute keys. The other tests
 * build menu trees with menutest::build in the fake accessibility service of TestEnvironment. They
 * then count what the wrapper asks the fake for: one batch read of kBatch per element, single
 * reads only after a failed batch, one round for all children of a menu, and a menu bar read once
 * and kept.
 */
#include "FakeMenu.h"
#include "menureader/CommandElement.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using corvane::platform::AccessibilityElement;
using corvane::platform::AccessibilityFact;
using corvane::platform::AccessibilityFactSet;
using corvane::platform::KeyShortcut;
using corvane::platform::testing::FakeAccessibility;
using corvane::platform::testing::TestEnvironment;
using menuloom::CommandElement;
using Key = CommandElement::AXAttributeKey;

namespace {

// Every composed identifier below starts with this bundle, followed by the raw identifier and the
// title, all joined by "|".
const QString kBundle = QStringLiteral("com.example.App");

// What one batch read asks for.
const AccessibilityFactSet kBatch = AccessibilityFact::Children | AccessibilityFact::Title |
                                    AccessibilityFact::Enabled | AccessibilityFact::Visible |
                                    AccessibilityFact::Checked | AccessibilityFact::Identifier |
                                    AccessibilityFact::Shortcut | AccessibilityFact::PrimaryItem;

} // namespace

class CommandElementTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Shortcut text -------------------------------------------------------

    void shortcutText_data() {
        // Traced from the rows: modifier bit 1 adds ⇧, bits 2 and 4 add ⌃ and ⌥, bit 8 removes the
        // ⌘ that is otherwise shown, and 0x10 adds fn. Symbols always come in the order fn ⌃ ⌥ ⇧
        // ⌘. Only the lowest byte is read, so 0x108 acts as 8, and -1 sets every bit, giving every
        // symbol but ⌘.
        QTest::addColumn<std::optional<QString>>("commandChar");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<qint64>("virtualKey");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        const auto c = [](const QString& text) { return std::optional<QString>(text); };

        QTest::newRow("command only") << c("N") << qint64(0) << qint64(0) << "⌘ N";
        QTest::newRow("shift") << c("N") << qint64(1) << qint64(0) << "⇧ ⌘ N";
        QTest::newRow("control option") << c("N") << qint64(6) << qint64(0) << "⌃ ⌥ ⌘ N";
        QTest::newRow("no command key") << c("N") << qint64(8) << qint64(0) << "N";
        QTest::newRow("function without command") << c("N") << qint64(0x18) << qint64(0) << "fn N";
        QTest::newRow("all in order") << c("K") << qint64(0x17) << qint64(0) << "fn ⌃ ⌥ ⇧ ⌘ K";
        QTest::newRow("only the lowest byte counts") << c("N") << qint64(0x108) << qint64(0) << "N";
        QTest::newRow("negative modifiers read as signed")
            << c("N") << qint64(-1) << qint64(0) << "fn ⌃ ⌥ ⇧ N";

        // With no command character the virtual key is looked up in the name table. Key 122 gives
        // F1, while 0, or a code missing from the table, gives empty text even with modifiers set.
        QTest::newRow("virtual key F1") << none << qint64(0) << qint64(122) << "⌘ F1";
        QTest::newRow("virtual key 0 gives nothing") << none << qint64(7) << qint64(0) << "";
        QTest::newRow("virtual key not in the table") << none << qint64(0) << qint64(200) << "";
        // An empty character counts as absent, so key 53 supplies ⎋, and bit 8 leaves out ⌘.
        QTest::newRow("empty char uses the virtual key") << c("") << qint64(8) << qint64(53) << "⎋";
        QTest::newRow("left arrow has text presentation")
            << none << qint64(0) << qint64(123) << "⌘ \u25C0\uFE0E";
        QTest::newRow("right arrow has text presentation")
            << none << qint64(0) << qint64(124) << "⌘ \u25B6\uFE0E";

        // Private-use arrow characters take the table's text when their key is in the table, and
        // without a key they fall back to a plain arrow. The table's left and right arrows carry
        // U+FE0E, but the left arrow's fallback has no such selector.
        QTest::newRow("up arrow char, key in table")
            << c(QString(QChar(0xF700))) << qint64(0) << qint64(126) << "⌘ ▲";
        QTest::newRow("up arrow char, key 0 falls back")
            << c(QString(QChar(0xF700))) << qint64(0) << qint64(0) << "⌘ ▲";
        QTest::newRow("left arrow char falls back without selector")
            << c(QString(QChar(0xF702))) << qint64(0) << qint64(0) << "⌘ \u25C0";
        QTest::newRow("right arrow char from the table")
            << c(QString(QChar(0xF703))) << qint64(0) << qint64(124) << "⌘ \u25B6\uFE0E";
        QTest::newRow("down arrow char falls back")
            << c(QString(QChar(0xF701))) << qint64(0) << qint64(0) << "⌘ ▼";
        // A private-use character with no rule of its own, together with a key missing from the
        // table, is shown as it is.
        QTest::newRow("private-use char not in table is kept")
            << c(QString(QChar(0xF704))) << qint64(0) << qint64(250)
            << QStringLiteral("⌘ ") + QChar(0xF704);
        QTest::newRow("carriage return with return key")
            << c(QString(QChar(13))) << qint64(0) << qint64(36) << "⌘ ↩";
        QTest::newRow("carriage return without key")
            << c(QString(QChar(13))) << qint64(0) << qint64(0) << "⌘ ↩";
        // Space shows as ␣ only together with key 49. Without a key the space itself is kept, so
        // the expected text ends in two spaces.
        QTest::newRow("space with space key") << c(" ") << qint64(0) << qint64(49) << "⌘ ␣";
        QTest::newRow("space without key is kept") << c(" ") << qint64(0) << qint64(0) << "⌘  ";
        QTest::newRow("backspace char") << c(QString(QChar(8))) << qint64(0) << qint64(0) << "⌘ ⌫";
        QTest::newRow("tab char") << c(QString(QChar(9))) << qint64(1) << qint64(0) << "⇧ ⌘ ⇥";
        // Character 0x7F becomes forward delete ⌦ on its own, but key 51 in the table turns it
        // into ⌫, so for this control character the key wins over the character's own symbol.
        QTest::newRow("delete char is forward delete")
            << c(QString(QChar(0x7F))) << qint64(0) << qint64(0) << "⌘ ⌦";
        QTest::newRow("delete char with the delete key")
            << c(QString(QChar(0x7F))) << qint64(0) << qint64(51) << "⌘ ⌫";
        // Printable text is never replaced by the key's name. Text longer than one character is
        // kept whole, and so is a character outside the basic plane.
        QTest::newRow("printable char ignores the table")
            << c("A") << qint64(0) << qint64(36) << "⌘ A";
        QTest::newRow("multi-character text is kept whole")
            << c("Ab") << qint64(8) << qint64(0) << "Ab";
        QTest::newRow("astral first scalar is kept")
            << c(QStringLiteral("😀")) << qint64(0) << qint64(0) << "⌘ 😀";
    }

    void shortcutText() {
        QFETCH(std::optional<QString>, commandChar);
        QFETCH(qint64, modifiers);
        QFETCH(qint64, virtualKey);
        QFETCH(QString, expected);
        QCOMPARE(CommandElement::shortcutText(commandChar, modifiers, virtualKey), expected);
    }

    void virtualKeyNamesCoverEveryKey() {
        // Every code maps to its own text; a wrong code would shift the whole row.
        const QHash<qint64, QString>& names = CommandElement::virtualKeyNames();
        // There are 38 codes, 20 function keys plus 18 others, all listed below, so adding or
        // dropping a code changes this count.
        QCOMPARE(names.size(), 38);
        const QList<std::pair<qint64, QString>> samples{
            {36, "↩"},
            {76, "⌤"},
            {71, "⌧"},
            {48, "⇥"},
            {49, "␣"},
            {51, "⌫"},
            {53, "⎋"},
            {57, "⇪"},
            {63, "fn"},
            {122, "F1"},
            {120, "F2"},
            {99, "F3"},
            {118, "F4"},
            {96, "F5"},
            {97, "F6"},
            {98, "F7"},
            {100, "F8"},
            {101, "F9"},
            {109, "F10"},
            {103, "F11"},
            {111, "F12"},
            {105, "F13"},
            {107, "F14"},
            {113, "F15"},
            {106, "F16"},
            {64, "F17"},
            {79, "F18"},
            {80, "F19"},
            {90, "F20"},
            {115, "↖"},
            {116, "⇞"},
            {117, "⌦"},
            {119, "↘"},
            {121, "⇟"},
            {123, "\u25C0\uFE0E"},
            {124, "\u25B6\uFE0E"},
            {125, "▼"},
            {126, "▲"},
        };
        // names.value gives an empty string for an absent code, so a missing entry also fails the
        // comparison.
        for (const auto& [code, text] : samples)
            QCOMPARE(names.value(code), text);
    }

    // Shortcuts in Linux words become the flags and codes of the shortcut text.
    void shortcutFromLinuxWords_data() {
        // The Linux modifier words map as the rows show: Ctrl becomes ⌘, Meta ⌃, Alt ⌥ and Shift
        // ⇧, and the keypad flag is dropped. Named keys take the same texts as the virtual key
        // table, Backtab shows as ⇥, and Insert, which has no code, gives empty text.
        QTest::addColumn<KeyShortcut>("shortcut");
        QTest::addColumn<QString>("shown");
        const auto key = [](Qt::Key named, Qt::KeyboardModifiers modifiers) {
            return KeyShortcut{QString(), named, modifiers};
        };
        const auto text = [](const QString& character, Qt::KeyboardModifiers modifiers) {
            return KeyShortcut{character, Qt::Key_unknown, modifiers};
        };
        QTest::newRow("Ctrl is Command") << text("N", Qt::ControlModifier) << "⌘ N";
        QTest::newRow("no Ctrl, no Command") << text("N", Qt::AltModifier) << "⌥ N";
        QTest::newRow("Meta is Control")
            << text("K", Qt::MetaModifier | Qt::ControlModifier) << "⌃ ⌘ K";
        QTest::newRow("all four") << text("Z", Qt::MetaModifier | Qt::AltModifier |
                                                   Qt::ShiftModifier | Qt::ControlModifier)
                                  << "⌃ ⌥ ⇧ ⌘ Z";
        QTest::newRow("keypad flag ignored")
            << text("5", Qt::KeypadModifier | Qt::ControlModifier) << "⌘ 5";
        QTest::newRow("return") << key(Qt::Key_Return, Qt::ControlModifier) << "⌘ ↩";
        QTest::newRow("enter") << key(Qt::Key_Enter, {}) << "⌤";
        QTest::newRow("backtab is tab") << key(Qt::Key_Backtab, Qt::ShiftModifier) << "⇧ ⇥";
        QTest::newRow("space") << key(Qt::Key_Space, Qt::ControlModifier) << "⌘ ␣";
        QTest::newRow("F1") << key(Qt::Key_F1, {}) << "F1";
        QTest::newRow("F13") << key(Qt::Key_F13, {}) << "F13";
        QTest::newRow("F20") << key(Qt::Key_F20, Qt::ShiftModifier) << "⇧ F20";
        QTest::newRow("left arrow")
            << key(Qt::Key_Left, Qt::MetaModifier | Qt::AltModifier) << "⌃ ⌥ \u25C0\uFE0E";
        QTest::newRow("page down") << key(Qt::Key_PageDown, Qt::ControlModifier) << "⌘ ⇟";
        QTest::newRow("delete") << key(Qt::Key_Delete, {}) << "⌦";
        QTest::newRow("backspace") << key(Qt::Key_Backspace, Qt::ControlModifier) << "⌘ ⌫";
        QTest::newRow("a key without a code") << key(Qt::Key_Insert, Qt::ControlModifier) << "";
    }

    void shortcutFromLinuxWords() {
        QFETCH(KeyShortcut, shortcut);
        QFETCH(QString, shown);
        TestEnvironment environment;
        menutest::Item made = menutest::item(QStringLiteral("Any"));
        made.shortcut = shortcut;
        // The shortcut reaches CommandElement through the facts of a built item, so the conversion
        // checked here is the one keyboardShortcut applies to values read from the service.
        CommandElement element(menutest::build(*environment.accessibility, made), kBundle);
        QCOMPARE(element.keyboardShortcut(), shown);
    }

    // ---- Attribute keys ------------------------------------------------------

    void attributeKeysRoundTrip() {
        const QList<std::pair<Key, QString>> keys{
            {Key::mainMenu, "AXMenuBar"},
            {Key::menuItemChildren, "AXChildren"},
            {Key::menuItemTitle, "AXTitle"},
            {Key::menuItemIsEnabled, "AXEnabled"},
            {Key::menuItemIsSelected, "AXMenuItemMarkChar"},
            {Key::menuItemIdentifier, "AXIdentifier"},
            {Key::menuItemCommandChar, "AXMenuItemCmdChar"},
            {Key::menuItemCommandGlyph, "AXMenuItemCmdGlyph"},
            {Key::menuItemCommandModifiers, "AXMenuItemCmdModifiers"},
            {Key::menuItemCommandVirtualKey, "AXMenuItemCmdVirtualKey"},
            {Key::menuItemPrimaryMenuItem, "AXMenuItemPrimaryUIElement"},
        };
        for (const auto& [key, name] : keys) {
            QCOMPARE(menuloom::rawValue(key), name);
            QCOMPARE(menuloom::fromRawValue<Key>(name), key);
        }
        // Each key must map to its raw name and back again. Lookup by name is case-sensitive, so
        // "axtitle" finds nothing, and an empty name gives no key.
        QCOMPARE(menuloom::fromRawValue<Key>(QStringLiteral("axtitle")), std::nullopt);
        QCOMPARE(menuloom::fromRawValue<Key>(QString()), std::nullopt);
    }

    // ---- Composed attributes -------------------------------------------------

    void identifier_data() {
        // The composed identifier joins bundle, raw identifier and title with "|". An absent part
        // is left out but an empty one is kept, so two empty texts give "com.example.App||". With
        // neither part there is no identifier at all.
        QTest::addColumn<std::optional<QString>>("rawIdentifier");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        const auto t = [](const char* text) { return std::optional<QString>(text); };
        QTest::newRow("both") << t("newDocument:") << t("New")
                              << t("com.example.App|newDocument:|New");
        QTest::newRow("raw only") << t("newDocument:") << none << t("com.example.App|newDocument:");
        QTest::newRow("title only") << none << t("New") << t("com.example.App|New");
        QTest::newRow("empty texts still count") << t("") << t("") << t("com.example.App||");
        QTest::newRow("neither") << none << none << none;
    }

    void identifier() {
        QFETCH(std::optional<QString>, rawIdentifier);
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, expected);
        TestEnvironment environment;
        menutest::Item made;
        made.title = title;
        made.identifier = rawIdentifier;
        CommandElement element(menutest::build(*environment.accessibility, made), kBundle);
        QCOMPARE(element.identifier(), expected);
    }

    void attributesOfAMenuItem() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        menutest::Item made = menutest::withShortcut(menutest::item(QStringLiteral("Save")), "S",
                                                     Qt::ControlModifier | Qt::ShiftModifier);
        made.checked = true;
        made.enabled = false;
        CommandElement element(menutest::build(fake, made), kBundle);
        QCOMPARE(element.title(), QStringLiteral("Save"));
        QCOMPARE(element.isEnabled(), false);
        QVERIFY(element.withCheckmark());
        QCOMPARE(element.keyboardShortcut(), QStringLiteral("⇧ ⌘ S"));
        QCOMPARE(element.commandChar(), QStringLiteral("S"));
        // Ctrl plus Shift reads back as mask 1: ⇧ sets bit 1, and ⌘ needs no bit because bit 8
        // would remove it.
        QCOMPARE(element.commandModifiers(), qint64(1));
        // A shortcut given as text carries no virtual key, so that attribute is absent.
        QCOMPARE(element.commandVirtualKey(), std::nullopt);
        QVERIFY(element.children().isEmpty());
        QCOMPARE(element.primaryMenuItem(), std::nullopt);
    }

    void anUncheckedItemHasNoMark() {
        TestEnvironment environment;
        CommandElement element(
            menutest::build(*environment.accessibility, menutest::item(QStringLiteral("Ruler"))),
            kBundle);
        QVERIFY(!element.withCheckmark());
        // Without a shortcut the text is empty rather than absent, while the modifier mask is
        // absent.
        QCOMPARE(element.keyboardShortcut(), QString());
        QCOMPARE(element.commandModifiers(), std::nullopt);
    }

    void childrenAndMenuBarKeepTheBundleIdentifier() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement menuBar = menutest::buildApplication(
            fake, 7,
            {menutest::item(QStringLiteral("File")), menutest::item(QStringLiteral("Edit"))});
        // The wrappers made for the menu bar and its children carry the bundle given here, and the
        // identifiers built from them depend on it.
        CommandElement application(fake.applicationElement(7), kBundle);
        const std::shared_ptr<CommandElement> bar = application.mainMenu();
        QVERIFY(bar);
        QCOMPARE(bar->element(), menuBar);
        QCOMPARE(bar->bundleIdentifier(), kBundle);
        QCOMPARE(bar->children().size(), 2);
        QCOMPARE(bar->children().at(1)->title(), QStringLiteral("Edit"));
        QCOMPARE(bar->children().at(1)->bundleIdentifier(), kBundle);
        // The same wrapper comes back: the menu bar is read once.
        QCOMPARE(application.mainMenu(), bar);
        QCOMPARE(fake.menuBarRequestCount(fake.applicationElement(7)), 1);
        QVERIFY(fake.readsOf(fake.applicationElement(7)).isEmpty());
    }

    // ---- Batch read ----------------------------------------------------------

    void oneBatchServesEveryAttribute() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const menutest::Item made =
            menutest::withShortcut(menutest::withIdentifier(menutest::item("Copy"), "copy:"), "C");
        const AccessibilityElement itemElement = menutest::build(fake, made);
        CommandElement element(itemElement, kBundle);
        // Two passes over every accessor still produce a single batch read, so values from the
        // first batch serve all later calls.
        for (int pass = 0; pass < 2; ++pass) {
            element.title();
            element.isEnabled();
            element.withCheckmark();
            element.identifier();
            element.keyboardShortcut();
            element.primaryMenuItem();
            element.children();
        }
        QCOMPARE(fake.readsOf(itemElement), QList{kBatch});
        QCOMPARE(element.identifier(), QStringLiteral("com.example.App|copy:|Copy"));
        QCOMPARE(element.keyboardShortcut(), QStringLiteral("⌘ C"));
    }

    void failedBatchFallsBackToSingleReads() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement itemElement =
            menutest::build(fake, menutest::withIdentifier(menutest::item("Paste"), "paste:"));
        fake.failNextReads(itemElement);
        CommandElement element(itemElement, kBundle);

        // menuItemValues is empty because the batch failed. Each accessor then reads its own fact,
        // and identifier reuses the title and identifier already read. That is why only Title,
        // Identifier and Enabled follow the batch in the log.
        QVERIFY(!element.menuItemValues());
        QCOMPARE(element.title(), QStringLiteral("Paste"));
        QCOMPARE(element.rawIdentifier(), QStringLiteral("paste:"));
        QCOMPARE(element.isEnabled(), true);
        QCOMPARE(element.identifier(), QStringLiteral("com.example.App|paste:|Paste"));
        element.title();
        element.rawIdentifier();
        // The batch is never retried; each attribute is then read once on its own.
        QCOMPARE(fake.readsOf(itemElement),
                 QList<AccessibilityFactSet>({kBatch, AccessibilityFact::Title,
                                              AccessibilityFact::Identifier,
                                              AccessibilityFact::Enabled}));
    }

    void attributeMissingFromTheBatchIsNotAskedAgain() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        menutest::Item untitled;
        const AccessibilityElement itemElement = menutest::build(fake, untitled);
        CommandElement element(itemElement, kBundle);
        // The untitled item's batch holds no title, so the title is reported absent. isEnabled
        // still comes from that same batch, and one read covers both.
        QCOMPARE(element.title(), std::nullopt);
        QCOMPARE(element.isEnabled(), true);
        QCOMPARE(fake.readsOf(itemElement).size(), 1);
    }

    void childrenAreReadInOneRound() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement menuElement = menutest::build(
            fake, menutest::menu("Edit", {menutest::item("Undo"), menutest::item("Redo"),
                                          menutest::menu("Find", {menutest::item("Next")})}));
        // These are the three items in the order they were built, so the reads of each can be
        // checked by index.
        const QList<AccessibilityElement> items = *fake.facts(menuElement).children;
        fake.failNextReads(items.at(1)); // this one's batch fails: it reads singly
        CommandElement element(menuElement, kBundle);
        const QList<std::shared_ptr<CommandElement>>& children = element.children();
        QCOMPARE(fake.roundCount(), 2); // the menu's own batch, then all its children
        for (const auto& child : children) {
            child->title();
            child->isEnabled();
        }
        QCOMPARE(children.at(0)->title(), QStringLiteral("Undo"));
        QCOMPARE(children.at(1)->title(), QStringLiteral("Redo"));
        QCOMPARE(fake.readsOf(items.at(0)), QList{kBatch});
        QCOMPARE(fake.readsOf(items.at(2)), QList{kBatch});
        QCOMPARE(fake.readsOf(items.at(1)),
                 QList<AccessibilityFactSet>(
                     {kBatch, AccessibilityFact::Title, AccessibilityFact::Enabled}));
        // The submenu's children are read when it is walked, again in one round.
        QCOMPARE(children.at(2)->children().size(), 1);
        // Rounds traced: the menu's batch and its children's batch make 2. The failed child's
        // single Title and Enabled reads add 2. The submenu's children add 1 batch round, since
        // the submenu's own batch was already part of the children's round.
        QCOMPARE(fake.roundCount(), 2 + 2 + 1);
    }

    void glyphIsNeverAskedFor() {
        // No Linux toolkit publishes a glyph: it is absent without a request.
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement itemElement = fake.makeElement();
        CommandElement element(itemElement, kBundle);
        // A bare element with no facts is enough here, since no read ever reaches it.
        QCOMPARE(element.readObjectAttribute<qint64>(Key::menuItemCommandGlyph), std::nullopt);
        QCOMPARE(fake.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(CommandElementTest)
#include "tst_command_element.moc"

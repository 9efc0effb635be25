#include "FakeMenu.h"
#include "menureader/CommandElement.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using corvane::platform::AccessibilityElement;
using corvane::platform::testing::FakeAccessibility;
using corvane::platform::testing::TestEnvironment;
using menuloom::CommandElement;
using Key = CommandElement::AXAttributeKey;

namespace {

const QString kBundle = QStringLiteral("com.example.App");

QString attr(Key key) {
    return menuloom::rawValue(key);
}

} // namespace

class CommandElementTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Shortcut text -------------------------------------------------------

    void shortcutText_data() {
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

        QTest::newRow("virtual key F1") << none << qint64(0) << qint64(122) << "⌘ F1";
        QTest::newRow("virtual key 0 gives nothing") << none << qint64(7) << qint64(0) << "";
        QTest::newRow("virtual key not in the table") << none << qint64(0) << qint64(200) << "";
        QTest::newRow("empty char uses the virtual key") << c("") << qint64(8) << qint64(53) << "⎋";
        QTest::newRow("left arrow has text presentation")
            << none << qint64(0) << qint64(123) << "⌘ \u25C0\uFE0E";
        QTest::newRow("right arrow has text presentation")
            << none << qint64(0) << qint64(124) << "⌘ \u25B6\uFE0E";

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
        QTest::newRow("private-use char not in table is kept")
            << c(QString(QChar(0xF704))) << qint64(0) << qint64(250)
            << QStringLiteral("⌘ ") + QChar(0xF704);
        QTest::newRow("carriage return with return key")
            << c(QString(QChar(13))) << qint64(0) << qint64(36) << "⌘ ↩";
        QTest::newRow("carriage return without key")
            << c(QString(QChar(13))) << qint64(0) << qint64(0) << "⌘ ↩";
        QTest::newRow("space with space key") << c(" ") << qint64(0) << qint64(49) << "⌘ ␣";
        QTest::newRow("space without key is kept") << c(" ") << qint64(0) << qint64(0) << "⌘  ";
        QTest::newRow("backspace char") << c(QString(QChar(8))) << qint64(0) << qint64(0) << "⌘ ⌫";
        QTest::newRow("tab char") << c(QString(QChar(9))) << qint64(1) << qint64(0) << "⇧ ⌘ ⇥";
        QTest::newRow("delete char is forward delete")
            << c(QString(QChar(0x7F))) << qint64(0) << qint64(0) << "⌘ ⌦";
        QTest::newRow("delete char with the delete key")
            << c(QString(QChar(0x7F))) << qint64(0) << qint64(51) << "⌘ ⌫";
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
        for (const auto& [code, text] : samples)
            QCOMPARE(names.value(code), text);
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
        QCOMPARE(menuloom::fromRawValue<Key>(QStringLiteral("axtitle")), std::nullopt);
        QCOMPARE(menuloom::fromRawValue<Key>(QString()), std::nullopt);
    }

    // ---- Composed attributes -------------------------------------------------

    void identifier_data() {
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
        menutest::Item made = menutest::item(QStringLiteral("Save"));
        made.commandChar = QStringLiteral("S");
        made.modifiers = 1;
        made.mark = QString(); // an empty mark still shows one
        made.enabled = false;
        CommandElement element(menutest::build(fake, made), kBundle);
        QCOMPARE(element.title(), QStringLiteral("Save"));
        QCOMPARE(element.isEnabled(), false);
        QVERIFY(element.withCheckmark());
        QCOMPARE(element.keyboardShortcut(), QStringLiteral("⇧ ⌘ S"));
        QCOMPARE(element.commandVirtualKey(), std::nullopt);
        QVERIFY(element.children().isEmpty());
        QCOMPARE(element.primaryMenuItem(), std::nullopt);
    }

    void valuesOfAnotherTypeAreAbsent() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement made = fake.makeElement({
            {attr(Key::menuItemTitle), qint64(5)},
            {attr(Key::menuItemIsEnabled), QStringLiteral("true")},
            {attr(Key::menuItemIsSelected), true},
            {attr(Key::menuItemCommandModifiers), QStringLiteral("1")},
            {attr(Key::menuItemChildren), QStringLiteral("children")},
            {attr(Key::menuItemPrimaryMenuItem), qint64(3)},
        });
        CommandElement element(made, kBundle);
        QCOMPARE(element.title(), std::nullopt);
        QCOMPARE(element.isEnabled(), std::nullopt);
        QVERIFY(!element.withCheckmark());
        QCOMPARE(element.commandModifiers(), std::nullopt);
        QVERIFY(element.children().isEmpty());
        QCOMPARE(element.primaryMenuItem(), std::nullopt);
        QCOMPARE(element.identifier(), std::nullopt);
    }

    void childrenAndMenuBarKeepTheBundleIdentifier() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement menuBar = menutest::buildApplication(
            fake, 7,
            {menutest::item(QStringLiteral("File")), menutest::item(QStringLiteral("Edit"))});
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
        QCOMPARE(fake.singleRequestCount(fake.applicationElement(7), QStringLiteral("AXMenuBar")),
                 1);
        QCOMPARE(fake.batchRequestCount(fake.applicationElement(7)), 0);
    }

    // ---- Batch read ----------------------------------------------------------

    void oneBatchServesEveryAttribute() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        menutest::Item made = menutest::withIdentifier(menutest::item("Copy"), "copy:");
        made.commandChar = QStringLiteral("C");
        const AccessibilityElement itemElement = menutest::build(fake, made);
        CommandElement element(itemElement, kBundle);
        for (int pass = 0; pass < 2; ++pass) {
            element.title();
            element.isEnabled();
            element.withCheckmark();
            element.identifier();
            element.keyboardShortcut();
            element.primaryMenuItem();
            element.children();
        }
        QCOMPARE(fake.batchRequestCount(itemElement), 1);
        QCOMPARE(fake.singleRequestCount(itemElement), 0);
        QCOMPARE(fake.lastBatchAttributes(),
                 QStringList({"AXChildren", "AXTitle", "AXEnabled", "AXMenuItemMarkChar",
                              "AXIdentifier", "AXMenuItemCmdChar", "AXMenuItemCmdModifiers",
                              "AXMenuItemCmdVirtualKey", "AXMenuItemPrimaryUIElement"}));
        QCOMPARE(element.identifier(), QStringLiteral("com.example.App|copy:|Copy"));
        QCOMPARE(element.keyboardShortcut(), QStringLiteral("⌘ C"));
    }

    void unusableBatchFallsBackToSingleReads_data() {
        QTest::addColumn<FakeAccessibility::BatchFault>("fault");
        QTest::newRow("failed request") << FakeAccessibility::BatchFault::Fail;
        QTest::newRow("eight values instead of nine") << FakeAccessibility::BatchFault::Short;
    }

    void unusableBatchFallsBackToSingleReads() {
        QFETCH(FakeAccessibility::BatchFault, fault);
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement itemElement =
            menutest::build(fake, menutest::withIdentifier(menutest::item("Paste"), "paste:"));
        fake.setBatchFault(itemElement, fault);
        CommandElement element(itemElement, kBundle);

        QVERIFY(!element.menuItemValues());
        // The whole answer is dropped: even the title the short answer held is read again.
        QCOMPARE(element.title(), QStringLiteral("Paste"));
        QCOMPARE(element.rawIdentifier(), QStringLiteral("paste:"));
        QCOMPARE(element.isEnabled(), true);
        QCOMPARE(element.identifier(), QStringLiteral("com.example.App|paste:|Paste"));
        element.title();
        element.rawIdentifier();
        QCOMPARE(fake.batchRequestCount(itemElement), 1); // never retried
        QCOMPARE(fake.singleRequestCount(itemElement, "AXTitle"), 1);
        QCOMPARE(fake.singleRequestCount(itemElement, "AXIdentifier"), 1);
        QCOMPARE(fake.singleRequestCount(itemElement, "AXEnabled"), 1);
        QCOMPARE(fake.singleRequestCount(itemElement), 3);
    }

    void errorEntryIsAbsentAndNotAskedAgain() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement itemElement = menutest::build(fake, menutest::item("Cut"));
        fake.setBatchErrorEntry(itemElement, QStringLiteral("AXTitle"));
        CommandElement element(itemElement, kBundle);
        QCOMPARE(element.title(), std::nullopt);
        QCOMPARE(element.isEnabled(), true);
        QCOMPARE(fake.singleRequestCount(itemElement), 0);
    }

    void singleReadsOutsideTheBatch() {
        // The glyph is no batch key: it is always asked for on its own, and the
        // batch is not needed for it.
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        const AccessibilityElement itemElement =
            fake.makeElement({{attr(Key::menuItemCommandGlyph), qint64(23)}});
        CommandElement element(itemElement, kBundle);
        QCOMPARE(element.readObjectAttribute<qint64>(Key::menuItemCommandGlyph), qint64(23));
        QCOMPARE(fake.batchRequestCount(itemElement), 0);
        QCOMPARE(fake.singleRequestCount(itemElement, "AXMenuItemCmdGlyph"), 1);
    }
};

QTEST_GUILESS_MAIN(CommandElementTest)
#include "tst_command_element.moc"

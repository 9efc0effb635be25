/*
 * Drives Menuloom against a fake accessibility tree and checks what its two walks return:
 * menuCommands() gives a flat list of leaf commands with parent titles, and menuTree() gives
 * nested nodes. Each test builds a TestEnvironment, sets the fake's trust, builds a menu bar for
 * kPid with menutest::buildApplication, and only then creates a reader and walks, since the walk
 * reads the fake as built. Results are turned into strings by describe and describeTree, so a
 * whole menu compares in one QCOMPARE. The fake also records requests, rounds, reads, trust checks
 * and presses, which some tests assert on directly.
 */
#include "FakeMenu.h"
#include "menureader/Menuloom.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using corvane::platform::AccessibilityElement;
using corvane::platform::testing::FakeAccessibility;
using corvane::platform::testing::TestEnvironment;
using menuloom::AppCommand;
using menuloom::Menuloom;
using menuloom::ResultConfiguration;
using menutest::alternateOf;
using menutest::disabled;
using menutest::Item;
using menutest::item;
using menutest::menu;
using menutest::withIdentifier;

namespace {

// Process id under which buildApplication registers the fake application and which reader() passes
// to Menuloom, so both name the same process.
constexpr qint64 kPid = 4242;
// Bundle used by most rows; it is not in the firefoxBundleIdentifiers() list, so no title-based
// skipping applies, and it is the prefix of every identifier string that itemRecords and jsonForm
// expect.
const QString kBundle = QStringLiteral("com.example.Editor");

// "Parent/Parent/Title", with " (alt)" for alternates and " (off)" for disabled items.
QStringList describe(const QList<AppCommand>& commands) {
    QStringList lines;
    for (const AppCommand& command : commands) {
        // Copies parentTitles so appending the title leaves the command untouched; parents
        // {"File","Recent"} with title "a.txt" give "File/Recent/a.txt".
        QStringList path = command.parentTitles;
        path.append(command.title);
        QString line = path.join(QLatin1Char('/'));
        if (command.isAlternate)
            line += QStringLiteral(" (alt)");
        // With includeDisabled false no row expects an "(off)", so any disabled leaf reaching the
        // list makes the compare fail.
        if (!command.isEnabled)
            line += QStringLiteral(" (off)");
        lines.append(line);
    }
    return lines;
}

// The tree as "Title[Child,Child[...]]" lines, one per top-level entry.
QString describeNode(const AppCommand& node) {
    // Unlike describe, no "(off)" mark is added, so tree rows show a disabled node only by whether
    // it appears at all.
    QString text = node.title;
    if (node.isAlternate)
        text += QStringLiteral(" (alt)");
    // A node with children gets them recursively in brackets, so File holding New and Recent, with
    // a under Recent, gives "File[New,Recent[a]]"; an empty submenu prints like a leaf.
    if (!node.children.isEmpty()) {
        QStringList nested;
        for (const AppCommand& child : node.children)
            nested.append(describeNode(child));
        text += QLatin1Char('[') + nested.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

// One line per top-level node; all deeper nesting lives inside each line.
QStringList describeTree(const QList<AppCommand>& nodes) {
    QStringList lines;
    for (const AppCommand& node : nodes)
        lines.append(describeNode(node));
    return lines;
}

// The default {false, true} leaves disabled items out and alternates in, in the field order
// flatWalk uses for ResultConfiguration{includeDisabled, includeAlternates}. Most callers
// dereference the result with -> straight away, relying on creation succeeding once the fake is
// trusted and a bundle is given.
std::optional<Menuloom> reader(const QString& bundle,
                               ResultConfiguration configuration = {false, true}) {
    return Menuloom::create(menuloom::RunningApplication(kPid, bundle), configuration);
}

} // namespace

// Each test function builds its own TestEnvironment and menu bar; the _data functions only fill
// rows and never touch the fake.
class MenuloomTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Flat walk -----------------------------------------------------------

    void flatWalk_data() {
        // Columns per row: the bundle the reader is made for, both ResultConfiguration flags, the
        // menu bar to build, and the expected describe() lines.
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<bool>("includeDisabled");
        QTest::addColumn<bool>("includeAlternates");
        QTest::addColumn<QList<Item>>("menus");
        QTest::addColumn<QStringList>("expected");

        const QList<Item> basic{
            menu("File", {item("New"), item("Open")}),
            menu("Edit", {item("Copy")}),
        };
        QTest::newRow("menus in order with parent titles")
            << kBundle << false << true << basic
            << QStringList{"File/New", "File/Open", "Edit/Copy"};

        // Titled "Apple" both as a top-level menu and as a leaf and a submenu inside File; all
        // three drop, so only Close remains.
        QTest::newRow("Apple menu and Apple items are skipped at any depth")
            << kBundle << false << true
            << QList<Item>{menu("Apple", {item("About This Mac")}),
                           menu("File",
                                {item("Apple"), menu("Apple", {item("Inner")}), item("Close")})}
            << QStringList{"File/Close"};

        // An empty-title menu level is walked through without adding to parentTitles, so the leaf
        // under Recent still reads File/Recent/a.txt.
        QTest::newRow("untitled menu level adds no parent title")
            << kBundle << false << true
            << QList<Item>{menu("File", {menu("", {item("New"), menu("Recent", {item("a.txt")})})})}
            << QStringList{"File/New", "File/Recent/a.txt"};

        Item untitledMenu = menu("", {item("Inner")});
        // Resetting the optional title gives a menu with no title at all, unlike the empty string
        // of the previous row; neither may add a parent title.
        untitledMenu.title.reset();
        QTest::newRow("menu without a title adds no parent title")
            << kBundle << false << true << QList<Item>{menu("View", {untitledMenu})}
            << QStringList{"View/Inner"};

        // The Services submenu gets no special handling, and its leaf stays in order between its
        // neighbours.
        QTest::newRow("Services submenu is walked like any other")
            << kBundle << false << true
            << QList<Item>{menu("Editor",
                                {item("About Editor"), menu("Services", {item("Make Note")}),
                                 item("Quit Editor")})}
            << QStringList{"Editor/About Editor", "Editor/Services/Make Note",
                           "Editor/Quit Editor"};

        // Three leaves that must drop: an empty title, an Item with no title set, and one whose
        // enabled state was reset to no value.
        Item untitled = item("");
        Item titleless;
        Item stateless = item("No State");
        stateless.enabled.reset();
        QTest::newRow("leaves without title or enabled state are skipped")
            << kBundle << false << true
            << QList<Item>{menu("File", {untitled, titleless, stateless, item("Kept")})}
            << QStringList{"File/Kept"};

        const QList<Item> withDisabled{
            menu("File", {disabled(item("Revert")), item("Save")}),
            disabled(menu("Tools", {item("Inside Disabled Menu")})),
        };
        // The flat walk drops disabled leaves but still descends into a disabled menu; the
        // treeWalk rows expect a disabled menu to drop with its contents instead.
        QTest::newRow("disabled leaf is missing, enabled leaf of a disabled menu is listed")
            << kBundle << false << true << withDisabled
            << QStringList{"File/Save", "Tools/Inside Disabled Menu"};
        QTest::newRow("disabled leaves listed when asked")
            << kBundle << true << true << withDisabled
            << QStringList{"File/Revert (off)", "File/Save", "Tools/Inside Disabled Menu"};

        // The Minimize alternate repeats a title already taken by a primary sibling and is
        // dropped; Minimize All is new and is listed with "(alt)".
        const QList<Item> alternates{
            menu("Window", {item("Minimize"), alternateOf(0, item("Minimize")),
                            alternateOf(0, item("Minimize All")), item("Zoom")})};
        QTest::newRow("alternate with a taken title is missing, a new one is listed")
            << kBundle << false << true << alternates
            << QStringList{"Window/Minimize", "Window/Minimize All (alt)", "Window/Zoom"};
        // Same menu with includeAlternates false: both alternates vanish, whatever their titles.
        QTest::newRow("no alternates when not asked")
            << kBundle << false << false << alternates
            << QStringList{"Window/Minimize", "Window/Zoom"};

        Item self = item("Self Primary");
        // primaryIsSelf makes the item its own primary; with alternates off it must still be
        // listed, so it counts as a primary item.
        self.primaryIsSelf = true;
        QTest::newRow("an item that is its own primary is a primary item")
            << kBundle << false << false << QList<Item>{menu("File", {self})}
            << QStringList{"File/Self Primary"};

        // Back is collected inside Sub first and those titles join Go's set, so the later
        // alternate Back in Go is dropped.
        QTest::newRow("titles collected by earlier submenus of the same call count")
            << kBundle << false << true
            << QList<Item>{menu("Go", {menu("Sub", {item("Back")}), item("Anchor"),
                                       alternateOf(1, item("Back"))})}
            << QStringList{"Go/Sub/Back", "Go/Anchor"};

        // The reverse case: Back taken in Go is not in Sub's own set, so the alternate Back inside
        // Sub is listed.
        QTest::newRow("titles collected by an enclosing call do not count")
            << kBundle << false << true
            << QList<Item>{menu("Go", {item("Back"), menu("Sub", {item("Anchor"),
                                                                  alternateOf(0, item("Back"))})})}
            << QStringList{"Go/Back", "Go/Sub/Anchor", "Go/Sub/Back (alt)"};

        // An alternate with a new title still drops when it is disabled, because includeDisabled
        // is false.
        QTest::newRow("disabled alternate is still skipped")
            << kBundle << false << true
            << QList<Item>{menu("File",
                                {item("Close"), alternateOf(0, disabled(item("Close All")))})}
            << QStringList{"File/Close"};
    }

    // Besides the lines, every command must be a leaf: the flat walk leaves children empty for all
    // of them.
    void flatWalk() {
        QFETCH(QString, bundle);
        QFETCH(bool, includeDisabled);
        QFETCH(bool, includeAlternates);
        QFETCH(QList<Item>, menus);
        QFETCH(QStringList, expected);
        TestEnvironment environment;
        // Trust is set before reader() because Menuloom::create gives no value without it, as the
        // create rows show.
        environment.accessibility->setTrusted(true);
        menutest::buildApplication(*environment.accessibility, kPid, menus);
        const std::optional<Menuloom> loom =
            reader(bundle, ResultConfiguration{includeDisabled, includeAlternates});
        QVERIFY(loom);
        // The outer optional is empty when the menu bar cannot be read, which is distinct from a
        // present but empty list.
        const std::optional<QList<AppCommand>> commands = loom->menuCommands();
        QVERIFY(commands);
        QCOMPARE(describe(*commands), expected);
        for (const AppCommand& command : *commands)
            QVERIFY(command.children.isEmpty());
    }

    void breakIdentifierEndsItsMenuOnly_data() {
        QTest::addColumn<QString>("identifier");
        const QStringList identifiers{
            "openBookmarkMenuItem:",
            "reopenTabFromPersistentStateIntoActiveWindowConsultingPagesOpenInWindowsInsteadOf"
            "TabsPreference:",
            "goToFromMenuItem:",
            "toggleExperimentalFeature:",
            "historyMenuItemTappedWithItem:",
            "restoreSession:",
            "openBookmark:",
            "setExperimentalFeature:",
            "importFrom:",
        };
        // Pinning the exact list and order makes this test fail if shouldBreakIdentifiers() gains
        // or loses an entry; each identifier then becomes one row named after itself.
        QCOMPARE(menuloom::shouldBreakIdentifiers(), identifiers);
        for (const QString& identifier : identifiers)
            QTest::newRow(qPrintable(identifier)) << identifier;
    }

    void breakIdentifierEndsItsMenuOnly() {
        QFETCH(QString, identifier);
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        // The break item ends History at that point: Some Page, After The Break and Later Menu are
        // all missing, while Recently Closed, walked before it, and the next top-level Window menu
        // are kept.
        menutest::buildApplication(
            *environment.accessibility, kPid,
            {menu("History", {item("Show All History"), menu("Recently Closed", {item("Tab A")}),
                              withIdentifier(item("Some Page"), identifier),
                              item("After The Break"), menu("Later Menu", {item("Never Read")})}),
             menu("Window", {item("Minimize")})});
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        QCOMPARE(describe(*commands),
                 QStringList({"History/Show All History", "History/Recently Closed/Tab A",
                              "Window/Minimize"}));
    }

    void breakInsideASubmenuEndsOnlyThatSubmenu() {
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        // The break sits inside Favourites, so only Other Site is lost there; Edit Bookmarks in
        // the enclosing menu is still listed.
        menutest::buildApplication(
            *environment.accessibility, kPid,
            {menu("Bookmarks", {menu("Favourites",
                                     {item("Manage"), withIdentifier(item("Site"), "openBookmark:"),
                                      item("Other Site")}),
                                item("Edit Bookmarks")})});
        QCOMPARE(describe(*reader(kBundle)->menuCommands()),
                 QStringList({"Bookmarks/Favourites/Manage", "Bookmarks/Edit Bookmarks"}));
    }

    void continueIdentifierSkipsTheItem_data() {
        QTest::addColumn<QString>("identifier");
        // Continue identifiers drop only the one element carrying them, and the walk goes on with
        // its siblings.
        for (const char* identifier :
             {"openHistoryMenuItem:", "_takeLocationFromHistoryEntry:", "TextEncoding"})
            QTest::newRow(identifier) << QString::fromLatin1(identifier);
    }

    void continueIdentifierSkipsTheItem() {
        QFETCH(QString, identifier);
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        // As a leaf and as a whole submenu.
        menutest::buildApplication(
            *environment.accessibility, kPid,
            {menu("View", {item("Before"), withIdentifier(item("Skipped Leaf"), identifier),
                           withIdentifier(menu("Skipped Menu", {item("Inner")}), identifier),
                           item("After")})});
        // Before and After survive on both sides of the skipped leaf and the skipped submenu,
        // whose Inner item is never listed.
        QCOMPARE(describe(*reader(kBundle)->menuCommands()),
                 QStringList({"View/Before", "View/After"}));
    }

    void firefoxMenus_data() {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("skipped");
        // Both the bundle list and the localized titles are pinned, so a change to either constant
        // fails here before any rows are made.
        const QStringList firefoxFamily = menuloom::firefoxBundleIdentifiers();
        QCOMPARE(firefoxFamily,
                 QStringList({"org.mozilla.firefox", "org.mozilla.firefoxdeveloperedition",
                              "org.mozilla.nightly", "org.mozilla.floorp", "app.zen-browser.zen"}));
        const QStringList titles = QStringList{
            "Bookmarks",   "书签",       "書籤",       "ブックマーク", "Marcadores", "Marque-pages",
            "Lesezeichen", "Segnalibri", "History",    "历史",         "歷史",       "履歷",
            "履歴",        "Historial",  "Historique", "Chronik",      "Cronologia"};
        // Bookmarks titles come first and History titles second; the joined list must match in
        // that order.
        QCOMPARE(menuloom::shouldIgnoredBookmarksMenuWithFirefox() +
                     menuloom::shouldIgnoredHistoryMenuWithFirefox(),
                 titles);
        // index spreads titles over the five bundles in turn: title 0 goes to the first bundle and
        // title 5 back to the first again. Each title also gets a row for a bundle outside the
        // list where nothing drops, so 17 titles give 34 rows plus the two below.
        int index = 0;
        for (const QString& title : titles) {
            const QString& bundle = firefoxFamily.at(index++ % firefoxFamily.size());
            QTest::addRow("%s in %s", qPrintable(title), qPrintable(bundle))
                << bundle << title << true;
            QTest::addRow("%s in Safari", qPrintable(title))
                << QStringLiteral("com.apple.Safari") << title << false;
        }
        // Matching is case sensitive and on the whole bundle identifier: lowercase "bookmarks" and
        // a bundle that only starts with a listed one are not skipped.
        QTest::newRow("other casing in Firefox") << "org.mozilla.firefox"
                                                 << "bookmarks" << false;
        QTest::newRow("bundle prefix is no match") << "org.mozilla.firefox.beta"
                                                   << "History" << false;
    }

    void firefoxMenus() {
        QFETCH(QString, bundle);
        QFETCH(QString, title);
        QFETCH(bool, skipped);
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        // At the top and as a leaf deeper down.
        menutest::buildApplication(
            *environment.accessibility, kPid,
            {menu(title, {item("Show All")}), menu("Tools", {item(title), item("Add-ons")})});
        // When skipped, the title removes both the top-level menu and the leaf of the same name
        // under Tools; otherwise all three lines appear.
        const QStringList listed = describe(*reader(bundle)->menuCommands());
        const QStringList expected =
            skipped ? QStringList{"Tools/Add-ons"}
                    : QStringList{title + "/Show All", "Tools/" + title, "Tools/Add-ons"};
        QCOMPARE(listed, expected);
    }

    void itemRecords() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        Item save = withIdentifier(item("Save"), "saveDocument:");
        save.shortcut = corvane::platform::KeyShortcut{"S", Qt::Key_unknown, Qt::ControlModifier};
        Item ruler = item("Show Ruler");
        ruler.checked = true;
        menutest::buildApplication(fake, kPid, {menu("File", {menu("", {save, ruler})})});
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        QCOMPARE(commands->size(), 2);
        const AppCommand& first = commands->at(0);
        QCOMPARE(first.title, QStringLiteral("Save"));
        // Qt's ControlModifier is the Command key on macOS, which the shortcut text shows as ⌘, a
        // space and the key.
        QCOMPARE(first.keyboardShortcut, QStringLiteral("⌘ S"));
        // The untitled menu level adds nothing, so File is the only parent.
        QCOMPARE(first.parentTitles, QStringList{"File"});
        QVERIFY(first.isEnabled);
        QVERIFY(!first.isAlternate);
        QVERIFY(!first.withCheckmark);
        // With a raw identifier the record's identifier is bundle|raw|title, and rawIdentifier()
        // returns the middle part.
        QCOMPARE(first.identifier, QStringLiteral("com.example.Editor|saveDocument:|Save"));
        QCOMPARE(first.rawIdentifier(), QStringLiteral("saveDocument:"));
        const AppCommand& second = commands->at(1);
        QVERIFY(second.withCheckmark);
        QCOMPARE(second.keyboardShortcut, QString());
        // Without a raw identifier the middle part is absent, giving bundle|title; no shortcut
        // gives an empty string.
        QCOMPARE(second.identifier, QStringLiteral("com.example.Editor|Show Ruler"));
    }

    void eachLevelCostsOneRound() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        // Nine elements sit under the menu bar: the File and Edit entries, their two untitled
        // menus, and the five items New, Open, Open All, Undo and Redo.
        menutest::buildApplication(
            fake, kPid,
            {menu("File",
                  {menu("", {item("New"), item("Open"), alternateOf(1, item("Open All"))})}),
             menu("Edit", {menu("", {item("Undo"), disabled(item("Redo"))})})});
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        // One request for the menu bar, then one read of the menu bar and of
        // each of the nine elements below it.
        QCOMPARE(fake.requestCount(), 1 + 1 + 9);
        // The menu bar, then one round per level: the entries, their menus,
        // and the items of those menus.
        QCOMPARE(fake.roundCount(), 1 + 3);
    }

    void readingAheadSkipsWhatTheWalkSkips() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        // Under a listed bundle Bookmarks drops by title; in View, Encoding drops by its continue
        // identifier and Restore's break identifier ends View before After, so the walk lists
        // nothing.
        const AccessibilityElement menuBar = menutest::buildApplication(
            fake, kPid,
            {menu("Bookmarks", {item("Site")}),
             menu("View", {withIdentifier(menu("Encoding", {item("UTF-8")}), "TextEncoding"),
                           withIdentifier(item("Restore"), "restoreSession:"),
                           menu("After", {item("Late")})})});
        QCOMPARE(describe(*reader(QStringLiteral("org.mozilla.firefox"))->menuCommands()),
                 QStringList());
        // entries and view come from the fake's own facts, not from the reader, to find the
        // elements the reader had to leave unread inside.
        const QList<AccessibilityElement> entries = *fake.facts(menuBar).children;
        const QList<AccessibilityElement> view = *fake.facts(entries.at(1)).children;
        // The skipped menus were read as children, but nothing inside them.
        for (const AccessibilityElement& skipped : {entries.at(0), view.at(0), view.at(2)}) {
            // Exactly one read, the one that fetched it as a child of its parent; no reads of its
            // first child show the reader did not read ahead into a skipped branch.
            QCOMPARE(fake.readsOf(skipped).size(), 1);
            QVERIFY(fake.readsOf(fake.facts(skipped).children->first()).isEmpty());
        }
    }

    // An element the application hides is absent, with everything in it. Qt
    // marks every item of a closed menu as not visible: where no sibling is
    // marked visible, the mark says nothing.
    void hiddenElements_data() {
        // listed is the describe() form of menuCommands() and tree the describeTree() form of
        // menuTree(), both over the same menu bar.
        QTest::addColumn<QList<Item>>("menus");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("hidden menu-bar entry")
            << QList<Item>{menu("File", {item("New")}),
                           menutest::hidden(menu("Debug", {item("Dump")})),
                           menu("Help", {item("About")})}
            << QStringList{"File/New", "Help/About"} << QStringList{"File[New]", "Help[About]"};
        QTest::newRow("hidden item and submenu")
            << QList<Item>{menu("File",
                                {item("New"), menutest::hidden(item("Secret")),
                                 menutest::hidden(menu("Recent", {item("a.txt")})), item("Quit")})}
            << QStringList{"File/New", "File/Quit"} << QStringList{"File[New,Quit]"};
        // Both items hidden means none is marked visible, so the marks are ignored and both items
        // appear.
        QTest::newRow("no item marked visible: closed menu")
            << QList<Item>{menu("File",
                                {menutest::hidden(item("New")), menutest::hidden(item("Quit"))})}
            << QStringList{"File/New", "File/Quit"} << QStringList{"File[New,Quit]"};
    }

    void hiddenElements() {
        QFETCH(QList<Item>, menus);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, tree);
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        menutest::buildApplication(*environment.accessibility, kPid, menus);
        // Each walk gets a fresh reader over the same fake menu bar.
        QCOMPARE(describe(*reader(kBundle)->menuCommands()), listed);
        QCOMPARE(describeTree(*reader(kBundle)->menuTree()), tree);
    }

    void deepOrCyclicTreeEnds() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        // A menu that lists itself as its own child, as a broken application might.
        const AccessibilityElement menuBar =
            menutest::buildApplication(fake, kPid, {menu("Loop", {item("Leaf")})});
        // The menu bar's first child is the Loop entry; making it its own child lets the walk meet
        // it again at every level.
        const AccessibilityElement loopMenu = fake.facts(menuBar).children->first();
        fake.appendChild(loopMenu, loopMenu);
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        // Each repeat yields one Leaf with one more Loop parent, so the walk stops after
        // maximumMenuDepth levels: that many commands, the first under Loop alone and the last
        // under maximumMenuDepth parents.
        QCOMPARE(commands->size(), Menuloom::maximumMenuDepth);
        QCOMPARE(commands->first().parentTitles, QStringList{"Loop"});
        QCOMPARE(commands->last().parentTitles.size(), Menuloom::maximumMenuDepth);
        // menuTree() must also end on the same cycle; only that it returns a value is checked.
        const auto tree = reader(kBundle)->menuTree();
        QVERIFY(tree);
    }

    // ---- Making the record ---------------------------------------------------

    void create_data() {
        // trustChecks holds one entry per trust check the fake saw, in order; an empty list means
        // trust was never asked.
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("hasBundle");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QList<bool>>("trustChecks");
        QTest::newRow("running, trusted, identified")
            << false << true << true << true << QList<bool>{true};
        // A terminated application gives no value before any trust check is made.
        QTest::newRow("terminated: no trust check")
            << true << true << true << false << QList<bool>{};
        QTest::newRow("untrusted: the check prompts")
            << false << false << true << false << QList<bool>{true};
        // A missing bundle identifier still leaves one trust check recorded, even though creation
        // then gives no value.
        QTest::newRow("no bundle identifier")
            << false << true << false << false << QList<bool>{true};
    }

    void create() {
        QFETCH(bool, terminated);
        QFETCH(bool, trusted);
        QFETCH(bool, hasBundle);
        QFETCH(bool, made);
        QFETCH(QList<bool>, trustChecks);
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(trusted);
        menutest::buildApplication(fake, kPid, {menu("File", {item("New")})});
        const menuloom::RunningApplication app(
            kPid, hasBundle ? std::optional<QString>(kBundle) : std::nullopt, terminated);
        // Default configuration; these rows test creation, not the walk.
        const std::optional<Menuloom> loom = Menuloom::create(app, {});
        QCOMPARE(loom.has_value(), made);
        QCOMPARE(fake.trustChecks(), trustChecks);
        if (loom) {
            // appElement() must wrap the fake's application element for kPid, and both identifier
            // lists are reachable through the instance as well.
            QCOMPARE(loom->appElement()->element(), fake.applicationElement(kPid));
            QCOMPARE(loom->bundleIdentifier(), kBundle);
            QCOMPARE(loom->shouldBreakIdentifiers().size(), 9);
            QCOMPARE(loom->shouldCoutinueIdentifiers(),
                     QStringList({"openHistoryMenuItem:", "_takeLocationFromHistoryEntry:",
                                  "TextEncoding"}));
        }
    }

    void unreadableMenuBarGivesNoList() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        // A process the accessibility service does not know, and one without a menu bar.
        QVERIFY(!reader(kBundle)->menuCommands());
        // An application element without a menu bar gives no value from either walk, unlike the
        // empty menu bar in the next test.
        fake.setApplication(kPid, fake.makeElement());
        QVERIFY(!reader(kBundle)->menuCommands());
        QVERIFY(!reader(kBundle)->menuTree());
    }

    void emptyMenuBarGivesAnEmptyList() {
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        // A menu bar with no entries is read fine and gives a present, empty list.
        menutest::buildApplication(*environment.accessibility, kPid, {});
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        QVERIFY(commands->isEmpty());
    }

    // ---- Tree walk -----------------------------------------------------------

    void treeWalk_data() {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<bool>("includeDisabled");
        QTest::addColumn<bool>("includeAlternates");
        QTest::addColumn<QList<Item>>("menus");
        QTest::addColumn<QStringList>("expected");

        // Untitled levels vanish in the tree as well: their children attach directly to the
        // enclosing node.
        QTest::newRow("untitled levels are transparent")
            << kBundle << false << true
            << QList<Item>{menu("File",
                                {menu("", {item("New"), menu("Recent", {menu("", {item("a")})})})}),
                           menu("Edit", {menu("", {item("Copy")})})}
            << QStringList{"File[New,Recent[a]]", "Edit[Copy]"};

        // In the tree walk a disabled menu drops with its contents, unlike the flat walk, and the
        // disabled leaf Revert drops too.
        QTest::newRow("disabled menu skipped with its contents")
            << kBundle << false << true
            << QList<Item>{menu("File", {disabled(menu("Export", {item("PDF")})), item("Close"),
                                         disabled(item("Revert"))})}
            << QStringList{"File[Close]"};
        QTest::newRow("disabled entries kept when asked")
            << kBundle << true << true
            << QList<Item>{menu("File", {disabled(menu("Export", {item("PDF")})), item("Close")})}
            << QStringList{"File[Export[PDF],Close]"};

        // Combines the skips under a listed bundle: the Apple menu, a localized Bookmarks title,
        // the TextEncoding continue item, and the restoreSession: break that ends View so Never is
        // missing.
        QTest::newRow("Apple, Firefox menus and identifiers")
            << QStringLiteral("org.mozilla.floorp") << false << true
            << QList<Item>{menu("Apple", {item("About")}), menu("Lesezeichen", {item("x")}),
                           menu("View",
                                {item("Zoom"), withIdentifier(item("Enc"), "TextEncoding"),
                                 item("Full Screen"),
                                 withIdentifier(item("Stop"), "restoreSession:"), item("Never")}),
                           menu("Window", {item("Minimize")})}
            << QStringList{"View[Zoom,Full Screen]", "Window[Minimize]"};

        // Alternate titles are checked against sibling nodes already taken: the Close alternate
        // drops, Close All is kept.
        QTest::newRow("alternate skipped when a sibling node has its title")
            << kBundle << false << true
            << QList<Item>{menu("Window", {item("Close"), alternateOf(0, item("Close")),
                                           alternateOf(0, item("Close All"))})}
            << QStringList{"Window[Close,Close All (alt)]"};

        // A submenu with no items stays as a childless node, so it prints like a leaf.
        QTest::newRow("empty submenu is still a node")
            << kBundle << false << true
            << QList<Item>{menu("Help", {menu("Search", {})}), menu("Empty", {})}
            << QStringList{"Help[Search]", "Empty"};
    }

    void treeWalk() {
        QFETCH(QString, bundle);
        QFETCH(bool, includeDisabled);
        QFETCH(bool, includeAlternates);
        QFETCH(QList<Item>, menus);
        QFETCH(QStringList, expected);
        TestEnvironment environment;
        environment.accessibility->setTrusted(true);
        menutest::buildApplication(*environment.accessibility, kPid, menus);
        const auto tree =
            reader(bundle, ResultConfiguration{includeDisabled, includeAlternates})->menuTree();
        QVERIFY(tree);
        QCOMPARE(describeTree(*tree), expected);
        // Top-level nodes carry no parent titles; the tree shape takes their place.
        for (const AppCommand& node : *tree)
            QVERIFY(node.parentTitles.isEmpty());
    }

    // ---- Pressing and the JSON form ------------------------------------------

    void pressPerformsThePressAction() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        menutest::buildApplication(fake, kPid, {menu("File", {item("New"), item("Open")})});
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        // pressMenuItem is called on a const element of the list, and the fake must record exactly
        // the element held in rawValue.
        commands->at(1).pressMenuItem();
        QCOMPARE(fake.pressedElements(), QList{commands->at(1).rawValue->element()});
    }

    void jsonForm() {
        TestEnvironment environment;
        FakeAccessibility& fake = *environment.accessibility;
        fake.setTrusted(true);
        Item find = withIdentifier(item("Find…"), "find:");
        find = menutest::withShortcut(find, "F");
        // The second title holds double quotes to exercise escaping in the JSON below.
        menutest::buildApplication(fake, kPid, {menu("Edit", {find, item("Spelling \"Check\"")})});
        const auto commands = reader(kBundle)->menuCommands();
        QVERIFY(commands);
        const QString expectedFind =
            QStringLiteral("{\"title\":\"Find…\",\"isEnabled\":true,\"isAlternate\":false,"
                           "\"withCheckmark\":false,\"children\":[],\"keyboardShortcut\":\"⌘ F\","
                           "\"identifier\":\"com.example.Editor|find:|Find…\"}");
        // Keys come out in a fixed order with the identifier last, and non-ASCII characters such
        // as ⌘ and … appear unescaped.
        QCOMPARE(QString::fromStdString(commands->at(0).toJson().dump()), expectedFind);
        // The identifier is written only when present; children nest in the same form.
        AppCommand parent;
        parent.title = QStringLiteral("Edit");
        parent.isEnabled = true;
        parent.children = {commands->at(1)};
        // Resetting the optional identifier removes the key from the child's output entirely, as
        // expectedParent shows.
        parent.children.first().identifier.reset();
        const QString expectedParent = QStringLiteral(
            "{\"title\":\"Edit\",\"isEnabled\":true,\"isAlternate\":false,"
            "\"withCheckmark\":false,\"children\":[{\"title\":\"Spelling \\\"Check\\\"\","
            "\"isEnabled\":true,\"isAlternate\":false,\"withCheckmark\":false,"
            "\"children\":[],\"keyboardShortcut\":\"\"}],\"keyboardShortcut\":\"\"}");
        // The child's quotes are escaped once by the JSON; the extra backslashes belong to the C++
        // literal.
        QCOMPARE(QString::fromStdString(parent.toJson().dump()), expectedParent);
    }
};

// Qt's test main for tests that need a QCoreApplication but no QApplication.
QTEST_GUILESS_MAIN(MenuloomTest)
#include "tst_menuloom.moc"

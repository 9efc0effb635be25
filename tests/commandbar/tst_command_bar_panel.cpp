// The real panel, field and list on the offscreen platform, driven with key
// clicks through whole flows: typing, keywords into input mode, Return,
// Escape, Command-digit on the fallback engines, and Shift and Alt text.

#include "base/SymbolImages.h"
#include "commandbar/CommandBarPanel.h"
#include "commandbar/CommandBarSearchField.h"
#include "fixtures/CommandBarHarness.h"
#include "fixtures/MouseDrag.h"
#include "model/SettingsKeys.h"
#include "platform/Services.h"
#include "platform/linux/QtCurrentEventSource.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Used both as the key of the menu-item table and as the frontmost application's identifier, so
// the Reload Page item is filed under the same identifier as the application made frontmost.
const QString chromeId = QStringLiteral("com.google.Chrome");

/// `count` built-in rows, enough to scroll past eight.
QList<Command> builtInRows(int count) {
    // Each row is named "Row i" and reuses that name as its identifier, so count 3 gives Row 0,
    // Row 1 and Row 2 with distinct identifiers; every row carries the same CopyPageURL action.
    QList<Command> rows;
    for (int i = 0; i < count; ++i) {
        Command row;
        row.name = QStringLiteral("Row %1").arg(i);
        row.identifier = row.name;
        row.type = CommandType::BuiltIn;
        row.representedObject = BuiltInCommand::CopyPageURL;
        rows.append(row);
    }
    return rows;
}

// Builds a fallback engine that takes input; the typed text goes where {input} stands in the
// template, as the expected URLs below show ("qt docs" becomes "q=qt+docs").
SearchCommand engine(const QString& name, const QString& keyword, const QString& templateText) {
    SearchCommand command;
    command.name = name;
    command.keyword = keyword;
    command.acceptInput = true;
    command.templateText = templateText;
    command.isFallbackSearchEngine = true;
    command.assignNewIdentity();
    return command;
}

/// The harness with the real current-event source and a real panel.
struct Palette {
    // Members are built in declaration order (events, iconFolder, harness, services, symbols,
    // panel), so the event source exists before the harness, the services and the panel take it,
    // and the panel, built last, finds the controller ready.
    Palette()
        : events(std::make_shared<platform::linux_impl::QtCurrentEventSource>())
        , harness(CommandBarHarness::Options{.currentEvents = events.get()})
        , services(withEvents(events))
        , panel(*harness.controller, *events, nullptr, true, {symbols}) {
        // Keywords "g" and "d" are what the tests type, followed by a space, to enter input mode;
        // text that matches no row brings up these two engines as the fallback list.
        harness.searchStore->setItems(
            {engine(QStringLiteral("Google"), QStringLiteral("g"),
                    QStringLiteral("https://www.google.com/search?q={input}")),
             engine(QStringLiteral("DuckDuckGo"), QStringLiteral("d"),
                    QStringLiteral("https://duckduckgo.com/?q={input}"))});
        // The only menu row: typing "reload" narrows the list to it, and running it adds its title
        // to menus.pressed.
        menuloom::AppCommand item;
        item.title = QStringLiteral("Reload Page");
        item.parentTitles = {QStringLiteral("View")};
        item.identifier = QStringLiteral("menu:reload");
        harness.menus.items.insert(chromeId, {item});
        // Chrome's icon: a real image file, as a desktop entry may name one.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(0x1a, 0x73, 0xe8));
        // The file lives in the temporary directory, which is removed when the Palette is
        // destroyed.
        const QString iconPath = iconFolder.filePath(QStringLiteral("chrome.png"));
        icon.save(iconPath);
        // Process 200 named "Chrome"; panelStructure expects that name on the
        // frontmost-application label.
        platform::RunningApplication chrome =
            CommandBarHarness::application(200, chromeId, QStringLiteral("Chrome"));
        chrome.iconName = iconPath;
        harness.setFrontmost(chrome);
    }

    // Copies the current services and replaces only the current-event source, so the panel, the
    // harness and the installed services all read the same source; the shared pointer keeps it
    // alive.
    static platform::Services withEvents(std::shared_ptr<platform::CurrentEventSource> source) {
        platform::Services set = platform::currentServices();
        set.currentEvents = std::move(source);
        return set;
    }

    CommandBarWindowController& bar() { return *harness.controller; }
    CommandBarSearchField& field() { return *panel.searchField(); }
    // Row names in model order, which the tests compare against whole expected lists.
    QStringList rows() {
        QStringList names;
        for (const Command& row : bar().model().commands())
            names.append(row.name);
        return names;
    }
    // QVERIFY and QCOMPARE return only from this helper on failure, so a test that calls show()
    // keeps running afterwards; its later checks then fail instead.
    void show() {
        bar().showCommandBar();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QCOMPARE(QApplication::focusWidget(), &field());
    }
    // Advancing the fake scheduler by 0.2 s fires the delayed rebuild that typing schedules (see
    // the one pending timer in the arrows test), so the rows match the typed text before they are
    // read.
    void typeAndSettle(const QString& text) {
        QTest::keyClicks(&field(), text);
        harness.fakeScheduler.advance(0.2);
    }

    // Declared first because the harness, the services and the panel all take this source while
    // they are being built.
    std::shared_ptr<platform::linux_impl::QtCurrentEventSource> events;
    QTemporaryDir iconFolder;
    CommandBarHarness harness;
    /// The environment's fakes, with the real current-event source.
    platform::ScopedServices services;
    SymbolImages symbols;
    // Declared last, so it is destroyed first, while the controller it holds a reference to is
    // still alive.
    CommandBarPanel panel;
};

} // namespace

class CommandBarPanelTest : public QObject {
    Q_OBJECT

private slots:
    void panelStructure() {
        Palette p;
        // Tool, frameless and always-on-top window; the table takes no focus, so keys keep going
        // to the search field.
        QVERIFY(p.panel.windowFlags() & Qt::Tool);
        QVERIFY(p.panel.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(p.panel.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(p.panel.tableView()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(p.field().placeholderText(), QStringLiteral("Search for commands…"));
        p.show();
        QCOMPARE(p.panel.frontmostAppNameLabel()->text(), QStringLiteral("Chrome"));
        QVERIFY(p.panel.frontmostAppInfoView()->isVisible());

        // The bottom bar follows its setting while the bar runs.
        const int withBar = p.panel.height();
        // Written while the bar is shown: the bottom bar hides at once and the panel shrinks by
        // exactly bottomBarHeight.
        Settings::showBottomToolbar().write(false);
        QVERIFY(p.panel.bottomBar()->isHidden());
        QCOMPARE(p.panel.height(), withBar - CommandBarPanel::bottomBarHeight);
        Settings::showBottomToolbar().write(true);
        QVERIFY(!p.panel.bottomBar()->isHidden());

        QTest::mouseClick(p.panel.settingsButton(), Qt::LeftButton);
        // One click on the settings button shows the settings window exactly once.
        QCOMPARE(p.harness.shell->settingsWindowShown, 1);
    }

    void appearanceFollowsTheDesktopOnTheNextTurn() {
        Palette p;
        // The application palette is global to the test process, so the light one is put back at
        // the end for the tests that follow.
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
        dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf4));
        QVERIFY(!p.panel.isDark());
        QApplication::setPalette(dark);
        QVERIFY(!p.panel.isDark()); // not at once: on a later turn of the main queue
        // QTRY_VERIFY spins the event loop until the condition holds or times out, which lets the
        // queued appearance update run.
        QTRY_VERIFY(p.panel.isDark());
        QApplication::setPalette(light);
        QTRY_VERIFY(!p.panel.isDark());
    }

    void typeKeywordIntoInputModeThenReturnRuns() {
        Palette p;
        p.show();
        // A keyword followed by a space enters input mode: the field empties, the placeholder
        // names the command and the list narrows to it.
        QTest::keyClicks(&p.field(), QStringLiteral("g "));
        QVERIFY(p.bar().isAcceptingInput());
        QCOMPARE(p.field().text(), QString());
        QCOMPARE(p.field().placeholderText(), QStringLiteral("Current command: Google"));
        QCOMPARE(p.rows(), QStringList{QStringLiteral("Google")});

        p.typeAndSettle(QStringLiteral("qt docs"));
        QCOMPARE(p.field().text(), QStringLiteral("qt docs"));
        QCOMPARE(p.rows(), QStringList{QStringLiteral("Google")});
        // Return runs the engine with the typed text: the panel hides, one URL is opened with the
        // space encoded as "+", and the field is cleared.
        QTest::keyClick(&p.field(), Qt::Key_Return);
        QVERIFY(!p.panel.isVisible());
        QVERIFY(!p.bar().isVisible());
        QCOMPARE(p.harness.env.workspace->opened().size(), 1);
        QCOMPARE(p.harness.env.workspace->opened().first().url,
                 QStringLiteral("https://www.google.com/search?q=qt+docs"));
        QCOMPARE(p.field().text(), QString());
    }

    void escapeLeavesInputModeThenCloses() {
        Palette p;
        p.show();
        // The full list is kept so the test can check that leaving input mode restores exactly
        // these rows.
        const QStringList fullList = p.rows();
        QVERIFY(fullList.contains(QStringLiteral("Reload Page")));
        QTest::keyClicks(&p.field(), QStringLiteral("d "));
        QVERIFY(p.bar().isAcceptingInput());
        QTest::keyClicks(&p.field(), QStringLiteral("abc"));
        // The first Escape only leaves input mode and clears the text; the second closes the bar.
        QTest::keyClick(&p.field(), Qt::Key_Escape);
        QVERIFY(!p.bar().isAcceptingInput());
        QVERIFY(p.panel.isVisible());
        QCOMPARE(p.field().text(), QString());
        QCOMPARE(p.rows(), fullList);
        QTest::keyClick(&p.field(), Qt::Key_Escape);
        QVERIFY(!p.panel.isVisible());
        QVERIFY(!p.bar().isVisible());
    }

    void arrowsMoveTheSelectionAndThenTheCaret() {
        Palette p;
        p.show();
        // "o" must match at least two rows so that Down has a row to move to.
        p.typeAndSettle(QStringLiteral("o"));
        const int rows = p.bar().model().rowCount();
        QVERIFY(rows >= 2);
        QCOMPARE(p.bar().selectedRow(), 0);
        QTest::keyClick(&p.field(), Qt::Key_Down);
        QCOMPARE(p.bar().selectedRow(), 1);
        QCOMPARE(p.panel.tableView()->selectionModel()->currentIndex().row(), 1);
        QTest::keyClick(&p.field(), Qt::Key_N, Qt::MetaModifier); // Control-N
        // With only two rows the selection stays on row 1, hence the minimum of 2 and the last
        // index.
        QCOMPARE(p.bar().selectedRow(), std::min(2, rows - 1));
        QTest::keyClick(&p.field(), Qt::Key_P, Qt::MetaModifier); // Control-P
        // Control-P brings the selection back to 1, and Up then takes it to 0.
        QTest::keyClick(&p.field(), Qt::Key_Up);
        QCOMPARE(p.bar().selectedRow(), 0);
        // Up on row 0 goes to the field: the caret moves to the start.
        QCOMPARE(p.field().cursorPosition(), 1);
        QTest::keyClick(&p.field(), Qt::Key_Up);
        QCOMPARE(p.field().cursorPosition(), 0);
        QCOMPARE(p.bar().selectedRow(), 0);
        // Control-E, Control-A, Home and End move the caret; Page Down is swallowed.
        QTest::keyClick(&p.field(), Qt::Key_E, Qt::MetaModifier);
        QCOMPARE(p.field().cursorPosition(), 1);
        QTest::keyClick(&p.field(), Qt::Key_Home);
        QCOMPARE(p.field().cursorPosition(), 0);
        // Page Down must leave the caret where Home put it.
        QTest::keyClick(&p.field(), Qt::Key_PageDown);
        QCOMPARE(p.field().cursorPosition(), 0);
        QTest::keyClick(&p.field(), Qt::Key_End);
        QCOMPARE(p.field().cursorPosition(), 1);
        // Backspace edits the text and schedules a rebuild.
        QTest::keyClick(&p.field(), Qt::Key_Backspace);
        QCOMPARE(p.field().text(), QString());
        QCOMPARE(p.harness.fakeScheduler.pendingTimers(), 1);
    }

    void commandDigitRunsAFallbackEngine() {
        Palette p;
        // Marks the harness as trusted, so key forwarding is enabled and the checks below show
        // that Command-digit is still handled in the bar.
        p.harness.trusted = true;
        p.show();
        // "zqxvw" matches no row, so the list falls back to the two engines, in the order they
        // were stored.
        p.typeAndSettle(QStringLiteral("zqxvw"));
        QVERIFY(p.bar().isUsingFallbackSearchEngine());
        QCOMPARE(p.rows(), (QStringList{QStringLiteral("Google"), QStringLiteral("DuckDuckGo")}));
        QCOMPARE(p.bar().model().index(1).data(CommandListModel::HintRole).toString(),
                 QStringLiteral("⌘2"));
        // The second engine runs with the typed text as its query; it writes no usage record and
        // forwards no keystroke.
        QTest::keyClick(&p.field(), Qt::Key_2, Qt::ControlModifier); // Command-2
        QVERIFY(!p.panel.isVisible());
        QCOMPARE(p.harness.env.workspace->opened().size(), 1);
        QCOMPARE(p.harness.env.workspace->opened().first().url,
                 QStringLiteral("https://duckduckgo.com/?q=zqxvw"));
        QCOMPARE(p.harness.fakeScheduler.queuedBackground(), 0); // no usage record
        QCOMPARE(p.harness.env.keyEvents->strokes().size(), 0);  // nothing forwarded
    }

    void shiftAndAltTextReachesTheField() {
        Palette p;
        // Each key carries its own text, so the field receives the characters "A", "é" and "@" in
        // spite of the Shift and Alt modifiers.
        p.harness.trusted = true; // forwarding allowed: these keys must still stay here
        p.show();
        QTest::sendKeyEvent(QTest::Click, &p.field(), Qt::Key_A, QStringLiteral("A"),
                            Qt::ShiftModifier);
        QTest::sendKeyEvent(QTest::Click, &p.field(), Qt::Key_E, QStringLiteral("é"),
                            Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Click, &p.field(), Qt::Key_At, QStringLiteral("@"),
                            Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(p.field().text(), QStringLiteral("Aé@"));
        QVERIFY(p.panel.isVisible());
        // Lets any queued forwarding run before the check that no keystroke was forwarded.
        QCoreApplication::processEvents();
        QVERIFY(p.harness.env.keyEvents->strokes().isEmpty());
        // Command-T, by contrast, belongs to the application behind the bar.
        QTest::keyClick(&p.field(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!p.panel.isVisible());
        // The forwarded stroke arrives later than the hiding, hence QTRY_COMPARE.
        QTRY_COMPARE(p.harness.env.keyEvents->strokes().size(), 1);
    }

    void commandCommaOpensTheSettings() {
        Palette p;
        p.harness.trusted = true;
        p.show();
        QTest::keyClick(&p.field(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(p.harness.shell->settingsWindowShown, 1);
        // The key gets the usual handling; the bar closes only when the
        // settings window takes the focus from it.
        QVERIFY(p.panel.isVisible());
        // Drains queued events so that a late forward would show up before the empty check.
        QCoreApplication::processEvents();
        QVERIFY(p.harness.env.keyEvents->strokes().isEmpty());
    }

    void commandEditingKeysStayInTheField() {
        Palette p;
        p.harness.trusted = true;
        p.show();
        QTest::keyClicks(&p.field(), QStringLiteral("hello world"));
        // Alt-Backspace removes the word before the caret, "world", and leaves the space.
        QTest::keyClick(&p.field(), Qt::Key_Backspace, Qt::AltModifier); // Option-Backspace
        QCOMPARE(p.field().text(), QStringLiteral("hello "));
        QTest::keyClick(&p.field(), Qt::Key_A, Qt::ControlModifier); // Command-A
        QTest::keyClick(&p.field(), Qt::Key_X, Qt::ControlModifier); // Command-X
        QCOMPARE(p.field().text(), QString());
        QVERIFY(p.panel.isVisible());
        QCoreApplication::processEvents();
        QVERIFY(p.harness.env.keyEvents->strokes().isEmpty());
        // Ctrl-Backspace takes one word, as in any Linux line edit.
        QTest::keyClicks(&p.field(), QStringLiteral("abc def"));
        QTest::keyClick(&p.field(), Qt::Key_Backspace, Qt::ControlModifier); // Command-Backspace
        QCOMPARE(p.field().text(), QStringLiteral("abc "));
        QVERIFY(p.panel.isVisible());
    }

    // A click on the only row runs it: the panel hides, and the menu press is recorded only after
    // runMain runs the fake scheduler's main queue.
    void clickingARowRunsIt() {
        Palette p;
        p.show();
        p.typeAndSettle(QStringLiteral("reload"));
        QCOMPARE(p.rows(), QStringList{QStringLiteral("Reload Page")});
        const QRect rect = p.panel.tableView()->visualRect(p.bar().model().index(0));
        QTest::mouseClick(p.panel.tableView()->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(!p.panel.isVisible());
        p.harness.fakeScheduler.runMain();
        QCOMPARE(p.harness.menus.pressed, QStringList{QStringLiteral("Reload Page")});
    }

    // DuckDuckGo takes input, so clicking it enters input mode instead: the bar stays open, the
    // field has the focus and nothing is opened.
    void clickingARowThatTakesInputKeepsTheBarOpen() {
        Palette p;
        p.show();
        p.typeAndSettle(QStringLiteral("duckduckgo"));
        QCOMPARE(p.rows().value(0), QStringLiteral("DuckDuckGo"));
        const QRect rect = p.panel.tableView()->visualRect(p.bar().model().index(0));
        QTest::mouseClick(p.panel.tableView()->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(p.panel.isVisible());
        QVERIFY(p.bar().isAcceptingInput());
        QCOMPARE(QApplication::focusWidget(), &p.field());
        QVERIFY(p.harness.env.workspace->opened().isEmpty());
    }

    // Activating another window closes the bar; QTRY_VERIFY waits because the close follows
    // deactivation asynchronously, and the bookmarks are reloaded once.
    void losingActivationClosesTheBar() {
        Palette p;
        p.show();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!p.panel.isVisible());
        QVERIFY(!p.bar().isVisible());
        QCOMPARE(p.harness.bookmarkReloads, 1);
    }

    /// A deactivation handed down together with the activation that follows
    /// it (the late focus-out of an earlier hiding, then this showing's
    /// focus-in, in one batch of window-system events) does not close the bar.
    void deactivationUndoneInTheSameTurnKeepsTheBarOpen() {
        Palette p;
        p.show();
        // The panel must be the active window before the deactivation and reactivation are
        // simulated.
        QTRY_COMPARE(QApplication::activeWindow(), &p.panel);
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&p.panel);
        // Two passes drain anything posted by the two activation changes, including follow-up
        // events.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(p.panel.isVisible());
        QVERIFY(p.bar().isVisible());
        QCOMPARE(p.harness.bookmarkReloads, 0);
    }

    // Dragging the palette's background moves it; it stays open and the field
    // keeps the keyboard.
    void draggingTheBackgroundMovesThePalette_data() {
        // One row for each background part: the application name label and the bottom bar.
        QTest::addColumn<QString>("part");
        QTest::newRow("application name") << QStringLiteral("name");
        QTest::newRow("bottom bar") << QStringLiteral("bottom bar");
    }
    void draggingTheBackgroundMovesThePalette() {
        QFETCH(QString, part);
        Palette p;
        p.show();
        QWidget* background = part == QStringLiteral("name")
                                  ? static_cast<QWidget*>(p.panel.frontmostAppNameLabel())
                                  : p.panel.bottomBar();
        const QPoint before = p.panel.pos();
        // A drag of (35, 25) moves the panel by exactly that offset.
        dragWithLeftButton(background, QPoint(35, 25));
        QCOMPARE(p.panel.pos(), before + QPoint(35, 25));
        QVERIFY(p.panel.isVisible());
        QVERIFY(p.bar().isVisible());
        QCOMPARE(QApplication::focusWidget(), &p.field());
        // A drag in the field selects its text and moves nothing.
        const QPoint moved = p.panel.pos();
        // Dragging inside the search field leaves the panel where it was.
        dragWithLeftButton(p.panel.searchField(), QPoint(10, 10));
        QCOMPARE(p.panel.pos(), moved);
    }

    // The scroller lies over the rows: once the list scrolls, the rows (and
    // their badges) keep their width.
    void rowsKeepTheirWidthWhenTheListScrolls() {
        Palette p;
        p.show();
        CommandBarTableView* table = p.panel.tableView();
        // Three rows fit without scrolling, so the overlay scroll bar stays hidden.
        p.bar().model().setCommands(builtInRows(3));
        // Lets the view lay itself out before the viewport width is measured.
        QApplication::processEvents();
        const int width = table->viewport()->width();
        auto* overlay = table->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
        QVERIFY(overlay);
        QVERIFY(!overlay->isVisible());

        // Twenty rows overflow the list: the overlay appears, the viewport keeps its width, the
        // standard vertical bar stays hidden, and the right edges of overlay and viewport line up.
        p.bar().model().setCommands(builtInRows(20));
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(table->viewport()->width(), width);
        QVERIFY(!table->verticalScrollBar()->isVisible());
        QCOMPARE(overlay->geometry().right(), table->viewport()->geometry().right());
        // The overlay drives the list, and the list the overlay.
        overlay->setValue(overlay->maximum());
        QCOMPARE(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
        table->verticalScrollBar()->setValue(0);
        QCOMPARE(overlay->value(), 0);
    }
};

QTEST_MAIN(CommandBarPanelTest)
#include "tst_command_bar_panel.moc"

/*
 * Tests the picker window controller directly, with PickRecorder as the delegate so that every
 * reported pick can be counted. openPicker builds a controller for a given current symbol and can
 * make its window a window-modal sheet over the form. It then sizes and shows the window and
 * flushes events before the test measures anything. The tests cover the opening selection and
 * scroll position, and which clicks, keys and code changes report a pick. They also check the
 * result code the window finishes with, search and category switching, the colour panel, and a few
 * drawing helpers called on their own.
 */
#include "Glyphwell/FieldEditor.h"
#include "Glyphwell/Sheets.h"
#include "Glyphwell/SidebarViewController.h"
#include "Glyphwell/SymbolCollectionViewController.h"
#include "Glyphwell/SymbolGridView.h"
#include "Glyphwell/SymbolView.h"
#include "Glyphwell/WindowController.h"
#include "PickerFixture.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace glyphwell;
using namespace glyphwell::testing;

class TestPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<PickerFixture> fixture;
    std::unique_ptr<QWidget> form;
    // This recorder lives across all tests, so init clears its picks instead of rebuilding it.
    PickRecorder recorder;

    // A picker shown as a sheet over `form` (or as a free window), with the
    // first category selected as on opening.
    std::unique_ptr<WindowController> openPicker(const QString& current, bool asSheet = true,
                                                 std::optional<QString> title = std::nullopt,
                                                 bool colorItem = false) {
        // Every picker starts with black as its colour and reports to the recorder; title and
        // colorItem are passed straight to the factory.
        auto picker = makeGlyphwellWindowController(fixture->services, current, Qt::black,
                                                    &recorder, title, colorItem);
        PickerWindow* window = picker->window();
        if (asSheet) {
            // Passing the window's own flags keeps it a top-level window while it becomes a child
            // of the form, and WindowModal then blocks input only to the form.
            window->setParent(form.get(), window->windowFlags());
            window->setWindowModality(Qt::WindowModal);
        }
        // The fixed size gives the grid a known viewport, which the centring and overlay scroller
        // checks depend on.
        window->resize(720, 460);
        window->show();
        // Lets layout and the initial scroll to the current symbol finish before the test measures
        // cell positions.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        return picker;
    }

    static SymbolCollectionViewController* grid(const WindowController& picker) {
        return picker.collectionViewController();
    }

private slots:
    void init() {
        fixture = std::make_unique<PickerFixture>();
        form = std::make_unique<QWidget>();
        form->resize(800, 600);
        form->show();
        // Clears only the picks, because the recorder object itself is shared by all tests.
        recorder.picks.clear();
    }
    void cleanup() {
        form.reset();
        fixture.reset();
    }

    void opensAtAllWithTheCurrentSymbolSelectedAndCentred() {
        auto picker = openPicker("command.circle.fill");
        auto* sidebar = picker->sidebar()->outlineView();
        QCOMPARE(sidebar->selectionModel()->selectedRows().value(0).row(), 0);
        SymbolCollectionViewController* g = grid(*picker);
        QCOMPARE(g->symbolsName(), fixture->allNames);
        QCOMPARE(g->collectionView()->selectedRows(), QList<int>{40});
        // currentSelected reports the same selection as the view, wrapped in an optional.
        QCOMPARE(g->currentSelected(), std::optional(QList<int>{40}));
        const QRect cell =
            g->collectionView()->visualRect(g->collectionView()->model()->index(40, 0));
        const int middle = g->collectionView()->viewport()->height() / 2;
        // Row 40 of 73 does not fit in the first screen of the grid, so the picker must scroll;
        // the check allows one cell height of slack around the viewport's middle.
        QVERIFY2(qAbs(cell.center().y() - middle) <= cell.height(), "the current cell is centred");
        // Selecting the current symbol in code on opening reports no pick.
        QVERIFY(recorder.picks.isEmpty()); // restoring it in code reports nothing
    }

    // The grid and the sidebar scroll with overlay scrollers: no classic bar
    // (with arrow buttons) takes width beside the symbols or the categories.
    void gridAndSidebarHaveOverlayScrollers() {
        auto picker = openPicker("command.circle.fill");
        picker->window()->show();
        // Shown again and waited on until exposed, so the visibility checks run against a real
        // on-screen window.
        QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
        const QList<QAbstractScrollArea*> views{picker->sidebar()->outlineView(),
                                                grid(*picker)->collectionView()};
        for (QAbstractScrollArea* view : views) {
            // The standard vertical bar stays hidden; scrolling is done by a child bar named
            // "overlayScrollBar".
            QVERIFY(!view->verticalScrollBar()->isVisible());
            auto* overlay = view->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
            QVERIFY(overlay);
            // The content reaches as far right as the view's margins allow.
            QVERIFY(view->viewport()->geometry().right() >=
                    view->contentsRect().right() - SymbolGridView::spacing / 2);
        }
        // The grid scrolls (it holds every symbol); its overlay is over its edge.
        auto* gridOverlay = grid(*picker)->collectionView()->findChild<QScrollBar*>(
            QStringLiteral("overlayScrollBar"));
        // The 73 names overflow the 720x460 window, so the grid's overlay bar is visible.
        QVERIFY(gridOverlay->isVisible());
        // Matching right edges mean the overlay lies over the content instead of taking width
        // beside it.
        QCOMPARE(gridOverlay->geometry().right(),
                 grid(*picker)->collectionView()->contentsRect().right());
    }

    void absentCurrentSymbolSelectsNothingAndScrollsToTheTop_data() {
        QTest::addColumn<QString>("current");
        QTest::newRow("empty") << "";
        QTest::newRow("not listed") << "not.listed";
    }
    void absentCurrentSymbolSelectsNothingAndScrollsToTheTop() {
        QFETCH(QString, current);
        auto picker = openPicker(current);
        QVERIFY(grid(*picker)->collectionView()->selectedRows().isEmpty());
        // With nothing to select, the grid stays scrolled to the top.
        QCOMPARE(grid(*picker)->collectionView()->verticalScrollBar()->value(), 0);
    }

    void clickReportsThePickAndEndsTheSheet() {
        auto picker = openPicker("command.circle.fill");
        // The spy records the result code the window finishes with.
        QSignalSpy finished(picker->window(), &QDialog::finished);
        clickRow(grid(*picker)->collectionView(), 2);
        QCOMPARE(recorder.picks.size(), 1);
        QCOMPARE(recorder.picks[0].name, fixture->allNames[2]);
        // The colour panel was never used, so the pick carries no colour.
        QVERIFY(!recorder.picks[0].color);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), int(SheetPicked));
    }

    void clickOnTheSelectedCellReportsNothingButADoubleClickDoes() {
        auto picker = openPicker("command.circle.fill");
        SymbolGridView* view = grid(*picker)->collectionView();
        // Clicking the already selected cell reports nothing.
        clickRow(view, 40);
        QVERIFY(recorder.picks.isEmpty());
        // A Ctrl-click does not empty the selection either.
        clickRow(view, 40, Qt::ControlModifier);
        QCOMPARE(view->selectedRows(), QList<int>{40});
        QVERIFY(recorder.picks.isEmpty());
        // doubleClickRow sends a press and a release before the double-click, as a real
        // double-click does.
        doubleClickRow(view, 40);
        QCOMPARE(recorder.picks.size(), 1);
        QCOMPARE(recorder.picks[0].name, QString("command.circle.fill"));
    }

    void selectionsMadeInCodeReportNothing() {
        auto picker = openPicker("command.circle.fill");
        // Selecting, tinting and searching in code must all stay silent.
        grid(*picker)->collectionView()->selectInCode(5);
        grid(*picker)->updateColor(Qt::red);
        grid(*picker)->searchField()->setText("a");
        QVERIFY(recorder.picks.isEmpty());
    }

    void colourFromThePanelTintsAndIsReported() {
        // The fourth argument turns on the colour item, so the panel can be opened.
        auto picker = openPicker("command.circle.fill", true, std::nullopt, true);
        SymbolCollectionViewController* g = grid(*picker);
        QVERIFY(!g->isColorChanged());
        g->showColorPanel();
        QVERIFY(g->colorPanel() && g->colorPanel()->isVisible());
        // Setting the panel's colour marks the grid's colour as changed and leaves the selection
        // in place.
        g->colorPanel()->setCurrentColor(QColor(10, 200, 30));
        QVERIFY(g->isColorChanged());
        QCOMPARE(g->color(), QColor(10, 200, 30));
        QCOMPARE(g->collectionView()->selectedRows(), QList<int>{40}); // kept
        clickRow(g->collectionView(), 3);
        QCOMPARE(recorder.picks.size(), 1);
        // The pick carries the colour taken from the panel.
        QCOMPARE(recorder.picks[0].color, std::optional(QColor(10, 200, 30)));
        // Closing the picker closes the panel.
        QVERIFY(!g->colorPanel()->isVisible());
    }

    void searchNarrowsAndEmptyingItRestoresTheCategory() {
        auto picker = openPicker("command.circle.fill");
        SymbolCollectionViewController* g = grid(*picker);
        // Among the fixture's names (letters and digits with "circle" or "square.fill"), only
        // "command.circle.fill" contains "mand".
        QTest::keyClicks(g->searchField(), "mand");
        QCOMPARE(g->symbolsName(), QStringList{"command.circle.fill"});
        QVERIFY(g->symbolsName().contains("command.circle.fill"));
        // The search results drop the selection even though the current symbol is listed, while
        // showsMarkFor still marks it.
        QVERIFY(g->collectionView()->selectedRows().isEmpty());
        QVERIFY(g->showsMarkFor("command.circle.fill"));
        // keyClicks appends, so the text becomes "mandzzz" and nothing matches.
        QTest::keyClicks(g->searchField(), "zzz");
        QVERIFY(g->symbolsName().isEmpty());
        g->searchField()->clear();
        // Clearing the field brings back the whole category in its original order.
        QCOMPARE(g->symbolsName(), fixture->allNames);
        QVERIFY(recorder.picks.isEmpty());
    }

    void escapeClearsTheSearchThenEndsTheSheet() {
        auto picker = openPicker("command.circle.fill");
        SymbolCollectionViewController* g = grid(*picker);
        QSignalSpy finished(picker->window(), &QDialog::finished);
        g->searchField()->setFocus();
        QTest::keyClicks(g->searchField(), "moon");
        // The first Escape clears the non-empty search and leaves the window open.
        QTest::keyClick(g->searchField(), Qt::Key_Escape);
        QCOMPARE(g->searchField()->text(), QString());
        QCOMPARE(g->symbolsName(), fixture->allNames);
        QCOMPARE(finished.size(), 0);
        QTest::keyClick(g->searchField(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        // Escape from the empty search field finishes with SheetPicked, unlike Escape on the grid,
        // which finishes with SheetCancelled; either way no pick is reported.
        QCOMPARE(finished[0][0].toInt(), int(SheetPicked));
        QVERIFY(recorder.picks.isEmpty());
    }

    void escapeOnThePickerWindow_data() {
        QTest::addColumn<bool>("asSheet");
        QTest::newRow("sheet") << true;
        QTest::newRow("free window") << false;
    }
    void escapeOnThePickerWindow() {
        QFETCH(bool, asSheet);
        auto picker = openPicker("command.circle.fill", asSheet);
        QSignalSpy finished(picker->window(), &QDialog::finished);
        QTest::keyClick(grid(*picker)->collectionView(), Qt::Key_Escape);
        if (asSheet) {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished[0][0].toInt(), int(SheetCancelled));
        } else {
            // A free window ignores Escape on the grid and stays open.
            QCOMPARE(finished.size(), 0);
            QVERIFY(picker->window()->isVisible());
        }
        QVERIFY(recorder.picks.isEmpty());
    }

    void sidebarListsTheCategoriesAndEmptiesTheSearch() {
        auto picker = openPicker("command.circle.fill");
        QListView* sidebar = picker->sidebar()->outlineView();
        // The sidebar has 28 category rows, each 24 high, and row 4 is "Objects & Tools".
        QCOMPARE(sidebar->model()->rowCount(), 28);
        QCOMPARE(sidebar->sizeHintForRow(0), 24);
        QCOMPARE(sidebar->model()->index(4, 0).data().toString(), QString("Objects & Tools"));
        SymbolCollectionViewController* g = grid(*picker);
        // A search is typed first so the test can check that choosing a category clears it.
        QTest::keyClicks(g->searchField(), "a");
        // Sidebar rows follow the values of Symbol::Category.
        clickRow(sidebar, int(Symbol::Category::Weather));
        // These three names come from the fixture's Weather file, in file order.
        QCOMPARE(g->symbolsName(), (QStringList{"sun", "cloud", "moon"}));
        QCOMPARE(g->searchField()->text(), QString());
        // A category with no list file shows an empty grid.
        clickRow(sidebar, int(Symbol::Category::Maps));
        QVERIFY(g->symbolsName().isEmpty());
        QVERIFY(recorder.picks.isEmpty());
    }

    void titleAndColourButton_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("colorItem");
        QTest::addColumn<QString>("shownTitle");
        // With no title, the picker shows "SF Symbols" and hides the colour button.
        QTest::newRow("defaults") << std::optional<QString>() << false << "SF Symbols";
        QTest::newRow("form title, colour item")
            << std::optional<QString>("Command Icon") << true << "Command Icon";
    }
    void titleAndColourButton() {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, colorItem);
        QFETCH(QString, shownTitle);
        auto picker = openPicker("", true, title, colorItem);
        QCOMPARE(grid(*picker)->titleField()->text(), shownTitle);
        QCOMPARE(grid(*picker)->colorPanelButton()->isHidden(), !colorItem);
    }

    void findCommandFocusesTheSearchField() {
        auto picker = openPicker("command.circle.fill", false);
        // The window is made active and waited on so the Ctrl+F shortcut reaches it.
        QApplication::setActiveWindow(picker->window());
        QVERIFY(QTest::qWaitForWindowActive(picker->window()));
        grid(*picker)->collectionView()->setFocus();
        // Ctrl+F is sent to the window while the grid has focus and must move focus to the search
        // field.
        QTest::keyClick(picker->window(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(grid(*picker)->searchField()->hasFocus());
    }

    void fieldEditorCaret() {
        FieldEditor editor;
        editor.setText("abc");
        // The caret is 2 wide and uses the text colour at 0.7 alpha; rgb and alpha are checked
        // separately.
        QCOMPARE(editor.caretRect().width(), 2.0);
        const QColor label = editor.palette().color(QPalette::Text);
        QCOMPARE(editor.caretColor().rgb(), label.rgb());
        QVERIFY(qAbs(editor.caretColor().alphaF() - 0.7f) < 0.001f);
    }

    void cellFrame() {
        // The 44x36 box is centred in the cell: (100-44)/2 gives 28 and (100-36)/2 gives 32.
        QCOMPARE(SymbolView::boxRect(QRect(0, 0, 100, 100)), QRectF(28, 32, 44, 36));
        // Selected cells get a 2-wide border in the highlight colour; other cells get a 1-wide
        // border in another colour.
        QCOMPARE(SymbolView::borderWidth(true), 2.0);
        QCOMPARE(SymbolView::borderWidth(false), 1.0);
        QPalette palette;
        palette.setColor(QPalette::Highlight, Qt::blue);
        QCOMPARE(SymbolView::borderColor(palette, true), QColor(Qt::blue));
        QVERIFY(SymbolView::borderColor(palette, false) != QColor(Qt::blue));
    }
};

QTEST_MAIN(TestPicker)
#include "tst_picker.moc"

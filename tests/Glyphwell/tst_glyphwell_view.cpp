/*
 * Tests the sheet that hosts the symbol picker over a form. The sheet reads and writes the form
 * only through the getter and setter pairs that FormState hands out, so each test can check
 * exactly what was written back and in what order. init builds a fresh fixture and a shown form
 * for each test, and openSheet opens a sheet over that form. The test then drives the sheet by
 * clicks, keys or closing and compares the write log. The picker inside is reached through the
 * sheet's adaptor and its window controller, which the sheet drops once the shown flag goes false.
 */
#include "Glyphwell/FieldEditor.h"
#include "Glyphwell/GlyphwellView.h"
#include "Glyphwell/SidebarViewController.h"
#include "Glyphwell/SymbolCollectionViewController.h"
#include "Glyphwell/SymbolGridView.h"
#include "Glyphwell/WindowController.h"
#include "PickerFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

using namespace glyphwell;
using namespace glyphwell::testing;

/// The form's side: its three values and a log of every write, in order.
struct FormState {
    // Tests set this to false to make the sheet let go of its picker, and back to true before
    // opening a second sheet.
    bool shown = true;
    // The fixture puts this name at row 40 of "All", so a freshly opened grid selects row 40.
    QString symbol = QStringLiteral("command.circle.fill");
    QColor color = Qt::black;
    // Every setter appends "name=value" here, so the order of writes can be compared; a false flag
    // is logged as "shown=0".
    QStringList writes;

    // The bindings capture this, so the FormState must outlive every sheet built from them; init
    // assigns a new value to the member rather than replacing the object, which keeps the captured
    // address valid.
    GlyphwellView view() {
        return GlyphwellView{{[this] { return shown; },
                              [this](const bool& v) {
                                  shown = v;
                                  writes << QStringLiteral("shown=%1").arg(v);
                              }},
                             {[this] { return symbol; },
                              [this](const QString& v) {
                                  symbol = v;
                                  writes << "symbol=" + v;
                              }},
                             {[this] { return color; },
                              [this](const QColor& v) {
                                  color = v;
                                  writes << "color=" + v.name();
                              }},
                             QStringLiteral("Command Icon"),
                             false};
    }
};

class TestGlyphwellView : public QObject {
    Q_OBJECT

    std::unique_ptr<PickerFixture> fixture;
    // Each sheet is a child of this form, so resetting it in cleanup also deletes any sheet still
    // open.
    std::unique_ptr<QWidget> form;
    FormState state;

    // Kept as a QPointer so tests can wait for the sheet to delete itself; qWait(0) and
    // processEvents let the show and any queued work run before the test looks.
    QPointer<GlyphwellSheet> openSheet() {
        QPointer<GlyphwellSheet> sheet =
            new GlyphwellSheet(fixture->services, state.view(), form.get());
        sheet->show();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        return sheet;
    }
    // Dereferences the window controller without a check, so this is only usable while the sheet
    // still holds its picker.
    static SymbolCollectionViewController* grid(GlyphwellSheet* sheet) {
        return sheet->adaptor()->glyphwellWindowController->collectionViewController();
    }

private slots:
    void init() {
        fixture = std::make_unique<PickerFixture>();
        form = std::make_unique<QWidget>();
        form->resize(800, 600);
        form->show();
        state = FormState();
    }
    // The form goes first so sheets and pickers are deleted before the fixture whose services they
    // were built with.
    void cleanup() {
        form.reset();
        fixture.reset();
    }

    void opensWithTheFormsSymbolSelected() {
        auto sheet = openSheet();
        QVERIFY(sheet->adaptor()->glyphwellWindowController);
        SymbolCollectionViewController* g = grid(sheet);
        QCOMPARE(g->titleField()->text(), QString("Command Icon"));
        QCOMPARE(g->collectionView()->selectedRows(), QList<int>{40});
        QVERIFY(g->colorPanelButton()->isHidden());
        // Opening alone, including selecting the current symbol, writes nothing to the form.
        QVERIFY(state.writes.isEmpty());
    }

    void pickWritesSymbolThenColourThenTheFlag() {
        auto sheet = openSheet();
        clickRow(grid(sheet)->collectionView(), 1);
        // With no colour chosen, the pick writes the palette's highlight colour, compared by
        // name().
        const QString accent = QGuiApplication::palette().color(QPalette::Highlight).name();
        QCOMPARE(state.writes,
                 (QStringList{"symbol=" + fixture->allNames[1], "color=" + accent, "shown=0"}));
        QTRY_VERIFY(!sheet); // the sheet closed and went
    }

    void pickAfterThePanelWritesThePanelsColour() {
        auto sheet = openSheet();
        // A colour set through updateColor replaces the accent in the colour write.
        grid(sheet)->updateColor(QColor("#12ab34"));
        clickRow(grid(sheet)->collectionView(), 1);
        QCOMPARE(state.writes,
                 (QStringList{"symbol=" + fixture->allNames[1], "color=#12ab34", "shown=0"}));
    }

    void doubleClickOnTheCurrentSymbolPicksIt() {
        auto sheet = openSheet();
        // Row 40 is already selected, yet a double-click still picks it and gives the same three
        // writes as a single pick.
        doubleClickRow(grid(sheet)->collectionView(), 40);
        QCOMPARE(state.writes.value(0), QString("symbol=command.circle.fill"));
        QCOMPARE(state.writes.size(), 3);
    }

    // Any close without a pick writes the shown flag back, and nothing else.
    void closeWithoutAPickWritesOnlyTheFlag_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape in the empty search field") << 0;
        QTest::newRow("Escape on the grid") << 1;
        QTest::newRow("the window closed") << 2;
    }
    void closeWithoutAPickWritesOnlyTheFlag() {
        // 0 sends Escape to the empty search field, 1 sends it to the grid, and anything else
        // closes the window.
        QFETCH(int, how);
        auto sheet = openSheet();
        SymbolCollectionViewController* g = grid(sheet);
        if (how == 0)
            QTest::keyClick(g->searchField(), Qt::Key_Escape);
        else if (how == 1)
            QTest::keyClick(g->collectionView(), Qt::Key_Escape);
        else
            sheet->close();
        QCOMPARE(state.writes, QStringList{"shown=0"});
        // The symbol keeps its starting value because nothing was picked.
        QCOMPARE(state.symbol, QString("command.circle.fill"));
        QTRY_VERIFY(!sheet);
    }

    void theSheetLetsThePickerGoOnceHidden() {
        auto sheet = openSheet();
        state.shown = false;
        // With the flag false, updateHostedView releases the window controller.
        sheet->updateHostedView();
        QVERIFY(!sheet->adaptor()->glyphwellWindowController);
        // The content stays until the sheet goes; a click then reports nothing.
        auto* view = sheet->adaptor()->findChild<SymbolGridView*>();
        QVERIFY(view);
        clickRow(view, 2);
        QVERIFY(state.writes.isEmpty());
    }

    void openingAgainBuildsAFreshPicker() {
        auto first = openSheet();
        QTest::keyClicks(grid(first)->searchField(), "a");
        grid(first)->updateColor(Qt::red);
        first->close();
        QTRY_VERIFY(!first);
        // Closing wrote shown=0, so the flag is set back before the second sheet opens; search
        // text and colour from the first sheet must not carry over.
        state.shown = true;
        auto second = openSheet();
        SymbolCollectionViewController* g = grid(second);
        QCOMPARE(g->searchField()->text(), QString());
        QVERIFY(!g->isColorChanged());
        QCOMPARE(g->symbolsName(), fixture->allNames);
        auto* sidebar = second->adaptor()->glyphwellWindowController->sidebar()->outlineView();
        QCOMPARE(sidebar->selectionModel()->selectedRows().value(0).row(), 0);
    }
};

QTEST_MAIN(TestGlyphwellView)
#include "tst_glyphwell_view.moc"

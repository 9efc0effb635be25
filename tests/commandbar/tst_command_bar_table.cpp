// The result table on the offscreen platform: the row under a moving pointer
// is selected while the search field keeps the focus, a click runs the
// clicked row, moves and clicks below the last row change nothing, and the
// selection is drawn as an inset rounded accent rectangle with the cell's
// texts turning white on it.

#include "base/SymbolImages.h"
#include "commandbar/CommandBarTableRowView.h"
#include "commandbar/CommandBarTableView.h"
#include "commandbar/CommandCellDelegate.h"
#include "commandbar/CommandListModel.h"
#include "commandbar/MouseSelectionDelegate.h"
#include "model/CommandIconColor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;

// Lets CommandIconColor be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(corvane::CommandIconColor)

namespace {

// Records each row it is asked to run and counts closes and resets; runRow returns `closes`, and
// the click test expects one close and one reset only when that value is true.
class RecordingOwner final : public MouseSelectionDelegate {
public:
    QList<int> ran;
    bool closes = true;
    int closed = 0;
    int resets = 0;
    bool runRow(int row) override {
        ran.append(row);
        return closes;
    }
    void closeWindow() override { ++closed; }
    void resetCommandBar() override { ++resets; }
};

Command row(const QString& name) {
    Command command;
    command.type = CommandType::BuiltIn;
    command.name = name;
    // Each description depends on the name, so rows are told apart by their texts as well as by
    // their identifiers.
    command.description = QStringLiteral("https://example.org/") + name;
    command.identifier = name;
    command.representedObject = BuiltInCommand::CopyPageURL;
    return command;
}

/// The row of a search command (`script` false) or a script command drawn
/// with `icon` in `colour`; the same identifier whatever the icon.
Command userCommandRow(bool script, const QString& icon, CommandIconColor colour) {
    Command command;
    command.name = QStringLiteral("Mine");
    command.identifier = QStringLiteral("mine");
    // The name "Mine" and identifier "mine" are the same in both branches, so a row built again
    // with another icon or colour is the same row to the table.
    if (script) {
        AppleScriptCommand record;
        record.name = command.name;
        record.icon = icon;
        record.iconColor = colour;
        command.type = CommandType::AppleScript;
        command.representedObject = record;
    } else {
        SearchCommand record;
        record.name = command.name;
        record.templateText = QStringLiteral("corvane-test:{input}");
        record.icon = icon;
        record.iconColor = colour;
        command.type = CommandType::Search;
        command.description = record.templateText;
        command.representedObject = record;
    }
    return command;
}

/// A window with a search field that has the focus over a table of three rows.
struct Table {
    // The field takes the focus before the wait, so the tests can check that hovering and clicking
    // the table leave the focus there.
    Table() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        table = new CommandBarTableView(&window);
        layout->addWidget(field);
        layout->addWidget(table);
        // The delegate is parented to the table and is deleted with it.
        delegate = new CommandCellDelegate(symbols, nullptr, {}, table);
        table->setItemDelegate(delegate);
        model.setCommands(
            {row(QStringLiteral("one")), row(QStringLiteral("two")), row(QStringLiteral("three"))});
        table->setModel(&model);
        table->setMouseSelectionDelegate(&owner);
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Row 0 starts selected, so "nothing changed" means row 0 is still the selection.
        table->selectionModel()->select(model.index(0), QItemSelectionModel::ClearAndSelect);
    }

    QPoint centreOf(int index) const { return table->visualRect(model.index(index)).center(); }
    // 40 pixels right of and 30 below the bottom-left of row 2: inside the viewport, since three
    // 46-pixel rows fill only 138 of about 400, but under no row.
    QPoint belowLastRow() const {
        return table->visualRect(model.index(2)).bottomLeft() + QPoint(40, 30);
    }
    // No button is held, so the table sees a hover, not a drag; the event goes straight to the
    // viewport.
    void move(const QPoint& position) {
        QMouseEvent event(QEvent::MouseMove, position, table->viewport()->mapToGlobal(position),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    }
    void click(const QPoint& position) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, position);
    }
    /// Draws the table, so its cells take their styles.
    QImage draw() { return table->viewport()->grab().toImage(); }

    // Declared before the window, so the model and the owner outlive the table that points at them
    // when members are destroyed in reverse order.
    SymbolImages symbols;
    CommandListModel model;
    RecordingOwner owner;
    QWidget window;
    QLineEdit* field = nullptr;
    CommandBarTableView* table = nullptr;
    CommandCellDelegate* delegate = nullptr;
};

} // namespace

class CommandBarTableTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAreFortySixHigh() {
        Table t;
        // Row 1 is measured because it lies fully between its neighbours.
        QCOMPARE(t.table->visualRect(t.model.index(1)).height(), 46);
        QCOMPARE(t.table->focusPolicy(), Qt::NoFocus);
    }

    void movingOverARowSelectsItAndTheFieldKeepsTheFocus() {
        Table t;
        // Hovering moves the selection to row 2 while the field keeps the focus and no row runs.
        t.move(t.centreOf(2));
        QCOMPARE(t.table->selectedRow(), 2);
        QCOMPARE(QApplication::focusWidget(), t.field);
        QVERIFY(t.owner.ran.isEmpty());
        t.move(t.centreOf(1));
        // A second hover replaces the selection, so exactly one row stays selected.
        QCOMPARE(t.table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(t.table->selectedRow(), 1);
    }

    void movingBelowTheLastRowLeavesTheSelection() {
        Table t;
        t.move(t.centreOf(1));
        // A move under the last row keeps row 1, the last one hovered.
        t.move(t.belowLastRow());
        QCOMPARE(t.table->selectedRow(), 1);
    }

    void clickRunsTheClickedRow_data() {
        // `closes` is what the owner's runRow returns for the clicked row.
        QTest::addColumn<bool>("closes");
        QTest::newRow("the bar closes") << true;
        QTest::newRow("the row enters input mode") << false;
    }
    void clickRunsTheClickedRow() {
        QFETCH(bool, closes);
        Table t;
        t.owner.closes = closes;
        t.click(t.centreOf(2));
        QCOMPARE(t.owner.ran, QList<int>{2});
        QCOMPARE(t.owner.closed, closes ? 1 : 0);
        QCOMPARE(t.owner.resets, closes ? 1 : 0);
        QCOMPARE(QApplication::focusWidget(), t.field);
    }

    void clickBelowTheLastRowRunsNothing() {
        Table t;
        // A click under the rows neither runs anything nor moves the selection from row 0.
        t.click(t.belowLastRow());
        QVERIFY(t.owner.ran.isEmpty());
        QCOMPARE(t.table->selectedRow(), 0);
    }

    void clickWithoutOwnerOnlySelects() {
        Table t;
        // With no owner a click still selects the row, but nothing runs it.
        t.table->setMouseSelectionDelegate(nullptr);
        t.click(t.centreOf(1));
        QCOMPARE(t.table->selectedRow(), 1);
        QVERIFY(t.owner.ran.isEmpty());
    }

    void selectionIsAnInsetRoundedAccentRectangle() {
        const QRectF bounds(0, 0, 400, 46);
        const QPainterPath path = CommandBarTableRowView::selectionPath(bounds);
        // A 400×46 row gives a path from x 10 to 390: 10 in from each side and the full height.
        QCOMPARE(path.boundingRect(), QRectF(10, 0, 380, 46)); // 20 narrower than the row
        QVERIFY(!path.contains(QPointF(10.5, 0.5)));           // rounded corners
        QVERIFY(path.contains(QPointF(200, 23)));

        Table t;
        const QImage image = t.draw();
        const QRect first = t.table->visualRect(t.model.index(0));
        const QColor accent = t.table->palette().color(QPalette::Highlight);
        // The grab is in device pixels, so logical points are scaled by the device pixel ratio
        // before pixels are read.
        const qreal ratio = image.devicePixelRatio();
        const auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * ratio); };
        // Inside the inset (14 from the left) the pixel is the accent colour; 5 from either edge
        // it is not.
        QCOMPARE(pixel(first.left() + 14, first.center().y()), accent);
        QVERIFY(pixel(first.left() + 5, first.center().y()) != accent);
        QVERIFY(pixel(first.right() - 5, first.center().y()) != accent);
    }

    void cellTextsTurnWhiteOnTheSelectionAndBack() {
        Table t;
        // Drawing makes the delegate create and style the cells; row 0 is selected by the Table
        // constructor, so its name is white.
        t.draw();
        CommandCell* first = t.delegate->cellForRow(0);
        CommandCell* second = t.delegate->cellForRow(1);
        QVERIFY(first && second);
        QCOMPARE(first->commandNameLabel.textColor, QColor(Qt::white));
        QCOMPARE(second->commandNameLabel.textColor, second->commandNameColor);
        QVERIFY(second->commandNameColor != QColor(Qt::white));

        // After hovering row 1 the colours swap: row 0 returns to its own name and secondary
        // colours, and row 1 turns white.
        t.move(t.centreOf(1));
        t.draw();
        QCOMPARE(first->commandNameLabel.textColor, first->commandNameColor);
        QCOMPARE(first->commandDescriptionLabel.textColor, first->commandSecondayColor);
        QCOMPARE(second->commandNameLabel.textColor, QColor(Qt::white));
    }

    void cellsAreConfiguredAgainOnlyWhenTheirRowChanges() {
        Table t;
        t.draw();
        CommandCell* cell = t.delegate->cellForRow(0);
        // Row 0 shows its run hint ⌘1 in the keyword label.
        QCOMPARE(cell->commandKeywordLabel.text, QStringLiteral("⌘1")); // the run hint
        // Rows move up: the same cell now shows what row 0 holds.
        t.model.setCommands({row(QStringLiteral("two")), row(QStringLiteral("three"))});
        t.table->selectionModel()->select(t.model.index(0), QItemSelectionModel::ClearAndSelect);
        t.draw();
        QCOMPARE(t.delegate->cellForRow(0)->commandNameLabel.text, QStringLiteral("two"));
        // After the list shrinks to two rows, no cell is returned for index 2.
        QCOMPARE(t.delegate->cellForRow(2), nullptr); // the cell of a gone row
    }

    // Cells live as long as the bar; a row whose command the user edited
    // (same identifier, name and keyword) must draw the new icon and colour.
    void editedIconAndColourReachTheLivingCell_data() {
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<CommandIconColor>("colour");
        // Each kind of command gets one row with a new icon and one with a new colour, compared
        // against the starting magnifyingglass icon in Green.
        QTest::newRow("search: icon") << false << QStringLiteral("star") << CommandIconColor::Green;
        QTest::newRow("search: colour")
            << false << QStringLiteral("magnifyingglass") << CommandIconColor::Red;
        QTest::newRow("script: icon") << true << QStringLiteral("star") << CommandIconColor::Green;
        QTest::newRow("script: colour")
            << true << QStringLiteral("magnifyingglass") << CommandIconColor::Red;
    }
    void editedIconAndColourReachTheLivingCell() {
        QFETCH(bool, script);
        QFETCH(QString, icon);
        QFETCH(CommandIconColor, colour);
        Table t;
        t.model.setCommands(
            {userCommandRow(script, QStringLiteral("magnifyingglass"), CommandIconColor::Green),
             row(QStringLiteral("two"))});
        // Row 1 is selected, so row 0 is drawn unselected both times.
        t.table->selectionModel()->select(t.model.index(1), QItemSelectionModel::ClearAndSelect);
        t.draw();
        CommandCell* before = t.delegate->cellForRow(0);
        QVERIFY(before);

        t.model.setCommands({userCommandRow(script, icon, colour), row(QStringLiteral("two"))});
        t.table->selectionModel()->select(t.model.index(1), QItemSelectionModel::ClearAndSelect);
        t.draw();
        CommandCell* cell = t.delegate->cellForRow(0);
        // The cell is the same object, yet its symbol and tint follow the edited command.
        QCOMPARE(cell, before); // the same living cell
        const auto* symbol = std::get_if<CommandImageView::Symbol>(&cell->iconImageView.content());
        QVERIFY(symbol);
        QCOMPARE(symbol->name, icon);
        QCOMPARE(cell->iconImageView.contentTintColor(), color(colour));
    }
};

QTEST_MAIN(CommandBarTableTest)
#include "tst_command_bar_table.moc"

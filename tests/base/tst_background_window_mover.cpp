// Moving a window by dragging its background: which parts count as
// background, and the window following the pointer, leaving the focus where
// it was.

#include "base/BackgroundWindowMover.h"
#include "fixtures/MouseDrag.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using corvane::testing::dragWithLeftButton;

namespace {

/// A window with a field that has the focus, a label, a button and a list.
struct Window {
    Window() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        label = new QLabel(QStringLiteral("A label"), &window);
        button = new QPushButton(QStringLiteral("Button"), &window);
        list = new QListWidget(&window);
        list->addItem(QStringLiteral("row"));
        for (QWidget* part : {static_cast<QWidget*>(field), static_cast<QWidget*>(label),
                              static_cast<QWidget*>(button), static_cast<QWidget*>(list)})
            layout->addWidget(part);
        BackgroundWindowMover::install(&window);
        window.setGeometry(100, 100, 300, 300);
        window.show();
        window.activateWindow();
        field->setFocus();
    }
    QWidget window;
    QLineEdit* field;
    QLabel* label;
    QPushButton* button;
    QListWidget* list;
};

} // namespace

class BackgroundWindowMoverTest : public QObject {
    Q_OBJECT

private slots:
    void whatCountsAsBackground() {
        Window w;
        QVERIFY(BackgroundWindowMover::isBackground(&w.window));
        QVERIFY(BackgroundWindowMover::isBackground(w.label));
        auto* plain = new QWidget(&w.window);
        auto* frame = new QFrame(&w.window);
        QVERIFY(BackgroundWindowMover::isBackground(plain));
        QVERIFY(BackgroundWindowMover::isBackground(frame));

        QVERIFY(!BackgroundWindowMover::isBackground(w.field));
        QVERIFY(!BackgroundWindowMover::isBackground(w.button));
        QVERIFY(!BackgroundWindowMover::isBackground(w.list));
        QVERIFY(!BackgroundWindowMover::isBackground(w.list->viewport())); // a list's rows
        auto* selectable = new QLabel(QStringLiteral("copy me"), &w.window);
        selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QVERIFY(!BackgroundWindowMover::isBackground(selectable));
        auto* link = new QLabel(QStringLiteral("<a href='x'>x</a>"), &w.window);
        QVERIFY(!BackgroundWindowMover::isBackground(link));
        auto* markdownLink = new QLabel(QStringLiteral("[x](https://example.org)"), &w.window);
        markdownLink->setTextFormat(Qt::MarkdownText);
        QVERIFY(!BackgroundWindowMover::isBackground(markdownLink));

        auto* backdrop = new QPushButton(&w.window); // a class of its own, marked
        BackgroundWindowMover::markAsBackground(backdrop);
        QVERIFY(BackgroundWindowMover::isBackground(backdrop));
    }

    void theWindowFollowsThePointer_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("moves");
        QTest::newRow("label") << QStringLiteral("label") << true;
        QTest::newRow("window") << QStringLiteral("window") << true;
        QTest::newRow("button") << QStringLiteral("button") << false;
        QTest::newRow("field") << QStringLiteral("field") << false;
        QTest::newRow("list rows") << QStringLiteral("list") << false;
    }
    void theWindowFollowsThePointer() {
        QFETCH(QString, part);
        QFETCH(bool, moves);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget* target = part == "label"    ? static_cast<QWidget*>(w.label)
                          : part == "window" ? &w.window
                          : part == "button" ? static_cast<QWidget*>(w.button)
                          : part == "field"  ? static_cast<QWidget*>(w.field)
                                             : w.list->viewport();
        const QPoint before = w.window.pos();
        // On the window itself, a spot in its margin where no part lies.
        dragWithLeftButton(target, QPoint(40, 30),
                           target == &w.window ? std::optional(QPointF(2, 2)) : std::nullopt);
        QCOMPARE(w.window.pos(), moves ? before + QPoint(40, 30) : before);
        if (moves) // the focus stays where it was
            QCOMPARE(QApplication::focusWidget(), w.field);
        // Once the button is let go, moving the pointer moves nothing.
        const QPoint after = w.window.pos();
        QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5),
                          w.window.mapToGlobal(QPointF(5, 5)) + QPointF(90, 90), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w.window, &hover);
        QCOMPARE(w.window.pos(), after);
    }

    // A link label passes a press up to its parent and opens the link on the
    // release: the window must leave both to it, both for a click and when
    // the pointer moves a little while the button is held.
    void aLinkGetsItsOwnClick() {
        Window w;
        auto* link =
            new QLabel(QStringLiteral("<a href='https://example.org/'>a link</a>"), &w.window);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        w.window.layout()->addWidget(link);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QStringList opened;
        connect(link, &QLabel::linkActivated, link,
                [&opened](const QString& href) { opened << href; });
        const QPoint before = w.window.pos();
        const QPoint onText(link->fontMetrics().horizontalAdvance(QStringLiteral("a l")),
                            link->height() / 2);
        QTest::mouseClick(link, Qt::LeftButton, {}, onText);
        QCOMPARE(opened, QStringList{QStringLiteral("https://example.org/")});
        QTest::mousePress(link, Qt::LeftButton, {}, onText);
        QTest::mouseMove(link, onText + QPoint(1, 0));
        QTest::mouseRelease(link, Qt::LeftButton, {}, onText + QPoint(1, 0));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(w.window.pos(), before);
    }
};

QTEST_MAIN(BackgroundWindowMoverTest)
#include "tst_background_window_mover.moc"

// The search field's caret: 2 pixels wide with rounded ends, in the text
// colour at 60 % opacity, redrawn one pixel wider than it is.

#include "commandbar/CustomCursorFieldEditor.h"

#include <QApplication>
#include <QTest>

using namespace corvane;

class CaretFieldEditorTest : public QObject {
    Q_OBJECT

private slots:
    void caretGeometryAndColour() {
        QPalette palette;
        palette.setColor(QPalette::Text, QColor(10, 20, 30));
        const QColor caret = CustomCursorFieldEditor::insertionPointColor(palette);
        QCOMPARE(caret.rgb(), QColor(10, 20, 30).rgb());
        QCOMPARE(caret.alphaF(), 0.6f);
        QCOMPARE(CustomCursorFieldEditor::widenedRedrawRect(QRect(10, 2, 2, 20), 1.0),
                 QRect(10, 2, 3, 20));

        CustomCursorFieldEditor field;
        QCOMPARE(field.displayAdjustment(), 1.0);
        field.setText(QStringLiteral("abc"));
        field.setCursorPosition(1);
        const QRectF rect = field.insertionPointRect();
        QCOMPARE(rect.width(), 2.0);
        field.setCursorPosition(3);
        QVERIFY(field.insertionPointRect().left() > rect.left());
    }

    void drawnCaretIsTwoPixelsOfFadedText() {
        QWidget window;
        auto* field = new CustomCursorFieldEditor(&window);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        field->setPalette(palette);
        field->setFrame(false);
        field->setText(QStringLiteral("  "));
        field->resize(200, 30);
        window.resize(200, 30);
        window.show();
        window.activateWindow();
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(field->hasFocus());
        field->setCursorPosition(1);
        QVERIFY(field->isInsertionPointOn());

        const QImage image = field->grab().toImage();
        const QRectF caret = field->insertionPointRect();
        const int y = int(caret.center().y());
        // Black at 0.6 over white: 102 in each channel; the line edit's own
        // caret is gone, so no full-black pixel is left.
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QVERIFY2(pixel.red() > 60, "a pixel darker than the faded caret");
            if (qAbs(pixel.red() - 102) <= 6)
                columns.append(x);
        }
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns.at(1), columns.at(0) + 1);
        QCOMPARE(columns.at(0), int(caret.left()));
        // The rounded ends: the caret's top corner pixels are lighter than its middle.
        const QColor corner = image.pixelColor(int(caret.left()), int(caret.top()));
        QVERIFY(corner.red() > 102);
    }
};

QTEST_MAIN(CaretFieldEditorTest)
#include "tst_caret_field_editor.moc"

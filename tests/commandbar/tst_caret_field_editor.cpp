// The search field's caret: 2 pixels wide with rounded ends, in the text
// colour at 60 % opacity, redrawn one pixel wider than it is, hidden over a
// selection in the search field and in the picker's field alike.

#include "Glyphwell/FieldEditor.h"
#include "commandbar/CustomCursorFieldEditor.h"

#include <QApplication>
#include <QTest>

using namespace corvane;

class CaretFieldEditorTest : public QObject {
    Q_OBJECT

    /// Shows `field`, alone in `window`, frameless with black text on white
    /// (and a blue selection) holding `text`, and gives it the focus.
    static bool showFocusedOnWhite(QWidget& window, WideCaretLineEdit& field, const QString& text) {
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        field.setPalette(palette);
        field.setFrame(false);
        field.setText(text);
        field.resize(200, 30);
        window.resize(200, 30);
        window.show();
        window.activateWindow();
        field.setFocus();
        return QTest::qWaitForWindowActive(&window) && field.hasFocus();
    }

private slots:
    void caretGeometryAndColour() {
        CustomCursorFieldEditor field;
        QPalette palette;
        palette.setColor(QPalette::Text, QColor(10, 20, 30));
        field.setPalette(palette);
        const QColor caret = field.caretColor();
        QCOMPARE(caret.rgb(), QColor(10, 20, 30).rgb());
        QCOMPARE(caret.alphaF(), 0.6f);
        QCOMPARE(CustomCursorFieldEditor::widenedRedrawRect(QRect(10, 2, 2, 20), 1.0),
                 QRect(10, 2, 3, 20));
        QCOMPARE(field.displayAdjustment(), 1.0);
        field.setText(QStringLiteral("abc"));
        field.setCursorPosition(1);
        const QRectF rect = field.caretRect();
        QCOMPARE(rect.width(), 2.0);
        field.setCursorPosition(3);
        QVERIFY(field.caretRect().left() > rect.left());
    }

    void drawnCaretIsTwoPixelsOfFadedText() {
        QWidget window;
        auto* field = new CustomCursorFieldEditor(&window);
        QVERIFY(showFocusedOnWhite(window, *field, QStringLiteral("  ")));
        field->setCursorPosition(1);
        QVERIFY(field->isCaretShown());

        const QImage image = field->grab().toImage();
        const QRectF caret = field->caretRect();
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

    void caretHidesOverASelection_data() {
        QTest::addColumn<bool>("picker");
        QTest::newRow("search field") << false;
        QTest::newRow("picker field") << true;
    }
    void caretHidesOverASelection() {
        QFETCH(bool, picker);
        QWidget window;
        WideCaretLineEdit* field =
            picker ? static_cast<WideCaretLineEdit*>(new glyphwell::FieldEditor(&window))
                   : new CustomCursorFieldEditor(&window);
        QVERIFY(showFocusedOnWhite(window, *field, QStringLiteral("    ")));
        field->setSelection(0, 2); // the insertion point ends at the selection's end
        QVERIFY(field->hasSelectedText());
        QVERIFY(!field->isCaretShown());

        // No faded-text pixel anywhere on the caret's line: only white and the
        // selection's blue.
        const QImage image = field->grab().toImage();
        const int y = int(field->caretRect().center().y());
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const bool white = pixel.red() > 240 && pixel.green() > 240 && pixel.blue() > 240;
            const bool selection = pixel.red() < 20 && pixel.green() < 20 && pixel.blue() > 230;
            QVERIFY2(white || selection,
                     qPrintable(QStringLiteral("caret pixel at x = %1").arg(x)));
        }

        // Without the selection the caret comes back.
        field->deselect();
        QVERIFY(field->isCaretShown());
    }
};

QTEST_MAIN(CaretFieldEditorTest)
#include "tst_caret_field_editor.moc"

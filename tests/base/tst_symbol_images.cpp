/*
 * Tests for corvane::SymbolImages. recipe() resolves a symbol name to a glyph key, either "o:" or
 * "f:", plus an optional frame. image() renders that recipe in a tint, at a pixel size from
 * SymbolConfiguration and at a device pixel ratio. The slots check the resolution rules, that
 * every name the program uses draws, size and tint, the cut-out of filled frames, missing names
 * and missing glyph files, stroke weight, and the bundled licence.
 */
#include "base/SymbolImages.h"

#include <QTemporaryDir>
#include <QtTest>

using corvane::SymbolConfiguration;
using corvane::SymbolImages;
using corvane::SymbolRecipe;
using Frame = SymbolRecipe::Frame;

// Registers the optional recipe so QTest can use it as a data column type.
Q_DECLARE_METATYPE(std::optional<SymbolRecipe>)

namespace {

// The area's bottom and right edges are inclusive. Only pixels with alpha above 128 count, so
// faint anti-aliased edges are ignored.
int opaquePixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

class TestSymbolImages : public QObject {
    Q_OBJECT

private slots:
    void resolvesNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<SymbolRecipe>>("expected");
        // Builds the expected recipe from a glyph key. The frame defaults to None.
        const auto r = [](const char* glyph, Frame frame = Frame::None) {
            return std::optional(SymbolRecipe{QString::fromLatin1(glyph), frame});
        };
        // Aliases are checked first, so "info.circle" becomes the set's "info-circle" and not
        // "info" in a circle frame.
        QTest::newRow("alias") << "doc.on.doc" << r("o:copy");
        QTest::newRow("alias to filled") << "checkmark.circle.fill" << r("f:circle-check");
        QTest::newRow("the set's own globe") << "globe" << r("o:globe");
        QTest::newRow("alias wins over frames") << "info.circle" << r("o:info-circle");
        // A trailing ".circle" or ".square", with or without ".fill", becomes a frame around the
        // recipe for the rest of the name.
        QTest::newRow("framed alias") << "command.circle.fill" << r("o:command", Frame::CircleFill);
        QTest::newRow("letter in filled circle")
            << "g.circle.fill" << r("o:letter-g", Frame::CircleFill);
        QTest::newRow("letter in circle") << "a.circle" << r("o:letter-a", Frame::Circle);
        QTest::newRow("digit in square") << "7.square.fill" << r("o:number-7", Frame::SquareFill);
        // A single lower-case letter or digit maps to the set's letter- or number- glyph.
        QTest::newRow("single letter") << "q" << r("o:letter-q");
        QTest::newRow("single digit") << "0" << r("o:number-0");
        QTest::newRow("icon-set name") << "arrow.big.down" << r("o:arrow-big-down");
        // On an unframed name, ".fill" selects the "f:" filled glyph instead of the "o:" outline.
        QTest::newRow("icon-set filled name") << "arrow.big.down.fill" << r("f:arrow-big-down");
        QTest::newRow("framed icon-set name")
            << "star.square.fill" << r("o:star", Frame::SquareFill);
        QTest::newRow("framed program name")
            << "books.vertical.circle.fill" << r("o:books", Frame::CircleFill);
        // No recipe is given for unknown names, the empty name, a frame with nothing inside, a
        // frame nested in a frame, an upper-case letter, or a brand logo.
        QTest::newRow("unknown") << "no.such.symbol" << std::optional<SymbolRecipe>();
        QTest::newRow("empty") << "" << std::optional<SymbolRecipe>();
        QTest::newRow("only a frame") << ".circle.fill" << std::optional<SymbolRecipe>();
        QTest::newRow("frame in a frame") << "a.circle.circle" << std::optional<SymbolRecipe>();
        QTest::newRow("upper-case letter") << "A" << std::optional<SymbolRecipe>();
        QTest::newRow("brand logo") << "brand.github" << std::optional<SymbolRecipe>();
    }
    void resolvesNames() {
        QFETCH(QString, name);
        QFETCH(std::optional<SymbolRecipe>, expected);
        const SymbolImages images;
        const auto recipe = images.recipe(name);
        QCOMPARE(recipe.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(recipe->glyph, expected->glyph);
            QCOMPARE(int(recipe->frame), int(expected->frame));
        }
    }

    // Every symbol name the program and its windows use draws an image.
    void programNamesDraw() {
        const SymbolImages images;
        const QStringList names = {"doc.on.doc",
                                   "g.circle.fill",
                                   "d.circle.fill",
                                   "m.circle.fill",
                                   "books.vertical.circle.fill",
                                   "pawprint.circle.fill",
                                   "safari.fill",
                                   "magnifyingglass",
                                   "command.circle.fill",
                                   "applescript.fill",
                                   "applescript",
                                   "checkmark.circle.fill",
                                   "checkmark.circle",
                                   "info.circle",
                                   "exclamationmark.circle",
                                   "xmark.circle",
                                   "circle.fill",
                                   "filemenu.and.selection",
                                   "arrow.triangle.2.circlepath.circle.fill",
                                   "arrow.counterclockwise.circle.fill",
                                   "star.square.fill",
                                   "macwindow",
                                   "questionmark",
                                   "plus",
                                   "minus",
                                   "pencil",
                                   "square.and.arrow.up",
                                   "square.and.arrow.down",
                                   "menubar.rectangle",
                                   "keyboard",
                                   "arrow.triangle.2.circlepath",
                                   "gear",
                                   "square.grid.2x2",
                                   "message",
                                   "cloud.sun",
                                   "map",
                                   "folder",
                                   "desktopcomputer",
                                   "camera",
                                   "gamecontroller",
                                   "antenna.radiowaves.left.and.right",
                                   "car.fill",
                                   "steeringwheel",
                                   "figure.arms.open",
                                   "lock",
                                   "person.crop.circle",
                                   "house",
                                   "figure.run",
                                   "leaf",
                                   "slider.horizontal.3",
                                   "textformat",
                                   "playpause",
                                   "command",
                                   "cart",
                                   "timer",
                                   "staroflife",
                                   "square.on.circle",
                                   "arrow.right",
                                   "a.circle",
                                   "x.squareroot",
                                   "paintpalette"};
        for (const QString& name : names) {
            // Drawn at the default configuration. The image must be non-null and have at least one
            // mostly opaque pixel.
            const QImage image = images.image(name, Qt::black);
            QVERIFY2(!image.isNull(), qPrintable(name));
            QVERIFY2(opaquePixels(image, image.rect()) > 0, qPrintable(name));
        }
    }

    void imageIsTintedSizedAndScaled_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void imageIsTintedSizedAndScaled() {
        QFETCH(qreal, ratio);
        const SymbolImages images;
        const QColor tint(200, 40, 10);
        const SymbolConfiguration configuration{16};
        const QImage image = images.image("magnifyingglass", tint, configuration, ratio);
        // For example, at ratio 2 the image is twice pixelSide on each edge and carries
        // devicePixelRatio 2, so it still shows at the logical size.
        const int side = SymbolImages::pixelSide(configuration);
        QCOMPARE(image.size(), QSize(side, side) * ratio);
        QCOMPARE(image.devicePixelRatio(), ratio);
        // Every drawn pixel carries the tint (premultiplied, so compare unpremultiplied).
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Only fully opaque pixels are compared, because partly transparent premultiplied
                // pixels lose precision when converted back.
                if (qAlpha(pixel) < 255)
                    continue;
                ++drawn;
                QCOMPARE(QColor(pixel).rgb(), tint.rgb());
            }
        QVERIFY(drawn > 0);
    }

    // A filled frame cuts its glyph out; a plain filled circle has no hole.
    void filledFrameCutsTheGlyphOut() {
        const SymbolImages images;
        const QImage framed = images.image("command.circle.fill", Qt::black, {32});
        const QImage disc = images.image("circle.fill", Qt::black, {32});
        // This is the middle third of each image. The plain disc is fully opaque there, while the
        // framed symbol must be below 90% but above zero, because its glyph is cut out of the
        // fill.
        const QRect centre(framed.width() / 3, framed.height() / 3, framed.width() / 3,
                           framed.height() / 3);
        const int area = centre.width() * centre.height();
        QCOMPARE(opaquePixels(disc, centre), area);
        QVERIFY(opaquePixels(framed, centre) < area * 9 / 10);
        QVERIFY(opaquePixels(framed, centre) > 0);
    }

    void unknownNameOrMissingGlyphFileGivesNoImage() {
        const SymbolImages images;
        QVERIFY(images.image("no.such.symbol", Qt::black).isNull());
        QTemporaryDir dir;
        // The glyph file at this path does not exist, so even a name that resolves with the
        // bundled data reports no image and draws a null image.
        const SymbolImages withoutGlyphs(dir.filePath("missing.tsv"));
        QVERIFY(!withoutGlyphs.hasImage("doc.on.doc"));
        QVERIFY(withoutGlyphs.image("doc.on.doc", Qt::black).isNull());
    }

    void heavierWeightsDrawMoreInk() {
        const SymbolImages images;
        const auto ink = [&](corvane::SymbolWeight weight) {
            // The magnifying glass is drawn at size 24, and its ink must strictly grow from Light
            // to Regular to Semibold.
            const QImage image = images.image("magnifyingglass", Qt::black, {24, weight});
            return opaquePixels(image, image.rect());
        };
        QVERIFY(ink(corvane::SymbolWeight::Light) < ink(corvane::SymbolWeight::Regular));
        QVERIFY(ink(corvane::SymbolWeight::Regular) < ink(corvane::SymbolWeight::Semibold));
    }

    // The licence of the icon set travels with its glyphs.
    void licenceIsBundled() {
        QFile licence(":/resources/glyphs.LICENSE");
        QVERIFY(licence.open(QIODevice::ReadOnly));
        QVERIFY(licence.readAll().contains("MIT License"));
        const SymbolImages images;
        // No glyph key may contain "brand-", which matches "brand.github" resolving to no recipe.
        for (const QString& key : images.glyphKeys())
            QVERIFY2(!key.contains("brand-"), qPrintable(key));
    }
};

QTEST_MAIN(TestSymbolImages)
#include "tst_symbol_images.moc"

/*
 * Turns symbol names into tinted, cached square images drawn from SVG glyphs. The glyph file is
 * read lazily, once, into a table from key to SVG. recipe resolves a name to one glyph key plus an
 * optional frame. image builds a cache key from every drawing input and calls render on a miss;
 * render sizes the SVG, adjusts its stroke width, draws any frame and finally recolours all
 * coverage with the tint. The glyph table is guarded by a once-flag and the image cache by a
 * mutex.
 */
#include "SymbolImages.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cmath>
#include <mutex>

namespace corvane {

namespace {

// The icon set draws on a 24-unit box with 2-unit strokes.
constexpr qreal kGlyphBox = 24.0;
// A framed glyph is drawn at this share of the frame's side.
constexpr qreal kInnerScale = 0.6;

qreal strokeWidth(SymbolWeight weight) {
    switch (weight) {
    case SymbolWeight::Light:
        return 1.5;
    case SymbolWeight::Regular:
        return 2.0;
    case SymbolWeight::Medium:
        return 2.25;
    case SymbolWeight::Semibold:
        return 2.5;
    }
    return 2.0;
}

// The SVG with its stroke width set; the glyphs name it once, on their root.
QByteArray withStrokeWidth(QByteArray svg, qreal width) {
    // Only the exact text stroke-width="2" is replaced, at every occurrence; with width 2.5 it
    // becomes stroke-width="2.5", and a glyph written any other way keeps its own width.
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(width) + "\"");
    return svg;
}

// `svg` drawn in opaque black into `target` within `box`.
void drawGlyph(QImage& target, const QByteArray& svg, const QRectF& box) {
    QSvgRenderer renderer(svg);
    // An unparsable or empty SVG leaves the target as it was, so a glyph key missing from the
    // table draws nothing.
    if (!renderer.isValid())
        return;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, box);
}

QImage blankImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool isSingleLetterOrDigit(const QString& name) {
    if (name.size() != 1)
        return false;
    const QChar c = name.front();
    // Only lowercase ASCII letters and digits qualify; "G" or "ä" go on to the later rules.
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

struct SymbolImages::Loaded {
    std::once_flag once;
    QHash<QString, QByteArray> glyphs;
};

QString SymbolImages::bundledGlyphFile() {
    return QStringLiteral(":/resources/glyphs.tsv");
}

SymbolImages::SymbolImages(QString glyphFile)
    : glyphFile_(std::move(glyphFile))
    , loaded_(std::make_unique<Loaded>()) {}

SymbolImages::~SymbolImages() = default;

const QHash<QString, QByteArray>& SymbolImages::glyphs() const {
    // call_once runs the load once, even when several threads ask at the same moment. A file that
    // fails to open still completes the call, so the table stays empty for the object's life.
    std::call_once(loaded_->once, [this] {
        QFile file(glyphFile_);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = file.readAll();
        for (const QByteArray& line : text.split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            // A line with no tab, or with the tab in first place (an empty key), is skipped; a
            // later line with the same key replaces the earlier one.
            if (tab <= 0)
                continue;
            loaded_->glyphs.insert(QString::fromUtf8(line.left(tab)), line.mid(tab + 1));
        }
    });
    return loaded_->glyphs;
}

QStringList SymbolImages::glyphKeys() const {
    return glyphs().keys();
}

std::optional<SymbolRecipe> SymbolImages::recipe(const QString& name) const {
    const auto& table = glyphs();
    const auto known = [&](const QString& key) -> std::optional<SymbolRecipe> {
        if (table.contains(key))
            return SymbolRecipe{key, SymbolRecipe::Frame::None};
        return std::nullopt;
    };
    if (name.isEmpty())
        return std::nullopt;
    if (const auto alias = symbolAlias(name))
        return known(*alias);
    if (isSingleLetterOrDigit(name)) {
        const QChar c = name.front();
        // Example: "7" looks for "o:number-7", and "g" looks for "o:letter-g".
        return known((c.isDigit() ? QStringLiteral("o:number-") : QStringLiteral("o:letter-")) + c);
    }
    // The icon set's own names, with dots for dashes; ".fill" for its filled style.
    static const QString fillSuffix = QStringLiteral(".fill");
    const bool filled = name.endsWith(fillSuffix);
    // Example: "arrow.down.fill" becomes "f:arrow-down", and plain "arrow.down" becomes
    // "o:arrow-down".
    QString iconName = filled ? name.chopped(fillSuffix.size()) : name;
    iconName.replace(u'.', u'-');
    if (auto direct = known((filled ? QStringLiteral("f:") : QStringLiteral("o:")) + iconName))
        return direct;
    // Frames drawn around the glyph of the name before the frame's suffix.
    static const std::pair<QString, SymbolRecipe::Frame> frames[] = {
        {QStringLiteral(".circle.fill"), SymbolRecipe::Frame::CircleFill},
        {QStringLiteral(".square.fill"), SymbolRecipe::Frame::SquareFill},
        {QStringLiteral(".circle"), SymbolRecipe::Frame::Circle},
    };
    for (const auto& [suffix, frame] : frames) {
        // The first suffix that matches decides, even when its inner name then fails; a bare
        // ".circle" has no inner name and is skipped. Trace for "g.circle.fill": the direct rule
        // tries "f:g-circle"; failing that, the inner "g" gives "o:letter-g" and the frame becomes
        // CircleFill. An inner name that is itself framed gives none, so frames never nest.
        if (!name.endsWith(suffix) || name.size() == suffix.size())
            continue;
        auto inner = recipe(name.chopped(suffix.size()));
        if (!inner || inner->frame != SymbolRecipe::Frame::None)
            return std::nullopt;
        inner->frame = frame;
        return inner;
    }
    return std::nullopt;
}

// Example: point size 16 gives lround(20) = 20 pixels; sizes below 0.4 still give one pixel.
int SymbolImages::pixelSide(SymbolConfiguration configuration) {
    // The glyphs fill about three quarters of their box; this makes the drawn
    // glyph about as tall as the point size asks.
    return std::max(1, int(std::lround(configuration.pointSize * 1.25)));
}

QImage SymbolImages::image(const QString& name, const QColor& tint,
                           SymbolConfiguration configuration, qreal devicePixelRatio) const {
    const auto how = recipe(name);
    if (!how)
        return {};
    // The key holds the name, tint, size, weight and ratio, every input that changes the pixels;
    // two names resolving to one recipe are cached separately.
    const QString key = name + u'|' + QString::number(tint.rgba(), 16) + u'|' +
                        QString::number(configuration.pointSize) + u'|' +
                        QString::number(int(configuration.weight)) + u'|' +
                        QString::number(devicePixelRatio);
    {
        QMutexLocker lock(&cacheMutex_);
        if (const auto found = cache_.constFind(key); found != cache_.constEnd())
            return *found;
    }
    // The lock is released while drawing, so threads do not wait on one another's renders. Two
    // threads may draw the same key, and the later insert replaces an equal image.
    const QImage drawn = render(*how, tint, configuration, devicePixelRatio);
    QMutexLocker lock(&cacheMutex_);
    cache_.insert(key, drawn);
    return drawn;
}

QImage SymbolImages::render(const SymbolRecipe& recipe, const QColor& tint,
                            SymbolConfiguration configuration, qreal devicePixelRatio) const {
    // Example: point size 16 at ratio 2 gives side 40, so one glyph-box unit is 40 / 24 ≈ 1.67
    // pixels.
    const int side = std::max(1, int(std::lround(pixelSide(configuration) * devicePixelRatio)));
    const qreal unit = side / kGlyphBox;
    const qreal stroke = strokeWidth(configuration.weight);
    const QByteArray svg = glyphs().value(recipe.glyph);
    QImage image = blankImage(side);

    if (recipe.frame == SymbolRecipe::Frame::None) {
        drawGlyph(image, withStrokeWidth(svg, stroke), QRectF(0, 0, side, side));
    } else {
        // The inner glyph is drawn smaller, so its strokes are thickened to keep
        // about the weight of the frame.
        const qreal innerSide = side * kInnerScale;
        const QRectF innerBox((side - innerSide) / 2, (side - innerSide) / 2, innerSide, innerSide);
        // With Regular weight this is 2 / 0.6 × 0.65 ≈ 2.17 glyph units, which at 0.6 scale shows
        // as 1.3 units of the full box.
        const QByteArray innerSvg = withStrokeWidth(svg, stroke / kInnerScale * 0.65);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (recipe.frame == SymbolRecipe::Frame::Circle) {
            painter.setPen(QPen(Qt::black, stroke * unit));
            painter.drawEllipse(QPointF(side / 2.0, side / 2.0), 9 * unit, 9 * unit);
            // The painter ends before drawGlyph opens its own painter on the same image, since a
            // paint device takes only one active painter at a time.
            painter.end();
            drawGlyph(image, innerSvg, innerBox);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            if (recipe.frame == SymbolRecipe::Frame::CircleFill)
                painter.drawEllipse(QPointF(side / 2.0, side / 2.0), 10 * unit, 10 * unit);
            else
                painter.drawRoundedRect(QRectF(2 * unit, 2 * unit, 20 * unit, 20 * unit),
                                        4.5 * unit, 4.5 * unit);
            // The glyph is cut out of the filled frame, so it shows what lies behind.
            QImage cutout = blankImage(side);
            drawGlyph(cutout, innerSvg, innerBox);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.drawImage(0, 0, cutout);
        }
    }

    // The framing painter has gone out of scope by here. SourceIn keeps each pixel's alpha and
    // replaces its colour with the tint, so the black drawn earlier serves only as coverage.
    QPainter tinting(&image);
    tinting.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tinting.fillRect(image.rect(), tint);
    tinting.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace corvane

#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

namespace corvane {

/// Stroke weight of a symbol image, as the symbol configurations name it.
enum class SymbolWeight { Light, Regular, Medium, Semibold };

/// Size and weight a symbol image is drawn with.
struct SymbolConfiguration {
    qreal pointSize = 16; ///< the glyph's nominal size in device-independent pixels
    SymbolWeight weight = SymbolWeight::Regular;
};

/// How a symbol name is drawn: one glyph of the icon set, alone or framed.
struct SymbolRecipe {
    enum class Frame { None, Circle, CircleFill, SquareFill };
    QString glyph; ///< key in the glyph file: "o:<icon>" (outline) or "f:<icon>" (filled)
    Frame frame = Frame::None;
    bool operator==(const SymbolRecipe&) const = default;
};

/// The symbol images every window draws, by the symbol names the program
/// uses ("doc.on.doc", "magnifyingglass", "g.circle.fill"...). The glyphs
/// come from an open icon set packed into one file (see tools/stage_glyphs.mjs);
/// a name is resolved by our own alias table, then as a single letter or
/// digit, then as an icon-set name with dots for dashes (".fill" picks the
/// filled style), and last as "<name>.circle", "<name>.circle.fill" or
/// "<name>.square.fill" around the glyph of <name>. An unknown name gives no
/// image. Images are tinted with one colour and cached; thread-safe.
class SymbolImages final {
public:
    /// The glyph file built into the program's resources.
    static QString bundledGlyphFile();

    /// Reads glyphs from `glyphFile` (read once, on first use). A missing or
    /// unreadable file leaves every name without an image.
    explicit SymbolImages(QString glyphFile = bundledGlyphFile());
    ~SymbolImages();
    SymbolImages(const SymbolImages&) = delete;
    SymbolImages& operator=(const SymbolImages&) = delete;

    /// How `name` is drawn; none when it names no glyph.
    std::optional<SymbolRecipe> recipe(const QString& name) const;

    /// Whether `name` draws an image.
    bool hasImage(const QString& name) const { return recipe(name).has_value(); }

    /// `name` drawn in `tint` on a transparent square of side
    /// `pixelSide(configuration)` × `devicePixelRatio` pixels, with that
    /// device pixel ratio set; a null image when the name is unknown.
    QImage image(const QString& name, const QColor& tint, SymbolConfiguration configuration = {},
                 qreal devicePixelRatio = 1.0) const;

    /// Side of a symbol image in device-independent pixels.
    static int pixelSide(SymbolConfiguration configuration);

    /// Every glyph key in the glyph file ("o:copy", "f:star"...).
    QStringList glyphKeys() const;

private:
    const QHash<QString, QByteArray>& glyphs() const;
    QImage render(const SymbolRecipe& recipe, const QColor& tint, SymbolConfiguration configuration,
                  qreal devicePixelRatio) const;

    QString glyphFile_;
    struct Loaded;
    std::unique_ptr<Loaded> loaded_;
    mutable QMutex cacheMutex_;
    mutable QHash<QString, QImage> cache_;
};

/// The program's own names for glyphs of the icon set ("doc.on.doc" ->
/// "o:copy"); none for a name the table does not hold.
std::optional<QString> symbolAlias(const QString& name);

} // namespace corvane

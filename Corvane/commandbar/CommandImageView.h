#pragma once

#include "base/SymbolImages.h"
#include "commandbar/SquircleShapeLayer.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>
#include <variant>

class QPainter;

namespace corvane {

/// The icon of a command cell: a symbol drawn in the tint colour, a site's
/// favicon (usually masked into a squircle) or an application's icon. It
/// remembers which favicon lookup was made for the row it shows.
class CommandImageView final {
public:
    /// A symbol of the symbol images, drawn at the paint's pixel ratio.
    struct Symbol {
        QString name;
        SymbolConfiguration configuration;
        /// A colour of the symbol's own that the tint does not change.
        std::optional<QColor> color;
    };
    using Content = std::variant<std::monostate, Symbol, QImage, QIcon>;

    /// Side of the view in device-independent pixels.
    static constexpr int side = 30;

    /// The identifier of the favicon lookup made for the row shown, which is
    /// also the key its favicon is stored under; none when no lookup was made
    /// or the download found nothing.
    std::optional<QString> faviconIdentifier;

    const Content& content() const { return content_; }
    void setSymbol(const QString& name, SymbolConfiguration configuration,
                   std::optional<QColor> color = std::nullopt) {
        content_ = Symbol{name, configuration, color};
    }
    void setImage(const QImage& image) { content_ = image; }
    void setIcon(const QIcon& icon) { content_ = icon; }
    void clear() { content_ = std::monostate{}; }

    /// The colour symbols are drawn in.
    const QColor& contentTintColor() const { return tint_; }
    void setContentTintColor(const QColor& color) { tint_ = color; }

    /// The mask the content is clipped to; none draws the content whole.
    const std::optional<SquircleShapeLayer>& mask() const { return mask_; }
    void setMask(const QRectF& rect) { mask_.emplace(rect); }
    /// Drops the mask (a favicon's squircle left from an earlier row).
    void removeLayer() { mask_.reset(); }

    /// Draws the content into `rect` (`side` × `side`), clipped by the mask.
    /// A symbol name without an image draws nothing.
    void paint(QPainter& painter, const QRectF& rect, const SymbolImages& symbols) const;

private:
    Content content_;
    QColor tint_;
    std::optional<SquircleShapeLayer> mask_;
};

} // namespace corvane

#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>

namespace glyphwell {

/// Receives the symbol the user picked and, when the user chose one in the
/// colour panel, the colour. Every part of the picker reports through it.
/// A QObject so that the picker's parts can hold it weakly (`QPointer`).
class GlyphwellDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void didSelect(const QString& symbolName, const std::optional<QColor>& color) = 0;
};

/// What a host of the picker adds: the shown flag and the current symbol.
class GlyphwellHostDelegate : public GlyphwellDelegate {
    Q_OBJECT
public:
    using GlyphwellDelegate::GlyphwellDelegate;
    /// Writes whether the sheet holding the picker is shown.
    virtual void setPresented(bool presented) = 0;
    /// The symbol name the host holds now.
    virtual QString selectedSymbol() const = 0;
};

} // namespace glyphwell

#pragma once

#include "GlyphwellDelegate.h"
#include "PickerServices.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace glyphwell {

class WindowController;

/// A two-way handle on a value a form owns: read it, write it.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

/// What a form hands to the picker: whether its sheet is shown, the symbol
/// name, the colour, the title and whether the colour button is shown.
struct GlyphwellView {
    Binding<bool> showGlyphwell;
    Binding<QString> selectedSymbol;
    Binding<QColor> selectedColor;
    QString title;
    bool showColorPickerItem = false;
};

/// Receives the pick for a form: writes the symbol, then the colour (the
/// accent colour when the user chose none), then the shown flag (false).
class SymbolCoordinator final : public GlyphwellHostDelegate {
    Q_OBJECT
public:
    explicit SymbolCoordinator(GlyphwellView parent);

    void didSelect(const QString& symbolName, const std::optional<QColor>& color) override;
    void setPresented(bool presented) override;
    QString selectedSymbol() const override;

private:
    GlyphwellView parent_;
};

/// The view that takes in the picker's whole content (sidebar and grid) for
/// a form's sheet. It keeps the picker's window controller while it is shown.
class GlyphwellAdaptor final : public QWidget {
    Q_OBJECT
public:
    GlyphwellAdaptor(const PickerServices& services, QString title, QColor color,
                     bool showColorPickerItem, std::shared_ptr<GlyphwellHostDelegate> delegate,
                     QWidget* parent = nullptr);
    ~GlyphwellAdaptor() override;

    QString title;
    QColor color;
    bool showColorPickerItem;
    const std::shared_ptr<GlyphwellHostDelegate> delegate;
    /// The picker while its content is shown here; none when it could not be made.
    std::unique_ptr<WindowController> glyphwellWindowController;

private:
    void embedPicker(const PickerServices& services);
};

/// The sheet a form shows the picker in: window-modal over the form, between
/// 610 × 360 and 1920 × 960. Each sheet builds a fresh picker. However the
/// sheet closes (a pick, Escape, the window's close button), the shown flag
/// ends false; a close without a pick writes only that flag.
class GlyphwellSheet final : public QDialog {
    Q_OBJECT
public:
    GlyphwellSheet(const PickerServices& services, GlyphwellView view, QWidget* form);

    GlyphwellAdaptor* adaptor() const { return adaptor_; }

    /// Brings the hosted view up to date with the form's values: title and
    /// colour, and the picker is let go once the shown flag is false.
    void updateHostedView();

private:
    GlyphwellView view_;
    std::shared_ptr<SymbolCoordinator> coordinator_;
    GlyphwellAdaptor* adaptor_;
};

} // namespace glyphwell

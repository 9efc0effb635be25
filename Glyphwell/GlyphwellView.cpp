/*
 * Connects a form's bindings to the picker. The sheet makes a coordinator over the form's view,
 * and an adaptor that embeds a fresh picker's content. The picker reports picks through the
 * coordinator, which writes them into the form's values; the sheet and the adaptor share the
 * coordinator. When the dialog finishes, the shown flag is cleared if it is still set, and the
 * picker's controller is then dropped while its content stays in the adaptor.
 */
#include "GlyphwellView.h"

#include "WindowController.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace glyphwell {

SymbolCoordinator::SymbolCoordinator(GlyphwellView parent)
    : parent_(std::move(parent)) {}

void SymbolCoordinator::didSelect(const QString& symbolName, const std::optional<QColor>& color) {
    parent_.selectedSymbol.set(symbolName);
    // When no colour was chosen, the application palette's Highlight colour is written instead, so
    // the form's colour is written on every pick.
    parent_.selectedColor.set(
        color.value_or(QGuiApplication::palette().color(QPalette::Highlight)));
    parent_.showGlyphwell.set(false);
}

void SymbolCoordinator::setPresented(bool presented) {
    parent_.showGlyphwell.set(presented);
}

QString SymbolCoordinator::selectedSymbol() const {
    return parent_.selectedSymbol.get();
}

GlyphwellAdaptor::GlyphwellAdaptor(const PickerServices& services, QString title, QColor color,
                                   bool showColorPickerItem,
                                   std::shared_ptr<GlyphwellHostDelegate> delegate, QWidget* parent)
    : QWidget(parent)
    , title(std::move(title))
    , color(std::move(color))
    , showColorPickerItem(showColorPickerItem)
    , delegate(std::move(delegate)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    embedPicker(services);
}

GlyphwellAdaptor::~GlyphwellAdaptor() = default;

void GlyphwellAdaptor::embedPicker(const PickerServices& services) {
    // The picker opens on the symbol the host holds now, as the delegate reports it.
    auto controller = makeGlyphwellWindowController(services, delegate->selectedSymbol(), color,
                                                    delegate.get(), title, showColorPickerItem);
    QWidget* content = controller ? controller->content() : nullptr;
    // Without a controller or its content, the adaptor stays empty and keeps no controller.
    if (!content)
        return;
    glyphwellWindowController = std::move(controller);
    // The content moves here; the emptied picker window stays with its controller.
    layout()->addWidget(content);
}

GlyphwellSheet::GlyphwellSheet(const PickerServices& services, GlyphwellView view, QWidget* form)
    : QDialog(form)
    , view_(std::move(view))
    , coordinator_(std::make_shared<SymbolCoordinator>(view_)) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(610, 360);
    setMaximumSize(1920, 960);
    setWindowTitle(view_.title);
    adaptor_ = new GlyphwellAdaptor(services, view_.title, view_.selectedColor.get(),
                                    view_.showColorPickerItem, coordinator_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(adaptor_);
    resize(720, 460);

    // finished is emitted for done(), for Escape and for the close button alike. A pick has
    // already written false, so the check keeps the flag from being written a second time.
    connect(this, &QDialog::finished, this, [this] {
        // A close without a pick: only the shown flag goes back, so the form
        // can open the picker again.
        if (view_.showGlyphwell.get())
            coordinator_->setPresented(false);
        updateHostedView();
    });
}

void GlyphwellSheet::updateHostedView() {
    adaptor_->title = view_.title;
    adaptor_->color = view_.selectedColor.get();
    if (!view_.showGlyphwell.get() && adaptor_->glyphwellWindowController) {
        // The content stays in the adaptor until the sheet goes; only the
        // controller and its empty window are let go.
        adaptor_->glyphwellWindowController.reset();
    }
}

} // namespace glyphwell

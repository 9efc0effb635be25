#pragma once

#include "GlyphwellDelegate.h"
#include "PickerServices.h"
#include "SymbolCollectionViewController.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace glyphwell {

class FieldEditor;
class SidebarViewController;
class SplitViewController;

/// The picker's own window. As a sheet (window-modal over a parent) Escape
/// ends it with -1001; as a free window Escape does nothing. Ctrl+F moves the
/// focus into the search field.
class PickerWindow final : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

signals:
    void cancelRequested();
    void findRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// Builds the picker window (sidebar and grid in a split view), wires the
/// panes together and passes every pick on to its `delegate`. The window is
/// deleted when it closes; a host may take its content instead (`content`).
class WindowController final : public GlyphwellDelegate {
    Q_OBJECT
public:
    /// The picker's default title, translated.
    static QString defaultTitle();

    explicit WindowController(const PickerServices& services);
    ~WindowController() override;

    /// The window; null once it has closed.
    PickerWindow* window() const { return window_; }
    /// The window's content: the split view with the two panes.
    QWidget* content() const;
    SymbolCollectionViewController* collectionViewController() const {
        return collectionViewController_;
    }
    SidebarViewController* sidebar() const;
    /// The search field that a category change empties (the grid's).
    FieldEditor* searchField() const;

    /// Receives every pick; held weakly.
    QPointer<GlyphwellDelegate> delegate;

    void configure(const QString& symbolName, const QColor& color);
    void setColorPanelButtonHidden(bool hidden);
    void setTitleText(const QString& title);
    /// Connects the panes when the window holds the expected split view.
    void wirePanes();
    void focusSearchField();
    /// Escape or the cancel command: ends the window's sheet with -1001.
    void cancelOperation();

    void didSelect(const QString& symbolName, const std::optional<QColor>& color) override;

private:
    QPointer<PickerWindow> window_;
    QPointer<SymbolCollectionViewController> collectionViewController_;
};

/// A picker for `symbolName` tinted with `color`, reporting to `delegate`,
/// titled `title` (the default title when none), with the colour button
/// shown only when `showColorPickerItem`.
std::unique_ptr<WindowController>
makeGlyphwellWindowController(const PickerServices& services, const QString& symbolName,
                              const QColor& color, GlyphwellDelegate* delegate,
                              const std::optional<QString>& title, bool showColorPickerItem);

} // namespace glyphwell

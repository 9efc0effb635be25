#pragma once

#include "settings/SettingPane.h"
#include "settings/SettingsServices.h"

#include <QMainWindow>
#include <QStringList>

class QListWidget;
class QScrollArea;
class QToolBar;

namespace corvane {

/// The settings window: a sidebar of the seven panes and the selected pane
/// beside it. The selection lives only in the user defaults under
/// "selectedSettingPane" as the pane's raw value (General when missing or
/// unknown); the sidebar writes it when the user picks a row, and the window
/// follows every change of it, also one made elsewhere: it shows that pane,
/// built afresh, and titles itself with the pane's title after a few narrow
/// spaces. Opening the window writes nothing.
///
/// The Searches and Scripts panes come from the factories in the services;
/// the window owns whatever they build. Its toolbar holds only a small
/// navigational spacer and cannot be customised; its menu bar is left empty
/// for whoever shows the window (the application's main menu).
class SettingsWindowController final : public QMainWindow {
    Q_OBJECT
public:
    /// The characters before the pane's title in the window title.
    static QString titlePrefix();
    /// The width of the sidebar column.
    static constexpr int sidebarWidth = 200;

    /// One item of the window's toolbar.
    struct ToolbarItem {
        QString identifier;
        QWidget* view = nullptr; ///< new, owned by the caller until placed
        bool navigational = false;
    };
    /// The identifier of the toolbar's only item.
    static QString windowTitleSpacerItem();
    /// The toolbar's items, by default and at most: the spacer alone.
    static QStringList toolbarDefaultItemIdentifiers();
    static QStringList toolbarAllowedItemIdentifiers();
    /// A new spacer item whatever `identifier` asks for: a navigational item
    /// named "windowTitleSpacerItem" whose view is an empty 10 x 10 widget.
    static ToolbarItem toolbarItem(const QString& identifier);

    explicit SettingsWindowController(SettingsServices services, QWidget* parent = nullptr);

    /// The pane the user defaults name now.
    SettingPane settingPane() const;
    /// The page of the pane shown now.
    QWidget* currentPane() const { return current_; }
    QListWidget* sidebar() const { return sidebar_; }
    QToolBar* toolbar() const { return toolbar_; }

    /// Shows the window, raised and active.
    void showWindow();

private:
    void configureWindow();
    void settingPaneDidChange();
    QWidget* makePane(SettingPane pane);

    SettingsServices services_;
    QToolBar* toolbar_ = nullptr;
    QListWidget* sidebar_;
    QScrollArea* detail_;
    QWidget* current_ = nullptr;
    std::optional<SettingPane> shown_;
};

/// The sidebar icon of a pane: the symbol in white on a 20 x 20 rounded square
/// filled with a gradient of the pane's colour.
QIcon settingPaneIcon(SettingPane pane, const SymbolImages* symbols, qreal devicePixelRatio);

} // namespace corvane

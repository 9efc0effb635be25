#pragma once

#include "commandbar/CommandBarTableView.h"
#include "commandbar/CommandBarView.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QFrame;

namespace corvane {

class CommandBarSearchField;
class CommandBarWindowController;
class CommandCellIcons;
class SymbolImages;
namespace platform {
class CurrentEventSource;
class WindowFocus;
} // namespace platform

/// The command bar's floating panel: a frameless, always-on-top tool window
/// with a rounded, translucent background (a plain one when the desktop has no
/// compositor), holding the search field, the result list and the bottom bar
/// with the frontmost application's icon and name and the settings button.
///
/// It shows the controller's rows and selection, hands typing and keys to the
/// controller, and tells it when the panel stops being the active window.
/// Light and dark follow the desktop's palette.
class CommandBarPanel final : public QWidget, public CommandBarView {
    Q_OBJECT
public:
    /// The panel's width and the height of its parts.
    static constexpr int panelWidth = 680;
    static constexpr int searchHeight = 56;
    static constexpr int visibleRows = 8;
    static constexpr int bottomBarHeight = 43;

    /// What the rows draw their icons with.
    struct CellImages {
        const SymbolImages& symbols;
        /// Favicons and application icons; null shows symbols only.
        CommandCellIcons* icons = nullptr;
    };

    /// `translucent`: the desktop composites windows. `focus` (may be null)
    /// tells on which screen the window the bar opens over lies.
    CommandBarPanel(CommandBarWindowController& controller,
                    platform::CurrentEventSource& currentEvents, platform::WindowFocus* focus,
                    bool translucent, CellImages cellImages, QWidget* parent = nullptr);
    ~CommandBarPanel() override;

    // CommandBarView
    QString searchText() const override;
    void setSearchText(const QString& text) override;
    void setPlaceholder(const QString& text) override;
    void ensureRowVisible(int row) override;
    void showAndMakeKey() override;
    void showWithoutKeyboard() override;
    void closePanel() override;
    void setFrontmostAppInfo(const std::optional<QIcon>& icon, const QString& name) override;
    void setBottomBarVisible(bool visible) override;
    void setListMessage(const QString& text) override;
    QLabel* listMessage() const { return listMessage_; }

    CommandBarSearchField* searchField() const { return searchField_; }
    CommandBarTableView* tableView() const { return tableView_; }
    QLabel* frontmostAppNameLabel() const { return frontmostAppNameLabel_; }
    QWidget* frontmostAppInfoView() const { return frontmostAppInfoView_; }
    QPushButton* settingsButton() const { return settingsButton_; }
    QFrame* bottomBar() const { return bottomBar_; }

    /// Whether the background is drawn translucent with rounded corners.
    bool isTranslucent() const { return translucent_; }
    /// Whether the dark look is in use (set from the palette on each theme change).
    bool isDark() const { return isDark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool keyEquivalent(QKeyEvent& event);
    void applyMaterial();
    void placeOnScreen();
    void updateHeight();

    CommandBarWindowController& controller_;
    platform::CurrentEventSource& currentEvents_;
    platform::WindowFocus* focus_;
    bool translucent_;
    bool isDark_ = false;
    bool bottomBarVisible_ = true;
    /// Counts the showings, so that a loss of activation checked on a later
    /// turn is never taken for a loss of a newer showing.
    quint64 showing_ = 0;
    QLabel* searchImageView_ = nullptr;
    CommandBarSearchField* searchField_ = nullptr;
    CommandBarTableView* tableView_ = nullptr;
    QLabel* listMessage_ = nullptr; ///< why the list is empty, when it is
    QFrame* bottomBar_ = nullptr;
    QWidget* frontmostAppInfoView_ = nullptr;
    QLabel* frontmostAppIconImageView_ = nullptr;
    QLabel* frontmostAppNameLabel_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
};

} // namespace corvane

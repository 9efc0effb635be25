#pragma once

#include <QIcon>
#include <QString>
#include <optional>

namespace corvane {

/// What the command bar's controller asks of its window: the search field's
/// text and placeholder, scrolling the result list, showing and closing the
/// panel, and the frontmost application's icon and name. The list's rows and
/// selection are the controller's model and selection model, which the window
/// displays.
class CommandBarView {
public:
    virtual ~CommandBarView() = default;

    /// The search field's text as typed.
    virtual QString searchText() const = 0;
    /// Sets the field's text; a change made here is no user edit and schedules
    /// no rebuild.
    virtual void setSearchText(const QString& text) = 0;
    /// Sets the field's placeholder.
    virtual void setPlaceholder(const QString& text) = 0;
    /// Scrolls the list so that `row` is visible, when it is not.
    virtual void ensureRowVisible(int row) = 0;
    /// Shows the panel on the screen of the window it opens over, in front of
    /// every other window, and gives it the keyboard focus.
    virtual void showAndMakeKey() = 0;
    /// Shows the panel where `showAndMakeKey` does, in front of every other
    /// window, but leaves the keyboard with the window that has it and asks
    /// for attention; a panel already on screen is only raised and asks
    /// again. The search field takes the keyboard once the user clicks the
    /// panel.
    virtual void showWithoutKeyboard() = 0;
    /// Hides the panel.
    virtual void closePanel() = 0;
    /// Shows the application's icon and name beside the field, or the
    /// magnifying glass and no name when `icon` is none.
    virtual void setFrontmostAppInfo(const std::optional<QIcon>& icon, const QString& name) = 0;
    /// Shows or hides the bottom bar.
    virtual void setBottomBarVisible(bool visible) = 0;
    /// Shows one line of plain text in the list's place, telling why the list
    /// is empty; an empty text hides it.
    virtual void setListMessage(const QString& text) = 0;
};

} // namespace corvane

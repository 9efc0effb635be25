#pragma once

namespace corvane {

/// The owner of the command bar's result table, to which a click on a row is
/// handed: the command bar's controller.
class MouseSelectionDelegate {
public:
    virtual ~MouseSelectionDelegate() = default;
    /// Runs the row at `row`; true when the bar should now close and reset.
    virtual bool runRow(int row) = 0;
    /// Closes the bar's window.
    virtual void closeWindow() = 0;
    /// Clears one showing's state, after the window has been closed.
    virtual void resetCommandBar() = 0;
};

} // namespace corvane

#pragma once

#include "commandbar/CustomCursorFieldEditor.h"
#include "commandbar/SearchFieldCommand.h"

#include <functional>

namespace corvane {

/// The command bar's search field. Each key press passes, in this order:
/// 1. the panel's key-equivalent stage, for keys with Command or Control held
///    and function keys only (`isKeyEquivalentCandidate`);
/// 2. the bar's handling of the editing command the key stands for
///    (`searchFieldCommandForKey`); a command it declines is performed here as
///    the field's usual edit;
/// 3. for keys that stand for no command, the line edit's own typing.
/// `userTextChanged` is emitted for the user's edits only, never for `setText`.
class CommandBarSearchField final : public CustomCursorFieldEditor {
    Q_OBJECT
public:
    explicit CommandBarSearchField(QWidget* parent = nullptr);

    /// The key-equivalent stage; true when it took the key.
    std::function<bool(QKeyEvent&)> keyEquivalent;
    /// The bar's handling of an editing command; true when handled there.
    std::function<bool(SearchFieldCommand)> handleCommand;

    /// Performs `command` as the field's usual edit (caret moves and deletions).
    void performStandardEdit(SearchFieldCommand command);

signals:
    void userTextChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace corvane

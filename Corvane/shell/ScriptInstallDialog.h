#pragma once

#include "shell/ScriptInstallConfirmation.h"

#include <QDialog>

class QWidget;

namespace corvane {

/// The dialog that shows a downloaded script command before it is installed:
/// the host it came from, its name, keyword and availability, and the whole
/// script as read-only plain text. "Cancel" is the default button; only
/// "Install" accepts.
class ScriptInstallDialog final : public QDialog {
    Q_OBJECT
public:
    ScriptInstallDialog(const AppleScriptCommand& command, const QString& sourceHost,
                        QWidget* parent = nullptr);

    /// "Install Script Command?"
    static QString titleText();
};

/// Confirmation through `ScriptInstallDialog`: one window-modal dialog per
/// request, shown without a nested event loop and deleted once answered.
class DialogScriptInstallConfirmation final : public ScriptInstallConfirmation {
public:
    void confirm(const AppleScriptCommand& command, const QString& sourceHost,
                 std::function<void(bool accepted)> decided) override;
};

} // namespace corvane

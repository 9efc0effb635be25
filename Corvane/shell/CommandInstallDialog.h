#pragma once

#include "shell/InstallConfirmation.h"

#include <QDialog>

class QFormLayout;
class QWidget;

namespace corvane {

/// The dialog that shows a downloaded command before it is installed: the
/// host the file came from and what the command will do. A script command
/// shows its name, keyword and availability and the whole script as read-only
/// plain text; a search command its name, keyword, template and whether it
/// becomes a fallback search engine. Downloaded texts are plain text with
/// their bidirectional controls written out. "Cancel" is the default button;
/// only "Install" accepts.
class CommandInstallDialog final : public QDialog {
    Q_OBJECT
public:
    CommandInstallDialog(const AppleScriptCommand& command, const QString& sourceHost,
                         QWidget* parent = nullptr);
    CommandInstallDialog(const SearchCommand& command, const QString& sourceHost,
                         QWidget* parent = nullptr);

    /// "Install Script Command?"
    static QString titleText();
    /// "Install Search Command?"
    static QString searchTitleText();

private:
    /// The title, the introduction and the "From:" row; the caller adds its
    /// own rows to the form and then calls `addButtons`.
    QFormLayout* addHeader(const QString& title, const QString& intro, const QString& sourceHost);
    void addRow(QFormLayout* form, const QString& label, const QString& text,
                const QString& objectName);
    void addButtons();
};

/// Confirmation through `CommandInstallDialog`: one window-modal dialog per
/// request, shown without a nested event loop and deleted once answered.
class DialogInstallConfirmation final : public InstallConfirmation {
public:
    void confirmScript(const AppleScriptCommand& command, const QString& sourceHost,
                       std::function<void(bool accepted)> decided) override;
    void confirmSearch(const SearchCommand& command, const QString& sourceHost,
                       std::function<void(bool accepted)> decided) override;
};

} // namespace corvane

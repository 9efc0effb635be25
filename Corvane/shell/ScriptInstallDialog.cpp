/*
 * Builds the confirmation dialog for a downloaded script command and the non-blocking confirmation
 * that shows it. All text taken from the command goes through plainLabel or a read-only plain-text
 * editor, so markup in it is shown as written, never interpreted. confirm creates one dialog per
 * request and opens it without blocking. It turns the dialog's finished result into the boolean
 * callback, and the dialog deletes itself on close.
 */
#include "shell/ScriptInstallDialog.h"

#include "base/Localization.h"
#include "model/ScriptAvailability.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

/// Where the script is offered, for the reader: the command's own application
/// for an "App" script (the chooser of the editor is not involved here).
QString availabilityText(const AppleScriptCommand& command) {
    // The cases are checked in order: All, then Browsers, and anything else counts as bound to one
    // app. An app-bound command with an empty identifier gets the generic sentence instead of
    // empty quotes.
    if (command.availablity == ScriptAvailability::All)
        return Corvane::tr("The script is available for all apps.");
    if (command.availablity == ScriptAvailability::Browsers)
        return Corvane::tr(
            "The script is only available when the frontmost app is a supported browser.");
    if (command.requiredAppIdentifier.isEmpty())
        return Corvane::tr("Only available when the frontmost app is the selected one.");
    return fillFormat(Corvane::tr("Only available when the frontmost app is “%@”."),
                      {command.requiredAppIdentifier});
}

/// A label for text from the downloaded file: never read as rich text, never
/// a link, selectable so it can be checked.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so a value like "<b>x</b>" shows its tags instead of being drawn as
    // rich text by Qt's automatic format detection.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    // Only mouse selection is enabled, so the label takes no keyboard focus and opens no links.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QString ScriptInstallDialog::titleText() {
    return Corvane::tr("Install Script Command?");
}

ScriptInstallDialog::ScriptInstallDialog(const AppleScriptCommand& command,
                                         const QString& sourceHost, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(titleText());
    auto* layout = new QVBoxLayout(this);

    // The host appears twice, in this warning sentence and in its own "From:" row.
    auto* intro = plainLabel(
        fillFormat(Corvane::tr("A script command from “%@” asks to be installed. Its script runs "
                               "with your permissions: install it only when you trust it."),
                   {sourceHost}),
        this);
    intro->setObjectName(QStringLiteral("intro"));
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    auto* host = plainLabel(sourceHost, this);
    host->setObjectName(QStringLiteral("host"));
    auto* name = plainLabel(command.name, this);
    name->setObjectName(QStringLiteral("name"));
    auto* keyword = plainLabel(command.keyword, this);
    keyword->setObjectName(QStringLiteral("keyword"));
    auto* availability = plainLabel(availabilityText(command), this);
    availability->setObjectName(QStringLiteral("availability"));
    form->addRow(Corvane::tr("From:"), host);
    form->addRow(Corvane::tr("Name:"), name);
    form->addRow(Corvane::tr("Keyword:"), keyword);
    form->addRow(Corvane::tr("Availability:"), availability);
    layout->addLayout(form);

    auto* script = new QPlainTextEdit(this);
    script->setObjectName(QStringLiteral("script"));
    script->setReadOnly(true);
    // With no wrapping, each script line stays on one row, so the visible line structure matches
    // the script exactly.
    script->setLineWrapMode(QPlainTextEdit::NoWrap);
    script->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    script->setPlainText(command.script);
    layout->addWidget(script, 1);

    auto* buttons = new QDialogButtonBox(this);
    // Install is not auto-default and Cancel is the default button, so pressing Enter cancels;
    // only an explicit click on Install accepts.
    QPushButton* install = buttons->addButton(Corvane::tr("Install"), QDialogButtonBox::AcceptRole);
    install->setObjectName(QStringLiteral("install"));
    install->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(560, 460);
}

void DialogScriptInstallConfirmation::confirm(const AppleScriptCommand& command,
                                              const QString& sourceHost,
                                              std::function<void(bool accepted)> decided) {
    // No parent is given, so the dialog is a top-level window. WA_DeleteOnClose frees it once it
    // closes.
    auto* dialog = new ScriptInstallDialog(command, sourceHost);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog itself is the connection's context, so the connection ends with it. finished is
    // sent for Install, Cancel, Escape and closing the window, so decided runs once and gets true
    // only when the result is Accepted.
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [decided = std::move(decided)](int result) { decided(result == QDialog::Accepted); });
    // open() shows the dialog and returns at once, unlike exec(). raise and activateWindow then
    // bring it in front of other windows.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace corvane

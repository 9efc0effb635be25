#include "shell/CommandInstallDialog.h"

#include "base/Localization.h"
#include "model/ScriptAvailability.h"
#include "shell/RevealedText.h"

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
    if (command.availablity == ScriptAvailability::All)
        return Corvane::tr("The script is available for all apps.");
    if (command.availablity == ScriptAvailability::Browsers)
        return Corvane::tr(
            "The script is only available when the frontmost app is a supported browser.");
    if (command.requiredAppIdentifier.isEmpty())
        return Corvane::tr("Only available when the frontmost app is the selected one.");
    return fillFormat(Corvane::tr("Only available when the frontmost app is “%@”."),
                      {revealingBidiControls(command.requiredAppIdentifier)});
}

QString fallbackText(const SearchCommand& command) {
    return command.isFallbackSearchEngine
               ? Corvane::tr("Yes: it receives any text you type that matches no command.")
               : Corvane::tr("No");
}

/// A label for text from the downloaded file: never read as rich text, never
/// a link, selectable so it can be checked.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

/// Shows `dialog` window-modal and answers `decided` once when it closes.
void ask(QDialog* dialog, std::function<void(bool accepted)> decided) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [decided = std::move(decided)](int result) { decided(result == QDialog::Accepted); });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

QString CommandInstallDialog::titleText() {
    return Corvane::tr("Install Script Command?");
}

QString CommandInstallDialog::searchTitleText() {
    return Corvane::tr("Install Search Command?");
}

CommandInstallDialog::CommandInstallDialog(const AppleScriptCommand& command,
                                           const QString& sourceHost, QWidget* parent)
    : QDialog(parent) {
    QFormLayout* form =
        addHeader(titleText(),
                  Corvane::tr("A script command from “%@” asks to be installed. Its script runs "
                              "with your permissions: install it only when you trust it."),
                  sourceHost);
    addRow(form, Corvane::tr("Name:"), command.name, QStringLiteral("name"));
    addRow(form, Corvane::tr("Keyword:"), command.keyword, QStringLiteral("keyword"));
    addRow(form, Corvane::tr("Availability:"), availabilityText(command),
           QStringLiteral("availability"));

    auto* script = new QPlainTextEdit(this);
    script->setObjectName(QStringLiteral("script"));
    script->setReadOnly(true);
    script->setLineWrapMode(QPlainTextEdit::NoWrap);
    script->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    script->setPlainText(revealingBidiControls(command.script));
    layout()->addWidget(script);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(script, 1);

    addButtons();
    resize(560, 460);
}

CommandInstallDialog::CommandInstallDialog(const SearchCommand& command, const QString& sourceHost,
                                           QWidget* parent)
    : QDialog(parent) {
    QFormLayout* form = addHeader(
        searchTitleText(),
        Corvane::tr("A search command from “%@” asks to be installed. It sends what you "
                    "type to the address of its template: install it only when you trust it."),
        sourceHost);
    addRow(form, Corvane::tr("Name:"), command.name, QStringLiteral("name"));
    addRow(form, Corvane::tr("Keyword:"), command.keyword, QStringLiteral("keyword"));
    addRow(form, Corvane::tr("Template:"), command.templateText, QStringLiteral("template"));
    addRow(form, Corvane::tr("Fallback search engine:"), fallbackText(command),
           QStringLiteral("fallback"));
    static_cast<QVBoxLayout*>(layout())->addStretch(1);

    addButtons();
    resize(qMax(520, sizeHint().width()), sizeHint().height());
}

QFormLayout* CommandInstallDialog::addHeader(const QString& title, const QString& intro,
                                             const QString& sourceHost) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    const QString host = revealingBidiControls(sourceHost);
    auto* introLabel = plainLabel(fillFormat(intro, {host}), this);
    introLabel->setObjectName(QStringLiteral("intro"));
    layout->addWidget(introLabel);

    auto* form = new QFormLayout;
    layout->addLayout(form);
    addRow(form, Corvane::tr("From:"), host, QStringLiteral("host"));
    return form;
}

void CommandInstallDialog::addRow(QFormLayout* form, const QString& label, const QString& text,
                                  const QString& objectName) {
    auto* value = plainLabel(revealingBidiControls(text), this);
    value->setObjectName(objectName);
    form->addRow(label, value);
}

void CommandInstallDialog::addButtons() {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* install = buttons->addButton(Corvane::tr("Install"), QDialogButtonBox::AcceptRole);
    install->setObjectName(QStringLiteral("install"));
    install->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

void DialogInstallConfirmation::confirmScript(const AppleScriptCommand& command,
                                              const QString& sourceHost,
                                              std::function<void(bool accepted)> decided) {
    ask(new CommandInstallDialog(command, sourceHost), std::move(decided));
}

void DialogInstallConfirmation::confirmSearch(const SearchCommand& command,
                                              const QString& sourceHost,
                                              std::function<void(bool accepted)> decided) {
    ask(new CommandInstallDialog(command, sourceHost), std::move(decided));
}

} // namespace corvane

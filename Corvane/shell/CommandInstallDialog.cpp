#include "shell/CommandInstallDialog.h"

#include "base/Localization.h"
#include "model/ScriptAvailability.h"
#include "model/TemplateActionType.h"
#include "shell/RevealedText.h"
#include "shell/ScriptView.h"
#include "shell/WrappingTextView.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {
namespace {

/// How many lines each downloaded field shows before it scrolls.
constexpr int kIntroLines = 4;
constexpr int kHostLines = 2;
constexpr int kNameLines = 3;
constexpr int kKeywordLines = 2;
constexpr int kDescriptionLines = 4;
constexpr int kTemplateLines = 6;
constexpr int kAvailabilityLines = 3;
/// The script shows at least this many lines when the screen is small.
constexpr int kLeastScriptLines = 3;

/// The width the dialog takes when the screen has room for it.
constexpr int kPreferredWidth = 560;
/// The script dialog's height when the screen has room for it.
constexpr int kPreferredScriptHeight = 520;
/// Room kept for the frame a window manager draws around the dialog.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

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
    return fillFormat(
        Corvane::tr("Only available when the frontmost app is “%@”."),
        {revealingHiddenCharacters(command.requiredAppIdentifier, LineBreaks::Reveal)});
}

QString fallbackText(const SearchCommand& command) {
    return command.isFallbackSearchEngine
               ? Corvane::tr("Yes: it receives any text you type that matches no command.")
               : Corvane::tr("No");
}

QString yesNo(bool value) {
    return value ? Corvane::tr("Yes") : Corvane::tr("No");
}

/// The screen the dialog will open on: its parent's, else the one under the
/// pointer, else the primary one.
QScreen* targetScreen(const QWidget& dialog) {
    if (const QWidget* parent = dialog.parentWidget())
        return parent->screen();
    if (QScreen* atPointer = QGuiApplication::screenAt(QCursor::pos()))
        return atPointer;
    return QGuiApplication::primaryScreen();
}

/// Shows `dialog` without blocking any other window and answers `decided`
/// once when it closes.
void ask(QDialog* dialog, std::function<void(bool accepted)> decided) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [decided = std::move(decided)](int result) { decided(result == QDialog::Accepted); });
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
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

QString CommandInstallDialog::shownHost(const QString& host) {
    const QString ascii = QString::fromLatin1(QUrl::toAce(host));
    if (ascii.isEmpty())
        return revealingHiddenCharacters(host, LineBreaks::Reveal);
    if (ascii.compare(host, Qt::CaseInsensitive) == 0)
        return ascii;
    return ascii + QStringLiteral(" (") + revealingHiddenCharacters(host, LineBreaks::Reveal) +
           QLatin1Char(')');
}

CommandInstallDialog::CommandInstallDialog(const AppleScriptCommand& command,
                                           const QString& sourceHost, QWidget* parent)
    : QDialog(parent) {
    QFormLayout* form =
        addHeader(titleText(),
                  Corvane::tr("A script command from “%@” asks to be installed. Its script runs "
                              "with your permissions: install it only when you trust it."),
                  sourceHost);
    addTextRow(form, Corvane::tr("Name:"), command.name, QStringLiteral("name"), kNameLines);
    if (!command.description.isEmpty())
        addTextRow(form, Corvane::tr("Description:"), command.description,
                   QStringLiteral("description"), kDescriptionLines);
    addTextRow(form, Corvane::tr("Keyword:"), command.keyword, QStringLiteral("keyword"),
               kKeywordLines);
    addFixedRow(form, Corvane::tr("Takes input:"), yesNo(command.acceptInput),
                QStringLiteral("acceptInput"));
    auto* availability = new WrappingTextView(availabilityText(command), kAvailabilityLines, this);
    availability->setObjectName(QStringLiteral("availability"));
    form->addRow(Corvane::tr("Availability:"), availability);

    auto* script = new ScriptView(revealingHiddenCharacters(command.script), this);
    script->setObjectName(QStringLiteral("script"));
    script->setMinimumHeight(kLeastScriptLines * script->fontMetrics().lineSpacing() +
                             2 * script->frameWidth());
    layout()->addWidget(script);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(script, 1);

    addButtons();
    fitScreen(kPreferredScriptHeight);
}

CommandInstallDialog::CommandInstallDialog(const SearchCommand& command, const QString& sourceHost,
                                           QWidget* parent)
    : QDialog(parent) {
    QFormLayout* form = addHeader(
        searchTitleText(),
        Corvane::tr("A search command from “%@” asks to be installed. It sends what you "
                    "type to the address of its template: install it only when you trust it."),
        sourceHost);
    addTextRow(form, Corvane::tr("Name:"), command.name, QStringLiteral("name"), kNameLines);
    addTextRow(form, Corvane::tr("Keyword:"), command.keyword, QStringLiteral("keyword"),
               kKeywordLines);
    addTextRow(form, Corvane::tr("Template:"), command.templateText, QStringLiteral("template"),
               kTemplateLines);
    // Where typed text goes is a host too: one written in other characters
    // is named by its ASCII form as well.
    const QString templateHost = QUrl(command.templateText).host();
    const QString sentTo = shownHost(templateHost);
    if (!templateHost.isEmpty() && sentTo != templateHost) {
        auto* sendsTo = new WrappingTextView(sentTo, kHostLines, this);
        sendsTo->setObjectName(QStringLiteral("templateHost"));
        form->addRow(Corvane::tr("Sends to:"), sendsTo);
    }
    addFixedRow(form, Corvane::tr("Action:"), Corvane::translate(rawValue(command.actionType)),
                QStringLiteral("action"));
    addFixedRow(form, Corvane::tr("Takes input:"), yesNo(command.acceptInput),
                QStringLiteral("acceptInput"));
    addFixedRow(form, Corvane::tr("Fallback search engine:"), fallbackText(command),
                QStringLiteral("fallback"));
    static_cast<QVBoxLayout*>(layout())->addStretch(1);

    addButtons();
    fitScreen();
}

QFormLayout* CommandInstallDialog::addHeader(const QString& title, const QString& intro,
                                             const QString& sourceHost) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    const QString host = shownHost(sourceHost);
    auto* introText = new WrappingTextView(fillFormat(intro, {host}), kIntroLines, this);
    introText->setObjectName(QStringLiteral("intro"));
    layout->addWidget(introText);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);
    auto* hostText = new WrappingTextView(host, kHostLines, this);
    hostText->setObjectName(QStringLiteral("host"));
    form->addRow(Corvane::tr("From:"), hostText);
    return form;
}

void CommandInstallDialog::addTextRow(QFormLayout* form, const QString& label, const QString& text,
                                      const QString& objectName, int lines) {
    auto* value =
        new WrappingTextView(revealingHiddenCharacters(text, LineBreaks::Reveal), lines, this);
    value->setObjectName(objectName);
    form->addRow(label, value);
}

void CommandInstallDialog::addFixedRow(QFormLayout* form, const QString& label, const QString& text,
                                       const QString& objectName) {
    auto* value = new QLabel(text, this);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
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
    cancel->setFocus();
}

void CommandInstallDialog::fitScreen(int leastHeight) {
    QScreen* screen = targetScreen(*this);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize most(qMax(1, available.width() - kFrameAllowanceWidth),
                     qMax(1, available.height() - kFrameAllowanceHeight));
    setMaximumSize(most);
    const int width = qMin(most.width(), qMax(kPreferredWidth, minimumSizeHint().width()));
    const int wanted = qMax(leastHeight, layout()->totalHeightForWidth(width));
    resize(width, qMin(most.height(), wanted));
}

// ---- One dialog at a time ----------------------------------------------------

DialogInstallConfirmation::DialogInstallConfirmation(std::function<void()> tooManyWaiting)
    : tooManyWaiting_(std::move(tooManyWaiting)) {}

DialogInstallConfirmation::~DialogInstallConfirmation() {
    delete open_.data();
}

void DialogInstallConfirmation::confirmScript(const AppleScriptCommand& command,
                                              const QString& sourceHost,
                                              std::function<void(bool accepted)> decided) {
    enqueue({[command, sourceHost] { return new CommandInstallDialog(command, sourceHost); },
             std::move(decided)});
}

void DialogInstallConfirmation::confirmSearch(const SearchCommand& command,
                                              const QString& sourceHost,
                                              std::function<void(bool accepted)> decided) {
    enqueue({[command, sourceHost] { return new CommandInstallDialog(command, sourceHost); },
             std::move(decided)});
}

void DialogInstallConfirmation::enqueue(Request request) {
    if (open_ && waiting() >= kMostWaiting) {
        // Declined unseen; the user hears of it once per crowd.
        request.decided(false);
        if (!toldTooMany_ && tooManyWaiting_) {
            toldTooMany_ = true;
            tooManyWaiting_();
        }
        return;
    }
    waiting_.push_back(std::move(request));
    if (!open_)
        showNext();
}

void DialogInstallConfirmation::showNext() {
    if (waiting_.empty())
        return;
    Request next = std::move(waiting_.front());
    waiting_.pop_front();
    toldTooMany_ = false;
    QDialog* dialog = next.makeDialog();
    open_ = dialog;
    ask(dialog, [this, decided = std::move(next.decided)](bool accepted) {
        open_ = nullptr;
        decided(accepted);
        showNext();
    });
}

} // namespace corvane

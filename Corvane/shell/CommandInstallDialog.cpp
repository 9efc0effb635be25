#include "shell/CommandInstallDialog.h"

#include "base/Localization.h"
#include "model/ScriptAvailability.h"
#include "model/TemplateActionType.h"
#include "model/URLHelpers.h"
#include "platform/Clock.h"
#include "platform/PublicAddress.h"
#include "shell/AppURLRouter.h"
#include "shell/FocusArmedButton.h"
#include "shell/RevealedText.h"
#include "shell/ScriptView.h"
#include "shell/WrappingTextView.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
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
/// Characters of a downloaded field laid out per line it shows: more than a
/// line of the widest screen holds, so a field always fills its lines, and
/// few enough that laying them out never holds up the main thread.
constexpr qsizetype kShownCharactersPerLine = 400;
/// The registrable domain is short (one label and a public suffix); these
/// lines hold it whole on any screen the dialog fits.
constexpr int kSiteLines = 4;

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
    // An identifier is short; a hostile one is cut, as a field would be.
    const RevealedExcerpt identifier =
        revealedExcerpt(command.requiredAppIdentifier, LineBreaks::Reveal,
                        kAvailabilityLines * kShownCharactersPerLine);
    return fillFormat(Corvane::tr("Only available when the frontmost app is “%@”."),
                      {identifier.moreCharacters > 0 ? identifier.shown + QStringLiteral("…")
                                                     : identifier.shown});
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
    // It never takes the keyboard from what the user is typing in: it shows
    // on top without the focus and asks for attention (the taskbar marks it);
    // the user reaches it by clicking it or its taskbar entry.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog->show();
    dialog->raise();
    QApplication::alert(dialog);
}

/// `text`, already in its shown form, cut after `lines` lines' worth of
/// characters (hosts are short; this only bounds a hostile one).
QString boundedShownText(const QString& text, int lines) {
    const qsizetype most = lines * kShownCharactersPerLine;
    return text.size() <= most ? text : text.left(most) + QStringLiteral("…");
}

/// A host in ASCII lower case, for comparing two hosts.
QString comparableHost(const QString& host) {
    const QByteArray ace = QUrl::toAce(host);
    return ace.isEmpty() ? host.toLower() : QString::fromLatin1(ace).toLower();
}

/// The host typed text is sent to: the template's own host for a web
/// address, the target's host for one of the program's "open" links; empty
/// when the template names no host.
QString destinationHost(const QString& templateText) {
    const std::optional<UrlComponents> url = lenientURL(templateText);
    if (!url)
        return {};
    const QString scheme = url->scheme().value_or(QString()).toLower();
    if (scheme == QLatin1String("corvane") || scheme == QLatin1String("cv")) {
        if (url->host().value_or(QString()).toLower() != QLatin1String("open"))
            return {};
        const std::optional<UrlComponents> target = AppURLRouter::openTargetURL(*url);
        return target ? QUrl(target->absoluteString()).host() : QString();
    }
    return QUrl(url->absoluteString()).host();
}

} // namespace

QString CommandInstallDialog::titleText() {
    return Corvane::tr("Install Script Command?");
}

QString CommandInstallDialog::searchTitleText() {
    return Corvane::tr("Install Search Command?");
}

QString CommandInstallDialog::shownSite(const QString& host) {
    const QString site = platform::registrableDomain(host);
    if (site.isEmpty())
        return {};
    return shownHost(QUrl::fromAce(site.toLatin1()));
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
    content_->addWidget(script, 1);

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
    // Where typed text goes, when that is another host than the file came
    // from (a look-alike, a host hidden behind user information, another
    // site): its owner first, where it is always in sight, then the host.
    const QString templateHost = destinationHost(command.templateText);
    if (!templateHost.isEmpty() && comparableHost(templateHost) != comparableHost(sourceHost)) {
        const QString host = shownHost(templateHost);
        const QString site = shownSite(templateHost);
        const QString sentTo =
            site.isEmpty() || site == host ? host : site + QLatin1Char('\n') + host;
        auto* sendsTo =
            new WrappingTextView(boundedShownText(sentTo, kHostLines), kHostLines, this);
        sendsTo->setObjectName(QStringLiteral("templateHost"));
        form->addRow(Corvane::tr("Sends to:"), sendsTo);
    }
    addFixedRow(form, Corvane::tr("Action:"), Corvane::translate(rawValue(command.actionType)),
                QStringLiteral("action"));
    addFixedRow(form, Corvane::tr("Takes input:"), yesNo(command.acceptInput),
                QStringLiteral("acceptInput"));
    addFixedRow(form, Corvane::tr("Fallback search engine:"), fallbackText(command),
                QStringLiteral("fallback"));
    content_->addStretch(1);

    addButtons();
    fitScreen();
}

QFormLayout* CommandInstallDialog::addHeader(const QString& title, const QString& intro,
                                             const QString& sourceHost) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // Everything but the buttons scrolls when the screen is too small for it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("content"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The introduction names the owner of the host: it is short and says
    // who offers the command, however many names come before it.
    const QString host = boundedShownText(shownHost(sourceHost), kHostLines);
    const QString site = shownSite(sourceHost);
    auto* introText = new WrappingTextView(fillFormat(intro, {site.isEmpty() ? host : site}),
                                           kIntroLines, content);
    introText->setObjectName(QStringLiteral("intro"));
    content_->addWidget(introText);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    content_->addLayout(form);
    auto* hostText = new WrappingTextView(host, kHostLines, content);
    hostText->setObjectName(QStringLiteral("host"));
    form->addRow(Corvane::tr("From:"), hostText);
    if (!site.isEmpty() && site != host) {
        auto* siteText = new WrappingTextView(site, kSiteLines, content);
        siteText->setObjectName(QStringLiteral("site"));
        form->addRow(Corvane::tr("Site:"), siteText);
    }
    return form;
}

void CommandInstallDialog::addTextRow(QFormLayout* form, const QString& label, const QString& text,
                                      const QString& objectName, int lines) {
    const RevealedExcerpt excerpt =
        revealedExcerpt(text, LineBreaks::Reveal, lines * kShownCharactersPerLine);
    auto* value = new WrappingTextView(excerpt.shown, lines, this);
    value->setObjectName(objectName);
    if (excerpt.moreCharacters == 0) {
        form->addRow(label, value);
        return;
    }
    // Only the beginning is laid out; the rest is counted, and shown whole
    // on request in a view that lays out only what is in sight.
    auto* field = new QWidget(this);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(value);
    auto* count = new QLabel(fillFormat(Corvane::tr("…%@ more characters"),
                                        {QLocale().toString(excerpt.moreCharacters)}),
                             field);
    count->setTextFormat(Qt::PlainText);
    count->setWordWrap(true); // on a narrow screen it wraps; the field never widens
    count->setObjectName(objectName + QStringLiteral("More"));
    column->addWidget(count);
    auto* showAll = new QPushButton(Corvane::tr("Show All"), field);
    showAll->setObjectName(objectName + QStringLiteral("ShowAll"));
    showAll->setAutoDefault(false);
    column->addWidget(showAll, 0, Qt::AlignLeft);
    connect(showAll, &QPushButton::clicked, this,
            [this, label, text] { showWholeText(label, text); });
    form->addRow(label, field);
}

void CommandInstallDialog::showWholeText(const QString& label, const QString& text) {
    auto* window = new QWidget(this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(windowTitle() + QStringLiteral(" — ") + label);
    auto* layout = new QVBoxLayout(window);
    auto* view = new ScriptView(revealingHiddenCharacters(text, LineBreaks::Reveal), window);
    view->setObjectName(QStringLiteral("wholeText"));
    layout->addWidget(view);
    if (QScreen* screen = targetScreen(*this)) {
        const QRect available = screen->availableGeometry();
        window->resize(qMin(kPreferredWidth, available.width() - kFrameAllowanceWidth),
                       qMin(kPreferredScriptHeight, available.height() - kFrameAllowanceHeight));
    }
    window->show();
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
    // Keys typed for another window as this one comes up never install.
    new FocusArmedButton(*this, *install);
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
    // The content at that width, and the buttons below it.
    const QMargins margins = layout()->contentsMargins();
    const int contentWidth = width - margins.left() - margins.right();
    const int contentHeight = content_->totalHeightForWidth(contentWidth);
    const QWidget* buttons = findChild<QDialogButtonBox*>();
    const int wanted =
        qMax(leastHeight, margins.top() + contentHeight + layout()->spacing() +
                              (buttons ? buttons->sizeHint().height() : 0) + margins.bottom());
    resize(width, qMin(most.height(), wanted));
}

// ---- One dialog at a time ----------------------------------------------------

blinkpost::NotificationConfiguration DialogInstallConfirmation::tooManyNotice(Crowd crowd) {
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Too Many Commands to Install");
    switch (crowd) {
    case Crowd::DialogOpen:
        notice.message = Corvane::tr("Answer the install dialog that is open first: this "
                                     "command was not shown and not installed.");
        break;
    case Crowd::DownloadsUnderWay:
        notice.message = Corvane::tr("Other commands are still being downloaded: this command "
                                     "was not shown and not installed.");
        break;
    }
    notice.icon = blinkpost::NotificationIcon::warning();
    return notice;
}

DialogInstallConfirmation::DialogInstallConfirmation(std::function<void(Crowd)> tooManyWaiting,
                                                     const platform::Clock* clock)
    : tooManyWaiting_(std::move(tooManyWaiting))
    , clock_(clock) {}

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

int DialogInstallConfirmation::room() const {
    return (open_ ? 0 : 1) + kMostWaiting - waiting();
}

void DialogInstallConfirmation::declinedUnseen() {
    tellTooMany();
}

void DialogInstallConfirmation::tellTooMany() {
    const QDateTime now = clock_ ? clock_->now() : QDateTime::currentDateTimeUtc();
    // A pause ends a crowd; so does a clock set back, which cannot tell one.
    if (lastDeclined_.isValid() &&
        (now < lastDeclined_ ||
         lastDeclined_.msecsTo(now) >= std::chrono::milliseconds(kCrowdPause).count()))
        told_.reset();
    lastDeclined_ = now;
    const Crowd crowd = open_ ? Crowd::DialogOpen : Crowd::DownloadsUnderWay;
    if (told_ == crowd)
        return; // the user has heard of this crowd
    told_ = crowd;
    if (tooManyWaiting_)
        tooManyWaiting_(crowd);
}

void DialogInstallConfirmation::enqueue(Request request) {
    if (open_ && waiting() >= kMostWaiting) {
        request.decided(false);
        tellTooMany();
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
    told_.reset(); // links declined from now on are another crowd
    QDialog* dialog = next.makeDialog();
    open_ = dialog;
    ask(dialog, [this, decided = std::move(next.decided)](bool accepted) {
        open_ = nullptr;
        decided(accepted);
        showNext();
    });
}

} // namespace corvane

/*
 * Builds the small widgets shared by the command forms: tinted symbol icons, the bold sheet title
 * over a divider, a popup frame placed over an anchor, a help button that toggles such a popup,
 * the search-command guide and the keyword row. Help texts are translated and then turned into
 * rich text, with only inline code spans and bold runs becoming markup. A HelpButton builds its
 * popup content through its stored factory on first use and keeps that Popover afterwards, and the
 * Popover signals closed() each time it hides.
 */
#include "editors/FormParts.h"

#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "platform/Queues.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {
namespace {

/// The web search engine shown in the examples and the template prompt.
const QString kSearchEngineQuery = QStringLiteral("https://www.google.com/search?q=");
/// The example page of the guide, on the maker's web host.
QString exampleTitle() {
    return Corvane::tr("Corvane - A command palette for your browsers");
}
const QString kExampleUrl = QStringLiteral("https://corvane.app/corvane?limit=1");

/// The inline Markdown of the help texts (`code` and **bold**) as rich text.
/// Qt's Markdown reader would also turn bare URLs into links, which the
/// guide's example URL must not become.
QString inlineMarkdownAsHtml(const QString& markdown) {
    // Escaping first makes characters such as < and & show literally, so only the tags added below
    // are markup; backticks and asterisks survive escaping, so the patterns still match, e.g.
    // "`a<b`" becomes "<code>a&lt;b</code>".
    QString html = markdown.toHtmlEscaped();
    static const QRegularExpression code(QStringLiteral("`([^`]*)`"));
    // The lazy match makes "**a** and **b**" two bold runs instead of one run from the first pair
    // to the last.
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    // Code spans are replaced first, but bold still applies inside them: "`**x**`" yields
    // "<code><b>x</b></code>".
    html.replace(code, QStringLiteral("<code>\\1</code>"));
    html.replace(bold, QStringLiteral("<b>\\1</b>"));
    return html;
}

QLabel* markdownLabel(const QString& markdown) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(inlineMarkdownAsHtml(markdown));
    label->setWordWrap(true);
    // The text can be selected and copied, but no link interaction is enabled.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* nounDescriptionLabel(const QString& noun, const QString& description) {
    // The "`%@`: %@" pattern is itself translated before the noun and the description fill it in
    // that order, so the noun shows as code followed by its value.
    return markdownLabel(
        fillFormat(Corvane::translate(QStringLiteral("`%@`: %@")), {noun, description}));
}

void paintTextBackground(QWidget* widget) {
    // Without auto-fill the Window colour set below would never be painted; swapping in Base gives
    // the box the background of a text field.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    widget->setPalette(palette);
}

} // namespace

QIcon symbolIcon(const SymbolImages& images, const QString& name, const QColor& tint,
                 qreal pointSize) {
    // With no application object the image is rendered at ratio 1.0; otherwise it matches the
    // application's device pixel ratio. An image that fails to render yields an empty icon.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QImage image = images.image(name, tint, {pointSize, SymbolWeight::Regular}, ratio);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

FormTitle::FormTitle(const QString& title, QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(title)) {
    platform::assertMainThread("FormTitle");
    QFont font = label_->font();
    font.setPointSizeF(13);
    font.setBold(true);
    label_->setFont(font);
    // A title holding a command's name is shown exactly as typed and never read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setContentsMargins(20, 10, 0, 0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_, 0, Qt::AlignLeading);
    layout->addWidget(divider);
}

QString FormTitle::title() const {
    return label_->text();
}

Popover::Popover(QWidget* content, QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void Popover::showAbove(QWidget* anchor) {
    // The size must be final before it is used to centre the frame.
    adjustSize();
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // Centred 4 px above the anchor: an anchor 40 px wide at global x 100 with a 200 px frame
    // gives top.x 120 and origin.x 20.
    QPoint origin(top.x() - width() / 2, top.y() - height() - 4);
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The frame stays within the screen's left and right edges; std::max keeps the bounds
        // ordered when the frame is wider than the screen, pinning it to the left edge.
        origin.setX(
            std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width())));
        if (origin.y() < area.top()) // no room above: open below the anchor
            origin.setY(anchor->mapToGlobal(QPoint(0, anchor->height())).y() + 4);
    }
    move(origin);
    show();
}

void Popover::hideEvent(QHideEvent* event) {
    // The signal also fires when the popup closes by itself after a click outside it.
    QFrame::hideEvent(event);
    emit closed();
}

QWidget* makePopoverText(const QString& key) {
    auto* box = new QWidget;
    paintTextBackground(box);
    box->setFixedWidth(360);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    QLabel* text = markdownLabel(Corvane::translate(key));
    // A fixed width lets the label take exactly the height its wrapped lines need.
    text->setFixedWidth(360 - 2 * 10);
    layout->addWidget(text);
    return box;
}

QWidget* makeSearchCommandGuide() {
    auto* guide = new QWidget;
    paintTextBackground(guide);
    guide->setFixedWidth(480);
    auto* layout = new QVBoxLayout(guide);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);

    auto* heading = new QLabel(Corvane::tr("Search Command Guide"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(17);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    QLabel* page = markdownLabel(QStringLiteral("**%1: %2**").arg(exampleTitle(), kExampleUrl));
    layout->addWidget(page);
    const QUrl example(kExampleUrl);
    layout->addWidget(nounDescriptionLabel(QStringLiteral("title"), exampleTitle()));
    layout->addWidget(nounDescriptionLabel(QStringLiteral("url"), kExampleUrl));
    layout->addWidget(nounDescriptionLabel(QStringLiteral("url_host"), example.host()));
    // mid(1) drops the path's leading slash, so "/a" shows as "a"; query() gives the query without
    // its "?".
    layout->addWidget(nounDescriptionLabel(QStringLiteral("url_path"), example.path().mid(1)));
    layout->addWidget(nounDescriptionLabel(QStringLiteral("url_query_string"), example.query()));

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* exampleHeading = new QLabel(Corvane::tr("Example"));
    QFont exampleFont = exampleHeading->font();
    exampleFont.setPointSizeF(15);
    exampleFont.setWeight(QFont::Medium);
    exampleHeading->setFont(exampleFont);
    layout->addWidget(exampleHeading);
    layout->addWidget(markdownLabel(Corvane::tr("Copy As Markdown: `[{title}]({url})`")));
    // The translated label stays outside the backticks, while the query prefix and placeholder
    // form one code span.
    layout->addWidget(markdownLabel(Corvane::tr("Google Search: ") + QStringLiteral("`") +
                                    kSearchEngineQuery + QStringLiteral("{input}`")));
    layout->addWidget(markdownLabel(Corvane::tr("Google Site Search: ") + QStringLiteral("`") +
                                    kSearchEngineQuery +
                                    QStringLiteral("site:{url_host}+{input}`")));
    return guide;
}

HelpButton::HelpButton(const SymbolImages& images, std::function<QWidget*()> makeContent,
                       QWidget* parent)
    : QToolButton(parent)
    , makeContent_(std::move(makeContent)) {
    setIcon(symbolIcon(images, QStringLiteral("questionmark"),
                       palette().color(QPalette::ButtonText), 10));
    setIconSize(QSize(12, 12));
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAccessibleName(Corvane::tr("Help"));
    connect(this, &QToolButton::clicked, this, &HelpButton::toggle);
}

bool HelpButton::isPopoverShown() const {
    return popover_ && popover_->isVisible();
}

void HelpButton::toggle() {
    // A click while the popup is shown only hides it; the content factory runs only when no
    // popover exists yet, and the same popover is shown again after that.
    if (isPopoverShown()) {
        popover_->hide();
        return;
    }
    if (!popover_) {
        popover_ = new Popover(makeContent_(), this);
        popover_->setObjectName(QStringLiteral("popover"));
    }
    popover_->showAbove(this);
}

QString KeywordSection::keywordPrompt() {
    return Corvane::tr("“keyword” + space + “input” to directly invoke command.");
}

QString KeywordSection::guideText() {
    return Corvane::tr("Search for commands and press Return or Tab to enter input. Or enter "
                       "“keyword” + space + “input” to directly invoke command.");
}

KeywordSection::KeywordSection(QFormLayout* form, const SymbolImages& images, bool accept,
                               const QString& typed)
    : acceptInput(new QCheckBox(Corvane::tr("Accept input")))
    , keyword(new QLineEdit(typed))
    , help(new HelpButton(images, [] { return makePopoverText(guideText()); })) {
    // The check box row is added above the Keyword row; the label widget joins the caption and the
    // help button, whose popup shows guideText.
    acceptInput->setChecked(accept);
    keyword->setPlaceholderText(keywordPrompt());
    keyword->setObjectName(QStringLiteral("keyword"));
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(Corvane::tr("Keyword")));
    row->addWidget(help);
    form->addRow(acceptInput);
    form->addRow(label, keyword);
}

} // namespace corvane

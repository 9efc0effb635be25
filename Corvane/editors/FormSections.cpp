/*
 * Builds the two form sections that both command forms share, adding rows to a form layout the
 * caller supplies. BasicInfoSection adds the name, an optional description, an icon button and a
 * colour menu. A symbol picked in the icon picker flows back through setIcon, which redraws the
 * button and emits commandIconChanged. SearchTemplateSection adds the action-type radio pair and a
 * template field whose placeholder follows the checked action. It also adds a row of placeholder
 * buttons that copy a chunk to the pasteboard. Each section is a QObject parented to the layout,
 * and the form reads the section's public widget pointers directly.
 */
#include "editors/FormSections.h"

#include "Glyphwell/GlyphwellView.h"
#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "editors/FormParts.h"
#include "platform/Pasteboard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

// The QObject parent is the layout, so the section is deleted with it. images_ and picker_ are
// kept as references, so the caller's objects must outlive the section.
BasicInfoSection::BasicInfoSection(QFormLayout* form, const SymbolImages& images,
                                   const glyphwell::PickerServices& picker,
                                   const QString& commandName, const QString& commandDescription,
                                   const QString& icon, CommandIconColor commandIconColor,
                                   bool withDescription)
    : QObject(form)
    , name(new QLineEdit(commandName))
    , iconButton(new QPushButton)
    , iconColor(new QComboBox)
    , images_(images)
    , picker_(picker)
    , selectedColor_(color(commandIconColor)) {
    name->setObjectName(QStringLiteral("name"));
    form->addRow(Corvane::tr("Name"), name);
    // Without a description row, description stays nullptr, so callers must check it before use.
    if (withDescription) {
        description = new QLineEdit(commandDescription);
        description->setObjectName(QStringLiteral("description"));
        form->addRow(Corvane::tr("Description"), description);
    }

    iconButton->setObjectName(QStringLiteral("icon"));
    iconButton->setIconSize(QSize(20, 20));
    iconButton->setFixedWidth(44);
    // This emits commandIconChanged during construction, before anything can have connected to the
    // new section, so only later icon changes are heard.
    setIcon(icon);
    connect(iconButton, &QPushButton::clicked, this, &BasicInfoSection::showGlyphwell);
    auto* iconRow = new QWidget;
    auto* iconLayout = new QHBoxLayout(iconRow);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the icon button to the trailing edge of the row.
    iconLayout->addStretch();
    iconLayout->addWidget(iconButton);
    form->addRow(Corvane::tr("Icon"), iconRow);

    iconColor->setObjectName(QStringLiteral("iconColor"));
    // The menu rows follow the order of allCommandIconColors.
    for (CommandIconColor each : allCommandIconColors) {
        iconColor->addItem(symbolIcon(images, QStringLiteral("circle.fill"), color(each), 12),
                           localizedName(each));
    }
    // The enum's integer value is used as the row, so the enum's numeric order must match that
    // list's order; commandIconColor maps the row back through the same list.
    iconColor->setCurrentIndex(static_cast<int>(commandIconColor));
    form->addRow(Corvane::tr("Icon color"), iconColor);
}

CommandIconColor BasicInfoSection::commandIconColor() const {
    // A current index of -1 (QComboBox with no current item) becomes 0, the list's first colour.
    return allCommandIconColors.at(
        static_cast<std::size_t>(std::max(0, iconColor->currentIndex())));
}

void BasicInfoSection::setIcon(const QString& icon) {
    icon_ = icon;
    // The symbol is tinted with the button's text colour as it is at this call, drawn at 18
    // points.
    iconButton->setIcon(
        symbolIcon(images_, icon, iconButton->palette().color(QPalette::ButtonText), 18));
    iconButton->setToolTip(icon);
    emit commandIconChanged(icon);
}

void BasicInfoSection::showGlyphwell() {
    // sheet_ is a QPointer, so while the previous sheet object still exists a press opens no
    // second one.
    if (sheet_)
        return;
    // The picker sees this flag as "shown". When it sets the flag false, as a pick does, the
    // setter accepts the sheet, but only while the sheet is visible.
    showGlyphwell_ = true;
    // The view is built from getter and setter pairs bound to this section. The icon setter goes
    // through setIcon, so the button and the signal follow a pick. The colour pair only stores
    // selectedColor_ and never touches the Icon color menu.
    glyphwell::GlyphwellView view{
        {[this] { return showGlyphwell_; },
         [this](const bool& shown) {
             showGlyphwell_ = shown;
             if (!shown && sheet_ && sheet_->isVisible())
                 sheet_->accept(); // a pick closes the sheet
         }},
        {[this] { return icon_; }, [this](const QString& symbol) { setIcon(symbol); }},
        {[this] { return selectedColor_; }, [this](const QColor& c) { selectedColor_ = c; }},
        Corvane::tr("Command Icon"),
        false};
    // The sheet is parented to the window that holds the icon button, so it appears over the form.
    sheet_ = new glyphwell::GlyphwellSheet(picker_, std::move(view), iconButton->window());
    sheet_->open();
}

QString SearchTemplateSection::templatePrompt(TemplateActionType action) {
    // Copy gets the Markdown example; every other action, OpenLink included, gets the search URL
    // example.
    if (action == TemplateActionType::Copy)
        return Corvane::tr("Copy As Markdown: [{title}]({url})");
    return Corvane::tr("Google Search: https://www.google.com/search?q={input}");
}

SearchTemplateSection::SearchTemplateSection(QFormLayout* form, const SymbolImages& images,
                                             platform::Pasteboard& pasteboard,
                                             TemplateActionType action, const QString& typed)
    : QObject(form)
    , openLink(new QRadioButton(Corvane::translate(rawValue(TemplateActionType::OpenLink))))
    , copy(new QRadioButton(Corvane::translate(rawValue(TemplateActionType::Copy))))
    , templateText(new QLineEdit(typed))
    , help(new HelpButton(images, [] { return makeSearchCommandGuide(); }))
    , pasteboard_(pasteboard) {
    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(openLink);
    actionRow->addWidget(copy);
    actionRow->addStretch();
    // The group makes the two radios exclusive. It is parented to the row widget, so it is deleted
    // with it.
    auto* group = new QButtonGroup(actions);
    group->addButton(openLink);
    group->addButton(copy);
    (action == TemplateActionType::Copy ? copy : openLink)->setChecked(true);
    form->addRow(Corvane::tr("Action type"), actions);

    templateText->setObjectName(QStringLiteral("template"));
    // The starting prompt is taken from the action passed in; later ones come from the toggle
    // handler.
    templateText->setPlaceholderText(templatePrompt(action));
    form->addRow(Corvane::tr("Template"), templateText);
    // Only openLink is connected: in an exclusive pair, a switch in either direction toggles
    // openLink. The handler ignores the toggled argument and reads the action from the copy radio.
    connect(openLink, &QRadioButton::toggled, this, [this] {
        const TemplateActionType current = templateActionType();
        templateText->setPlaceholderText(templatePrompt(current));
        emit templateActionTypeChanged(current);
    });

    auto* chunks = new QWidget;
    auto* column = new QVBoxLayout(chunks);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(Corvane::tr("Copy template parameters")));
    heading->addStretch();
    heading->addWidget(help);
    column->addLayout(heading);
    auto* buttons = new QHBoxLayout;
    for (TemplateChunk chunk :
         {TemplateChunk::Input, TemplateChunk::Title, TemplateChunk::URL, TemplateChunk::URLHost,
          TemplateChunk::URLPath, TemplateChunk::URLQueryString}) {
        // Tool buttons size to their text, so the six fit the form's width.
        auto* button = new QToolButton;
        button->setText(bareName(chunk));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // chunk is captured by value, so each button copies its own placeholder.
        connect(button, &QToolButton::clicked, this, [this, chunk] { copyPlaceholder(chunk); });
        placeholderButtons.append(button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    // addRow with one widget spans both columns and has no label.
    form->addRow(chunks);
}

TemplateActionType SearchTemplateSection::templateActionType() const {
    // The action is judged from the copy radio alone: OpenLink whenever it is unchecked.
    return copy->isChecked() ? TemplateActionType::Copy : TemplateActionType::OpenLink;
}

void SearchTemplateSection::copyPlaceholder(TemplateChunk chunk) {
    pasteboard_.clearContents();
    // The placeholder put on the pasteboard is the chunk's raw value.
    pasteboard_.setString(rawValue(chunk));
}

} // namespace corvane

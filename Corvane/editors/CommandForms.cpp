/*
 * Builds the two command sheets on a shared frame. CommandForm lays out a title above a scrolling
 * form layout, and addButtonRow adds a Cancel and Save row. Each subclass adds its sections and
 * creates its form model with a callback that accepts the dialog. takeFieldValues copies widget
 * values into the model before checking or saving. Closing the sheet by any route emits finished,
 * which makes the model clear the editing command. The factories capture EditorServices by
 * reference.
 */
#include "editors/CommandForms.h"

#include "base/Localization.h"
#include "editors/ApplicationChooser.h"
#include "editors/EditorServices.h"
#include "editors/FormParts.h"
#include "editors/FormSections.h"
#include "platform/Queues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Small, word-wrapped text in the palette's placeholder colour, used for the availability
// description.
QLabel* descriptionLabel() {
    auto* label = new QLabel;
    QFont font = label->font();
    font.setPointSizeF(11);
    label->setFont(font);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

CommandForm::CommandForm(const QString& title, QSize size, QWidget* parent)
    : QDialog(parent)
    , title_(new FormTitle(title))
    , sections_(new QFormLayout) {
    platform::assertMainThread("CommandForm");
    // Window-modal blocks only the parent window. With a fixed size, sections taller than the
    // sheet scroll vertically inside the scroll area instead of enlarging the sheet.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedSize(size);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(sections_);
    column->addStretch(); // extra height goes below the sections, not between them
    sections_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    sections_->setContentsMargins(20, 12, 20, 12);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // A resizable widget lets the column follow the viewport width. With the horizontal bar off,
    // fields shrink to fit rather than scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(title_);
    layout->addWidget(scroll, 1);
}

// Must run after the CommandForm constructor has installed the QVBoxLayout that the cast below
// assumes. The row lands under the scroll area, so it stays in view while the sections scroll.
// Save is the default button and Cancel is not auto-default, so Return presses Save even when
// Cancel has focus.
void CommandForm::addButtonRow() {
    cancel_ = new QPushButton(Corvane::tr("Cancel"));
    save_ = new QPushButton(Corvane::tr("Save"));
    save_->setDefault(true);
    cancel_->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 5, 20, 0);
    row->addStretch();
    row->addWidget(cancel_);
    row->addWidget(save_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// The model's completion callback calls accept. A successful save therefore closes the sheet,
// which in turn runs the finished handler below.
SearchCommandForm::SearchCommandForm(EditorServices& services, const QString& title,
                                     QWidget* parent)
    : CommandForm(title, QSize(520, 530), parent)
    , model_(
          std::make_unique<SearchCommandFormModel>(services.searchCommands, [this] { accept(); })) {
    SearchCommandFormModel& m = *model_;
    basicInfo_ =
        new BasicInfoSection(sections(), services.images, services.picker, m.commandName,
                             m.commandDescription, m.commandIcon, m.commandIconColor, false);
    keyword_ =
        std::make_unique<KeywordSection>(sections(), services.images, m.acceptInput, m.keyword);
    template_ = new SearchTemplateSection(sections(), services.images, services.pasteboard,
                                          m.templateActionType, m.templateText);

    // The toggle starts from the model's stored value.
    fallback_ = new QCheckBox(Corvane::tr("As fallback search engine"));
    fallback_->setChecked(m.isFallbackSearchEngine);
    fallbackHelp_ = new HelpButton(services.images, [] {
        return makePopoverText(Corvane::tr("When no result is found in Corvane, you can "
                                           "continue to search the web with fallback search "
                                           "engine."));
    });
    auto* fallbackRow = new QWidget;
    auto* row = new QHBoxLayout(fallbackRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(fallback_);
    row->addWidget(fallbackHelp_);
    row->addStretch();
    sections()->addRow(fallbackRow);
    addButtonRow();

    // The toggle keeps its value while disabled for "Copy".
    auto followAction = [this, fallbackRow] {
        fallbackRow->setEnabled(template_->templateActionType() == TemplateActionType::OpenLink);
    };
    // Applied once now so that a loaded Copy command starts with the row disabled, then again on
    // every change of action type.
    followAction();
    connect(template_, &SearchTemplateSection::templateActionTypeChanged, this, followAction);

    auto refresh = [this] {
        takeFieldValues();
        saveButton()->setEnabled(!model_->isSaveDisabled());
    };
    // Run once so that Save matches the fields before any edit. After that, only name, icon and
    // template-text changes re-evaluate it.
    refresh();
    connect(basicInfo_->name, &QLineEdit::textChanged, this, refresh);
    connect(basicInfo_, &BasicInfoSection::commandIconChanged, this, refresh);
    connect(template_->templateText, &QLineEdit::textChanged, this, refresh);
    connect(cancelButton(), &QPushButton::clicked, this, [this] { model_->cancel(); });
    // Values are read again at click time, so the check also sees fields whose changes do not
    // trigger refresh, such as the keyword or the fallback toggle.
    connect(saveButton(), &QPushButton::clicked, this, [this] {
        takeFieldValues();
        if (!model_->isSaveDisabled())
            model_->save();
    });
    // finished fires for accept, reject and Escape alike, so the editing command is cleared
    // however the sheet closes.
    connect(this, &QDialog::finished, this, [this] { model_->clearEditingCommand(); });
}

// Captures services by reference, so they must outlive the returned function and every form it
// creates.
CommandForm::Factory SearchCommandForm::factory(EditorServices& services) {
    return [&services](QWidget* parent, const QString& title) -> CommandForm* {
        return new SearchCommandForm(services, title, parent);
    };
}

void SearchCommandForm::takeFieldValues() {
    SearchCommandFormModel& m = *model_;
    m.commandName = basicInfo_->name->text();
    m.commandIcon = basicInfo_->commandIcon();
    m.commandIconColor = basicInfo_->commandIconColor();
    m.acceptInput = keyword_->acceptInput->isChecked();
    m.keyword = keyword_->keyword->text();
    m.templateActionType = template_->templateActionType();
    m.templateText = template_->templateText->text();
    m.isFallbackSearchEngine = fallback_->isChecked();
}

// Same callback pattern as the search form. This model also receives the shared chooser and
// compiler.
ScriptCommandForm::ScriptCommandForm(EditorServices& services, const QString& title,
                                     QWidget* parent)
    : CommandForm(title, QSize(520, 600), parent)
    , services_(services)
    , model_(std::make_unique<ScriptCommandFormModel>(services.scriptCommands, services.chooser,
                                                      services.compiler, [this] { accept(); })) {
    ScriptCommandFormModel& m = *model_;
    basicInfo_ =
        new BasicInfoSection(sections(), services.images, services.picker, m.commandName,
                             m.commandDescription, m.commandIcon, m.commandIconColor, true);
    keyword_ =
        std::make_unique<KeywordSection>(sections(), services.images, m.acceptInput, m.keyword);

    auto* scriptBox = new QWidget;
    auto* scriptColumn = new QVBoxLayout(scriptBox);
    scriptColumn->setContentsMargins(0, 0, 0, 0);
    auto* scriptHeading = new QHBoxLayout;
    scriptHeading->addWidget(new QLabel(Corvane::tr("Apple Script")));
    scriptHeading->addStretch();
    scriptError_ = new QLabel;
    scriptError_->setObjectName(QStringLiteral("scriptError"));
    // Plain text, so the model's error message is shown literally and never parsed as rich text.
    scriptError_->setTextFormat(Qt::PlainText);
    scriptError_->setStyleSheet(QStringLiteral("color: #e0352b;"));
    scriptHeading->addWidget(scriptError_);
    scriptColumn->addLayout(scriptHeading);
    // Starts from the model's script. Every later edit is pushed back through setScript, connected
    // below.
    script_ = new QPlainTextEdit(m.script());
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(12);
    script_->setFont(mono);
    script_->setFixedHeight(90);
    scriptColumn->addWidget(script_);
    sections()->addRow(scriptBox);

    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    availability_ = new QButtonGroup(this);
    // Each button's id is the availability's integer value. idClicked maps that id back by
    // indexing allScriptAvailabilities, which works only while each value equals its position in
    // that list.
    for (ScriptAvailability each : allScriptAvailabilities) {
        auto* segment = new QPushButton(Corvane::translate(rawValue(each)));
        segment->setCheckable(true);
        segment->setChecked(each == m.availability());
        availability_->addButton(segment, static_cast<int>(each));
        segmentRow->addWidget(segment);
    }
    segmentRow->addStretch();
    sections()->addRow(Corvane::tr("Availability"), segments);

    auto* descriptionRow = new QWidget;
    auto* descriptionLayout = new QHBoxLayout(descriptionRow);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    description_ = descriptionLabel();
    description_->setText(m.availabilityDescription());
    selectApp_ = new QPushButton(Corvane::tr("Select App"));
    // Select App is shown only for the App availability: here at construction, and again after
    // each availability click.
    selectApp_->setVisible(m.availability() == ScriptAvailability::App);
    descriptionLayout->addWidget(description_, 1);
    descriptionLayout->addWidget(selectApp_);
    sections()->addRow(descriptionRow);
    addButtonRow();

    // Each edit is sent to the model, and the model's scriptErrorChanged signal then updates the
    // error label.
    connect(script_, &QPlainTextEdit::textChanged, this,
            [this] { model_->setScript(script_->toPlainText()); });
    connect(model_.get(), &ScriptCommandFormModel::scriptErrorChanged, this,
            [this] { scriptError_->setText(model_->scriptError()); });
    connect(availability_, &QButtonGroup::idClicked, this, [this](int id) {
        model_->setAvailability(allScriptAvailabilities.at(static_cast<std::size_t>(id)));
        selectApp_->setVisible(model_->availability() == ScriptAvailability::App);
    });
    connect(model_.get(), &ScriptCommandFormModel::availabilityDescriptionChanged, this,
            [this] { description_->setText(model_->availabilityDescription()); });
    connect(selectApp_, &QPushButton::clicked, this, &ScriptCommandForm::chooseApp);

    auto refresh = [this] {
        takeFieldValues();
        saveButton()->setEnabled(!model_->isSaveDisabled());
    };
    // Only name and icon changes re-run this check. Other fields reach the model at the next check
    // or when Save is pressed.
    refresh();
    connect(basicInfo_->name, &QLineEdit::textChanged, this, refresh);
    connect(basicInfo_, &BasicInfoSection::commandIconChanged, this, refresh);
    connect(cancelButton(), &QPushButton::clicked, this, [this] { model_->cancel(); });
    // Field values are copied first, so the model saves what the widgets currently show.
    connect(saveButton(), &QPushButton::clicked, this, [this] {
        takeFieldValues();
        model_->save();
    });
    connect(this, &QDialog::finished, this, [this] { model_->clearEditingCommand(); });
}

CommandForm::Factory ScriptCommandForm::factory(EditorServices& services) {
    return [&services](QWidget* parent, const QString& title) -> CommandForm* {
        return new ScriptCommandForm(services, title, parent);
    };
}

// Copies the fields the model does not already track. The script and availability reach the model
// through their own signal handlers.
void ScriptCommandForm::takeFieldValues() {
    ScriptCommandFormModel& m = *model_;
    m.commandName = basicInfo_->name->text();
    m.commandDescription = basicInfo_->description->text();
    m.commandIcon = basicInfo_->commandIcon();
    m.commandIconColor = basicInfo_->commandIconColor();
    m.acceptInput = keyword_->acceptInput->isChecked();
    m.keyword = keyword_->keyword->text();
}

void ScriptCommandForm::chooseApp() {
    // A free-standing panel, not a sheet; the choice arrives later.
    auto* panel =
        new QFileDialog(nullptr, QString(), services_.chooser.directory().applicationsFolder());
    // Deleted on close, since it has no parent to own it.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, Corvane::tr("Select App"));
    panel->setNameFilter(Corvane::tr("Applications (*.desktop)"));
    // The connection uses the chooser as its context, so it is dropped if the chooser is destroyed
    // first, yet it still delivers after this form has closed. choose's result is ignored, so
    // picking a file that is not an application leaves the choice unchanged.
    ApplicationChooser* chooser = &services_.chooser;
    connect(panel, &QFileDialog::fileSelected, chooser,
            [chooser](const QString& path) { chooser->choose(path); });
    panel->show();
}

} // namespace corvane

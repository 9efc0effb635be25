#pragma once

#include "editors/ScriptCommandFormModel.h"
#include "editors/SearchCommandFormModel.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane {

struct EditorServices;
class BasicInfoSection;
class FormTitle;
class HelpButton;
struct KeywordSection;
class SearchTemplateSection;

/// The frame of both command forms, shown as a window-modal sheet over a
/// pane: the title row, the grouped sections, and Cancel (Escape) and Save
/// (Return). However the sheet closes, the form's store has both editing
/// slots emptied (`finished` runs the form's clearing).
class CommandForm : public QDialog {
    Q_OBJECT
public:
    /// Makes a form of either kind over `parent`, titled `title`.
    using Factory = std::function<CommandForm*(QWidget* parent, const QString& title)>;

    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    FormTitle* formTitle() const { return title_; }

protected:
    CommandForm(const QString& title, QSize size, QWidget* parent);
    QFormLayout* sections() const { return sections_; }
    /// Adds the Cancel and Save row as the last section.
    void addButtonRow();

private:
    FormTitle* title_;
    QFormLayout* sections_;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

/// The sheet that creates or updates a search command.
class SearchCommandForm final : public CommandForm {
    Q_OBJECT
public:
    SearchCommandForm(EditorServices& services, const QString& title, QWidget* parent);
    static Factory factory(EditorServices& services);

    SearchCommandFormModel& model() { return *model_; }
    BasicInfoSection* basicInfo() const { return basicInfo_; }
    KeywordSection& keywordSection() const { return *keyword_; }
    SearchTemplateSection* templateSection() const { return template_; }
    QCheckBox* fallbackToggle() const { return fallback_; }
    HelpButton* fallbackHelp() const { return fallbackHelp_; }

private:
    void takeFieldValues();

    std::unique_ptr<SearchCommandFormModel> model_;
    BasicInfoSection* basicInfo_;
    std::unique_ptr<KeywordSection> keyword_;
    SearchTemplateSection* template_;
    QCheckBox* fallback_;
    HelpButton* fallbackHelp_;
};

/// The sheet that creates or updates an AppleScript command.
class ScriptCommandForm final : public CommandForm {
    Q_OBJECT
public:
    ScriptCommandForm(EditorServices& services, const QString& title, QWidget* parent);
    static Factory factory(EditorServices& services);

    ScriptCommandFormModel& model() { return *model_; }
    BasicInfoSection* basicInfo() const { return basicInfo_; }
    KeywordSection& keywordSection() const { return *keyword_; }
    QPlainTextEdit* scriptEditor() const { return script_; }
    QLabel* scriptError() const { return scriptError_; }
    QLabel* availabilityDescription() const { return description_; }
    QPushButton* selectAppButton() const { return selectApp_; }
    QButtonGroup* availability() const { return availability_; }

private:
    void takeFieldValues();
    void chooseApp();

    EditorServices& services_;
    std::unique_ptr<ScriptCommandFormModel> model_;
    BasicInfoSection* basicInfo_;
    std::unique_ptr<KeywordSection> keyword_;
    QPlainTextEdit* script_;
    QLabel* scriptError_;
    QButtonGroup* availability_;
    QLabel* description_;
    QPushButton* selectApp_;
};

} // namespace corvane

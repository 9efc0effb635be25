#pragma once

#include "Glyphwell/GlyphwellView.h"
#include "model/CommandIconColor.h"
#include "model/TemplateActionType.h"
#include "model/TemplateChunk.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace corvane {

class HelpButton;
class SymbolImages;

namespace platform {
class Pasteboard;
}

/// The first section of both forms: name, optional description, the icon
/// (chosen in the icon picker, shown in a window-modal sheet) and the icon
/// colour. The picker's colour is only handed back to the picker; the saved
/// colour is the "Icon color" menu's alone.
class BasicInfoSection final : public QObject {
    Q_OBJECT
public:
    BasicInfoSection(QFormLayout* form, const SymbolImages& images,
                     const glyphwell::PickerServices& picker, const QString& name,
                     const QString& description, const QString& icon, CommandIconColor iconColor,
                     bool withDescription);

    QString commandIcon() const { return icon_; }
    CommandIconColor commandIconColor() const;

    QLineEdit* name;
    QLineEdit* description = nullptr;
    QPushButton* iconButton;
    QComboBox* iconColor;

    /// Opens the icon picker sheet over the form.
    void showGlyphwell();
    glyphwell::GlyphwellSheet* glyphwellSheet() const { return sheet_; }

signals:
    void commandIconChanged(const QString& icon);

private:
    void setIcon(const QString& icon);

    const SymbolImages& images_;
    const glyphwell::PickerServices& picker_;
    QString icon_;
    QColor selectedColor_;
    bool showGlyphwell_ = false;
    QPointer<glyphwell::GlyphwellSheet> sheet_;
};

/// The search form's template section: the action type, the template field
/// whose prompt follows the action type, the guide's help button and one
/// button per common placeholder that copies it to the pasteboard.
class SearchTemplateSection final : public QObject {
    Q_OBJECT
public:
    /// The template field's prompt for `action`.
    static QString templatePrompt(TemplateActionType action);

    SearchTemplateSection(QFormLayout* form, const SymbolImages& images,
                          platform::Pasteboard& pasteboard, TemplateActionType action,
                          const QString& templateText);

    TemplateActionType templateActionType() const;
    /// Empties the pasteboard, then puts the chunk's placeholder on it.
    void copyPlaceholder(TemplateChunk chunk);

    QRadioButton* openLink;
    QRadioButton* copy;
    QLineEdit* templateText;
    HelpButton* help;
    QList<QToolButton*> placeholderButtons;

signals:
    void templateActionTypeChanged(TemplateActionType action);

private:
    platform::Pasteboard& pasteboard_;
};

} // namespace corvane

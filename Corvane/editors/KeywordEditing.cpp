/*
 * Keeps keyword table edits in normalised form while typing and writes each edit to the model at
 * once. The validator rewrites the text, and every textEdited from the editor commits it.
 */
#include "editors/KeywordEditing.h"

#include "editors/CommandEditing.h"

#include <QLineEdit>

namespace corvane {

QValidator::State KeywordValidator::validate(QString& input, int& position) const {
    const QString before = normalizedKeyword(input.left(position));
    input = normalizedKeyword(input);
    // The cursor goes to the length of the normalised text left of it, capped by the new length. A
    // dropped space before the cursor therefore moves it back by one.
    position = static_cast<int>(std::min(before.size(), input.size()));
    // The validator never rejects input; it only rewrites it.
    return Acceptable;
}

QWidget* KeywordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("keywordEditor"));
    editor->setFrame(false);
    editor->setValidator(new KeywordValidator(editor));
    // createEditor is const, but connecting commitData needs a non-const delegate.
    auto* self = const_cast<KeywordDelegate*>(this);
    connect(editor, &QLineEdit::textEdited, self,
            [self, editor] { emit self->commitData(editor); });
    return editor;
}

void KeywordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<QLineEdit*>(editor);
    const QString keyword = index.data(Qt::EditRole).toString();
    if (field->text() != keyword) // an edit written through comes back unchanged
        field->setText(keyword);
}

} // namespace corvane

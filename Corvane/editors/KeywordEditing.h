#pragma once

#include <QStyledItemDelegate>
#include <QValidator>

namespace corvane {

/// Keeps a keyword field in its stored form while it is typed in: upper-case,
/// no whitespace or line breaks; the cursor stays after what was typed.
class KeywordValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

/// The keyword column's in-place editor: every edit is written through to
/// the model (and so to the store) at once, while the editor keeps its focus.
class KeywordDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

} // namespace corvane

#pragma once

#include <QTextEdit>

namespace corvane {

/// Read-only plain text that reads like a label but never grows past what a
/// screen holds: it wraps at word boundaries and, where a word is wider than
/// the view, inside the word; past `maximumLines` lines it scrolls within
/// itself. Text is never read as markup. It can be selected and copied.
class WrappingTextView final : public QTextEdit {
    Q_OBJECT
public:
    WrappingTextView(const QString& text, int maximumLines, QWidget* parent = nullptr);

    /// The text as shown.
    QString text() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    /// The height of `lines` lines of text with the view's margins.
    int heightOfLines(int lines) const;

    int maximumLines_;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

} // namespace corvane

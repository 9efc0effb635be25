#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QFormLayout;
class QCheckBox;
class QLineEdit;

namespace corvane {

class SymbolImages;

/// A symbol image as an icon, drawn in the widget's text colour.
QIcon symbolIcon(const SymbolImages& images, const QString& name, const QColor& tint,
                 qreal pointSize = 14);

/// The title row of both command forms: the title in bold 13-point type, as
/// given (never translated here), over a divider line.
class FormTitle final : public QWidget {
    Q_OBJECT
public:
    explicit FormTitle(const QString& title, QWidget* parent = nullptr);
    QString title() const;

private:
    QLabel* label_;
};

/// A popover: a frameless popup shown above its anchor (its arrow side on the
/// bottom edge), closed by a click outside it or Escape.
class Popover final : public QFrame {
    Q_OBJECT
public:
    /// Takes `content` as its only child.
    explicit Popover(QWidget* content, QWidget* parent = nullptr);
    /// Shows the popover above `anchor`, horizontally centred on it.
    void showAbove(QWidget* anchor);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
};

/// The padded help text of a form's popover: 360 points wide, wrapping, on
/// the text background colour. `key` is looked up in the string table.
QWidget* makePopoverText(const QString& key);

/// The search command guide: the example page, its placeholders and example
/// templates, 480 points wide.
QWidget* makeSearchCommandGuide();

/// The small "?" help button beside a label. Each press toggles the popover
/// made by `makeContent`: a press while it is open closes it.
class HelpButton final : public QToolButton {
    Q_OBJECT
public:
    HelpButton(const SymbolImages& images, std::function<QWidget*()> makeContent,
               QWidget* parent = nullptr);
    /// Whether the popover is shown now.
    bool isPopoverShown() const;
    Popover* popover() const { return popover_; }

private:
    void toggle();

    std::function<QWidget*()> makeContent_;
    Popover* popover_ = nullptr;
};

/// The keyword section of both forms: the "Accept input" switch and the
/// keyword field (typed text kept as it is; the form normalises on Save).
struct KeywordSection {
    static QString keywordPrompt();
    static QString guideText();
    /// Adds the two rows to `form`.
    KeywordSection(QFormLayout* form, const SymbolImages& images, bool acceptInput,
                   const QString& keyword);

    QCheckBox* acceptInput;
    QLineEdit* keyword;
    HelpButton* help;
};

} // namespace corvane

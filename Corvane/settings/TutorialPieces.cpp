/*
 * Builds the pieces shared by the quick-start and tips pages: the two-line header, section titles,
 * bulleted list lines and the Done row. Fonts are scaled from each widget's own body size. List
 * lines use a bullet column listItemHang wide, and the header and titles take the same amount as a
 * left margin so that all text lines up.
 */
#include "settings/TutorialPieces.h"

#include "base/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QFont sizedFont(const QWidget* widget, qreal points, QFont::Weight weight) {
    QFont font = widget->font();
    // Scales against a 13-point body: with a 10-point body font, 32 becomes 32 × 10 / 13 ≈ 24.6
    // points and 22 becomes about 16.9.
    font.setPointSizeF(points * widget->font().pointSizeF() / 13);
    font.setWeight(weight);
    return font;
}

void useSecondaryColour(QLabel* label) {
    QPalette palette = label->palette();
    // A label on a Base background draws with Text, elsewhere with WindowText.
    const QColor colour = palette.color(QPalette::PlaceholderText);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

} // namespace

QWidget* makeTutorialHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("TutorialHeader"));
    auto* column = new QVBoxLayout(header);
    // The left margin equals the bullet column's width, so the header's text starts where the list
    // text does.
    column->setContentsMargins(listItemHang, 0, 0, tutorialHeaderPadding);
    column->setSpacing(0);
    auto* welcome = new QLabel(Corvane::tr("Welcome to Corvane"), header);
    welcome->setObjectName(QStringLiteral("welcome"));
    welcome->setFont(sizedFont(welcome, 32, QFont::Thin));
    auto* subtitle = new QLabel(Corvane::tr("A command palette for your browsers."), header);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(sizedFont(subtitle, 22, QFont::Medium));
    useSecondaryColour(subtitle);
    column->addWidget(welcome);
    column->addWidget(subtitle);
    return header;
}

QLabel* makeTutorialSectionTitle(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("TutorialSectionTitle"));
    label->setFont(sizedFont(label, 22, QFont::Medium));
    label->setContentsMargins(listItemHang, 4, 0, 4);
    return label;
}

QWidget* makeListItem(const QString& text, QWidget* parent, bool markdown) {
    auto* item = new QWidget(parent);
    item->setObjectName(QStringLiteral("ListItem"));
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* bullet = new QLabel(QStringLiteral("\u2022"), item);
    bullet->setContentsMargins(2, 0, 5, 0);
    // A fixed bullet width of listItemHang makes every item's text start at the same offset.
    bullet->setFixedWidth(listItemHang);
    bullet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* label = new QLabel(text, item);
    label->setObjectName(QStringLiteral("listItemText"));
    label->setTextFormat(markdown ? Qt::MarkdownText : Qt::PlainText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // its wrapped height
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Only mouse selection is allowed, so the text can be copied but Markdown links cannot be
    // clicked.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(bullet, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return item;
}

QWidget* makeDoneRow(QWidget* page, std::function<void()> done) {
    auto* rowWidget = new QWidget(page);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 6, 0, 0);
    row->addStretch(1);
    auto* button = new QPushButton(Corvane::tr("Done"), rowWidget);
    button->setObjectName(QStringLiteral("done"));
    button->setDefault(true);
    button->setAutoDefault(true);
    // The row widget is the context of the connection, so done stops being called once the row is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, rowWidget, std::move(done));
    row->addWidget(button);
    return rowWidget;
}

} // namespace corvane

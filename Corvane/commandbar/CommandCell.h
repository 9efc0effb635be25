#pragma once

#include "base/SymbolImages.h"
#include "commandbar/CommandImageView.h"
#include "commandbar/KeywordBadge.h"
#include "model/Command.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPalette;

namespace corvane {

class CommandCellIcons;

/// One row of the command bar's result list: an icon at the left (a symbol
/// chosen by the row's kind, the frontmost application's icon for menu
/// items, or a site's favicon in a squircle), the name over the description,
/// the keyword badge (the row's keyword, a menu item's shortcut or the run
/// hint ⌘1 to ⌘8) and a narrow check-mark column at the right.
///
/// A cell is kept and reused for other rows: `prepareForReuse`, then
/// `configure`. Its parts are plain state that `paint` draws, so tests read
/// them directly. A favicon download started for one row lands only while the
/// icon view still waits for that favicon. Main thread only.
class CommandCell final : public std::enable_shared_from_this<CommandCell> {
public:
    /// A text of the cell, drawn as plain text.
    struct Label {
        QString text;
        QColor textColor;
        bool hidden = false;
    };
    /// The box drawn round the keyword.
    struct KeywordWrapper {
        bool hidden = true;
        QColor borderColor;
    };
    /// Where the parts of a cell go within its bounds.
    struct Layout {
        QRectF icon;
        QRectF name;
        QRectF description;
        QRectF keywordBox;
        QRectF keywordText;
        QRectF checkmark;
    };

    /// The cell's identifier in the table.
    static inline const QString identifier = QStringLiteral("commandCell");
    /// Every symbol icon is drawn at 24 points, regular weight.
    static constexpr SymbolConfiguration symbolConfiguration{24, SymbolWeight::Regular};
    /// Widths of the check-mark column when the bar lists menu items, and when not.
    static constexpr qreal checkmarkColumnWidth = 16;
    static constexpr qreal collapsedCheckmarkColumnWidth = 1;
    /// The favicon mask's rectangle in the icon view.
    static constexpr QRectF faviconMaskRect{0, 0, 30, 30};
    /// The page that fills a search template's page placeholders when only
    /// its site's favicon is wanted.
    static inline const QString sampleFaviconPageURL = QStringLiteral("https://www.wikipedia.org/");

    /// `icons` may be null: then no favicon or application icon is looked up.
    CommandCell(const SymbolImages& symbols, CommandCellIcons* icons);

    // --- the cell's parts ----------------------------------------------------

    CommandImageView iconImageView;
    Label commandNameLabel;
    Label commandDescriptionLabel;
    Label commandKeywordLabel;
    /// The check mark of a checked menu item ("✓").
    Label commandCheckmarkLabel{QStringLiteral("✓"), {}, true};
    KeywordWrapper commandKeywordWrapper;
    /// The keyword label's tabbed text (set when the keyword is not empty).
    KeywordAttributedString keywordText;
    /// The width of the check-mark column.
    qreal checkmarkLabelWidth = checkmarkColumnWidth;
    /// The command last given to `configure`.
    std::optional<Command> command;

    /// Colours of the normal style, from the palette (`viewDidMoveToSuperview`).
    QColor keywordBorderColor;
    QColor commandNameColor;
    QColor commandSecondayColor;

    /// Called when a downloaded favicon changes what the cell shows.
    std::function<void()> needsDisplay;

    // --- the cell's life ---------------------------------------------------

    /// Takes the label and border colours of `palette` and gives the labels
    /// their colours: label colour for name and check mark, the secondary label
    /// colour for description and keyword, the separator colour for the box.
    void viewDidMoveToSuperview(const QPalette& palette);
    /// Forgets the favicon of the previous row and its mask.
    void prepareForReuse();
    /// Shows `command`: texts, keyword badge, check-mark column (16 wide when
    /// `showsCheckmarkColumn`, else 1 and hidden), and the icon and tint of its
    /// kind; rows with a site look up its favicon.
    void configure(const Command& command, const std::optional<QIcon>& frontmostAppIcon,
                   bool showsCheckmarkColumn);
    /// White texts, icon and a light keyword border for the selected row; a
    /// menu item's icon and a shown favicon are left alone.
    void applySelectedStyle();
    /// The colours of an unselected row, icon and tint as `configure` sets
    /// them; a menu item's icon and a shown favicon are left alone.
    void applyNormalStyle();

    /// The favicon of a history, bookmark or tab row: its address (the
    /// description, parsed strictly) with its host as identifier.
    void loadURLCommandFavicon(const Command& command);
    /// The favicon of a search command's site, from its http(s) template with
    /// the sample page and an empty input filled in.
    void loadSearchCommandFavicon(const Command& command);
    /// Shows the icon of the application that opens a URL that is not http(s),
    /// else the favicon stored under `identifier` (masked), else starts its
    /// download and shows it when it arrives while still wanted.
    void loadFavicon(const QString& url, const QString& identifier);

    // --- drawing -----------------------------------------------------------

    /// Draws the cell into `bounds` (the row's rectangle).
    void paint(QPainter& painter, const QRectF& bounds) const;
    /// The layout of a cell in `bounds` with a keyword text `keywordWidth` wide
    /// (0: no badge), a check-mark column `checkmarkWidth` wide, and a
    /// description line or not.
    static Layout layout(const QRectF& bounds, qreal keywordWidth, qreal checkmarkWidth,
                         bool hasDescription);

    /// The fonts of the name and the description.
    static QFont nameFont();
    static QFont descriptionFont();
    /// A title cut to `width` at its end, and a description (usually an
    /// address) cut in its middle so that its start and end stay readable.
    static QString elidedName(const QString& name, qreal width);
    static QString elidedDescription(const QString& description, qreal width);

    // --- the row's command --------------------------------------------------

    /// The run hint of row `row` (0-based): "⌘" and the digit row + 1, with a
    /// blank between for a menu item; none from row 8 on.
    static std::optional<QString> runHint(int row, CommandType type);
    /// What the cell of row `row` shows for `command`: a menu item's own
    /// "⌘ digit" shortcut is dropped (it would read as a run hint); outside
    /// input mode a row without keyword among the first eight gets its run
    /// hint; in input mode the waiting command's description becomes its
    /// template with the field's trimmed text filled in.
    static Command preparedCommand(Command command, int row, bool isAcceptingInput,
                                   const QString& searchText);

private:
    /// The icon and (when `withTint`) the tint of the command's kind; false
    /// when the kind needs a source record the command lacks.
    bool setIconAndTint(const Command& command, const std::optional<QIcon>& frontmostAppIcon,
                        bool withTint);
    /// Whether the icon view keeps its image through style changes: a menu
    /// item's, and a favicon or application icon shown for a row's address.
    bool keepsImage(const Command& command) const;
    void showFavicon(const QImage& image);

    const SymbolImages& symbols_;
    CommandCellIcons* icons_;
    std::optional<QIcon> frontmostAppIcon_;
};

} // namespace corvane

/*
 * Builds and draws one row of the command bar's result list. `configure` copies a `Command` into
 * plain label, badge and icon state, picks the icon through `setIconAndTint`, and for history,
 * bookmark, tab and search rows starts a favicon lookup through `CommandCellIcons`. `paint` asks
 * the static `layout` for rectangles and draws that state. `applySelectedStyle` and
 * `applyNormalStyle` recolour the labels and re-set symbol icons unless `keepsImage` says the
 * shown image must stay. They rely on `viewDidMoveToSuperview` having stored the normal colours
 * first. `preparedCommand` and `runHint` adjust a row's `Command` before it reaches `configure`.
 */
#include "commandbar/CommandCell.h"

#include "base/AppFacts.h"
#include "commandbar/CommandCellIcons.h"
#include "model/CommandIconColor.h"
#include "model/SearchCommand+Template.h"
#include "model/URLCommand.h"
#include "model/UrlComponents.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace corvane {
namespace {

/// The secondary label and separator colours are the label colour, faded.
QColor faded(QColor color, qreal alpha) {
    // The colour arrives by value, so the caller's colour keeps its alpha; the label colour faded
    // to 0.55 keeps its RGB and is drawn at 55% opacity.
    color.setAlphaF(float(alpha));
    return color;
}

// Replaces the faded keyword border on a selected row: an opaque grey with every channel at 200 of
// 255, which stays visible next to white text.
const QColor selectedKeywordBorderColor = QColor::fromRgbF(200 / 255.f, 200 / 255.f, 200 / 255.f);

/// Horizontal room at each side of the cell: the selection's inset and a margin.
constexpr qreal sideInset = 20;
// Space between the icon's right edge and the start of the name and description.
constexpr qreal iconTextGap = 10;
// The keyword box is this tall and centred on the row's middle, whatever the row's height.
constexpr qreal badgeHeight = 22;
constexpr qreal badgeLeftPadding = 6;
/// The last slot of a badge already ends in the gap between slots.
constexpr qreal badgeRightPadding = 4;
// Space between the keyword box and the check-mark column, or between the text and that column
// when there is no badge.
constexpr qreal badgeGap = 6;
// Space between the end of the name and description and the keyword box.
constexpr qreal textBadgeGap = 10;

} // namespace

// `symbols_` is held by reference, so the `SymbolImages` must outlive the cell.
CommandCell::CommandCell(const SymbolImages& symbols, CommandCellIcons* icons)
    : symbols_(symbols)
    , icons_(icons) {}

// The three stored colours are read again by `applyNormalStyle`, so this must run before a row is
// first deselected.
void CommandCell::viewDidMoveToSuperview(const QPalette& palette) {
    const QColor label = palette.color(QPalette::WindowText);
    commandNameColor = label;
    commandSecondayColor = faded(label, 0.55);
    keywordBorderColor = faded(label, 0.18);
    commandNameLabel.textColor = commandNameColor;
    commandCheckmarkLabel.textColor = commandNameColor;
    commandKeywordLabel.textColor = commandSecondayColor;
    commandDescriptionLabel.textColor = commandSecondayColor;
    commandKeywordWrapper.borderColor = keywordBorderColor;
}

// Clearing the identifier makes a download still pending for the previous row fail its identifier
// check in `loadFavicon`'s callback, so its icon is dropped.
void CommandCell::prepareForReuse() {
    iconImageView.faviconIdentifier.reset();
    iconImageView.removeLayer();
}

void CommandCell::configure(const Command& newCommand, const std::optional<QIcon>& frontmostAppIcon,
                            bool showsCheckmarkColumn) {
    command = newCommand;
    frontmostAppIcon_ = frontmostAppIcon;
    commandNameLabel.text = newCommand.name;
    commandKeywordLabel.text = newCommand.keyword;
    // A hidden wrapper makes `paint` pass a keyword width of 0, so the text runs up to the
    // check-mark column.
    commandKeywordWrapper.hidden = newCommand.keyword.isEmpty();
    commandDescriptionLabel.text = newCommand.description;
    // First guess: only menu items may show the mark; the menu-item case below narrows this to
    // checked items.
    commandCheckmarkLabel.hidden = newCommand.type != CommandType::MenuItem;
    iconImageView.removeLayer();
    keywordText = newCommand.keyword.isEmpty() ? KeywordAttributedString{}
                                               : KeywordBadge::keywordAttributedString(newCommand);
    if (showsCheckmarkColumn) {
        // The column is 16 wide when the bar lists menu items; otherwise it is 1 wide and the mark
        // is hidden whatever the item says.
        checkmarkLabelWidth = checkmarkColumnWidth;
    } else {
        checkmarkLabelWidth = collapsedCheckmarkColumnWidth;
        commandCheckmarkLabel.hidden = true;
    }
    // When the kind's source record is missing, configuring stops here: the texts are set, but no
    // check mark is refined and no favicon is looked up.
    if (!setIconAndTint(newCommand, frontmostAppIcon, true))
        return;
    switch (newCommand.type) {
    case CommandType::MenuItem:
        // A collapsed column stays hidden: a mark one point wide would read as a smudge.
        if (const auto* item = newCommand.representedAs<menuloom::AppCommand>())
            commandCheckmarkLabel.hidden = !item->withCheckmark || !showsCheckmarkColumn;
        break;
    case CommandType::History:
    case CommandType::Bookmark:
    case CommandType::Tab:
        // The symbol set above stays visible until a cached or downloaded favicon replaces it.
        loadURLCommandFavicon(newCommand);
        break;
    case CommandType::Search:
        loadSearchCommandFavicon(newCommand);
        break;
    default:
        break;
    }
}

bool CommandCell::setIconAndTint(const Command& row, const std::optional<QIcon>& frontmostAppIcon,
                                 bool withTint) {
    // With `withTint` false the tint is left as it is, so a white tint set by `applySelectedStyle`
    // survives the symbol change.
    const auto symbol = [&](const QString& name, const QColor& tint) {
        iconImageView.setSymbol(name, symbolConfiguration);
        if (withTint)
            iconImageView.setContentTintColor(tint);
    };
    switch (row.type) {
    case CommandType::BuiltIn: {
        const auto* builtIn = row.representedAs<BuiltInCommand>();
        if (!builtIn)
            return false;
        if (*builtIn == BuiltInCommand::CopyPageURL)
            symbol(QStringLiteral("safari.fill"), color(CommandIconColor::Blue));
        else
            symbol(QStringLiteral("m.circle.fill"), color(CommandIconColor::Brown));
        return true;
    }
    case CommandType::Utility:
        if (!row.representedAs<UtilityCommand>())
            return false;
        symbol(QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), accentTintColor());
        return true;
    // A menu item passes its colour straight to `setSymbol` and ignores `withTint`; it never
    // returns false.
    case CommandType::MenuItem:
        if (frontmostAppIcon)
            iconImageView.setIcon(*frontmostAppIcon);
        else
            iconImageView.setSymbol(QStringLiteral("filemenu.and.selection"), symbolConfiguration,
                                    color(CommandIconColor::Purple));
        return true;
    case CommandType::History:
        symbol(QStringLiteral("arrow.counterclockwise.circle.fill"),
               color(CommandIconColor::Orange));
        return true;
    case CommandType::Bookmark:
        symbol(QStringLiteral("star.square.fill"), accentTintColor());
        return true;
    case CommandType::Tab:
        symbol(QStringLiteral("macwindow"), accentTintColor());
        return true;
    case CommandType::Search: {
        const auto* search = row.representedAs<SearchCommand>();
        if (!search)
            return false;
        symbol(search->icon, color(search->iconColor));
        return true;
    }
    case CommandType::AppleScript: {
        const auto* script = row.representedAs<AppleScriptCommand>();
        if (!script)
            return false;
        symbol(script->icon, color(script->iconColor));
        return true;
    }
    }
    // Reached only for a type value outside the cases above.
    return false;
}

// BuiltIn, Utility and AppleScript rows fall to `default` and are always re-set on a style change.
bool CommandCell::keepsImage(const Command& row) const {
    switch (row.type) {
    case CommandType::MenuItem:
        return true;
    case CommandType::History:
    case CommandType::Bookmark:
    case CommandType::Tab:
    case CommandType::Search:
        // Only a favicon or application icon that is shown; while its download
        // is pending the row shows its symbol, which must follow the selection
        // (a white symbol left on an unselected row would vanish).
        return iconImageView.faviconIdentifier.has_value() &&
               !std::holds_alternative<CommandImageView::Symbol>(iconImageView.content());
    default:
        return false;
    }
}

void CommandCell::applySelectedStyle() {
    for (Label* label : {&commandNameLabel, &commandDescriptionLabel, &commandKeywordLabel,
                         &commandCheckmarkLabel})
        label->textColor = Qt::white;
    commandKeywordWrapper.borderColor = selectedKeywordBorderColor;
    // The tint is set before the symbol is re-set with `withTint` false, so no other tint is
    // applied later in this call.
    iconImageView.setContentTintColor(Qt::white);
    if (command && !keepsImage(*command))
        setIconAndTint(*command, frontmostAppIcon_, false);
}

void CommandCell::applyNormalStyle() {
    commandNameLabel.textColor = commandNameColor;
    commandCheckmarkLabel.textColor = commandNameColor;
    commandDescriptionLabel.textColor = commandSecondayColor;
    commandKeywordLabel.textColor = commandSecondayColor;
    commandKeywordWrapper.borderColor = keywordBorderColor;
    // A cell that was never configured has no command, so only its colours change.
    if (command && !keepsImage(*command))
        setIconAndTint(*command, frontmostAppIcon_, true);
}

void CommandCell::loadURLCommandFavicon(const Command& row) {
    // Only records that satisfy `URLCommand` give a host; any other record yields none and no
    // lookup starts.
    const std::optional<QString> host = std::visit(
        [](const auto& record) -> std::optional<QString> {
            if constexpr (URLCommand<std::decay_t<decltype(record)>>)
                return record.host();
            else
                return std::nullopt;
        },
        row.representedObject);
    // The description is used as the page address and must parse; the host, not the full address,
    // identifies the favicon, so pages on one site share it.
    if (!host || !UrlComponents::parse(row.description))
        return;
    loadFavicon(row.description, *host);
}

void CommandCell::loadSearchCommandFavicon(const Command& row) {
    const auto* search = row.representedAs<SearchCommand>();
    // The prefix test is case-sensitive; other templates keep their symbol.
    if (!search || !(search->templateText.startsWith(QLatin1String("http://")) ||
                     search->templateText.startsWith(QLatin1String("https://"))))
        return;
    const QString url = fillInputPlaceholder(
        QString(), fillPagePlaceholders(search->templateText, QString(), sampleFaviconPageURL));
    const std::optional<UrlComponents> parsed = UrlComponents::parse(url);
    if (!parsed || !parsed->host() || parsed->host()->isEmpty())
        return;
    loadFavicon(url, *parsed->host());
}

void CommandCell::loadFavicon(const QString& url, const QString& faviconIdentifier) {
    // Without icon sources the identifier is never set, so `keepsImage` stays false and the symbol
    // follows the selection.
    if (!icons_)
        return;
    // The identifier is set before any lookup, so the callback below can tell whether the cell
    // still wants this favicon.
    iconImageView.faviconIdentifier = faviconIdentifier;
    // Any address not starting with "http" after lowering, such as a file address, first asks for
    // the application that opens it; if there is none, it falls through to the favicon cache.
    if (!url.toLower().startsWith(QLatin1String("http"))) {
        if (const std::optional<QIcon> application = icons_->applicationIconForURL(url)) {
            iconImageView.setIcon(*application);
            return;
        }
    }
    // A cached favicon is shown at once, with no `needsDisplay` call, since `configure` runs
    // before the row is drawn.
    if (const std::optional<QImage> cached = icons_->cachedFavicon(faviconIdentifier)) {
        showFavicon(*cached);
        return;
    }
    // The cell may be reused for another row before the download ends; the
    // identifier it waits for then differs and the late icon is dropped.
    std::weak_ptr<CommandCell> weak = weak_from_this();
    icons_->downloadFavicon(
        url, faviconIdentifier, [weak, faviconIdentifier](std::optional<QImage> icon) {
            const std::shared_ptr<CommandCell> cell = weak.lock();
            if (!cell || cell->iconImageView.faviconIdentifier != faviconIdentifier)
                return;
            if (icon)
                cell->showFavicon(*icon);
            else
                cell->iconImageView.faviconIdentifier.reset();
            // `needsDisplay` is optional; without it the favicon shows at the next repaint.
            if (cell->needsDisplay)
                cell->needsDisplay();
        });
}

void CommandCell::showFavicon(const QImage& image) {
    iconImageView.setImage(image);
    // The image is masked to the 30 by 30 `faviconMaskRect` in the icon view.
    iconImageView.setMask(faviconMaskRect);
}

// --- drawing -------------------------------------------------------------------

QFont CommandCell::nameFont() {
    // A font is built on each call; `layout` and `paint` both use these, so the heights measured
    // match the text drawn.
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

QFont CommandCell::descriptionFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

QString CommandCell::elidedName(const QString& name, qreal width) {
    // Long titles keep their start and end in an ellipsis.
    return QFontMetricsF(nameFont()).elidedText(name, Qt::ElideRight, width);
}

QString CommandCell::elidedDescription(const QString& description, qreal width) {
    // The middle is cut, so an address keeps its scheme and host and its last path part.
    return QFontMetricsF(descriptionFont()).elidedText(description, Qt::ElideMiddle, width);
}

CommandCell::Layout CommandCell::layout(const QRectF& bounds, qreal keywordWidth,
                                        qreal checkmarkWidth, bool hasDescription) {
    Layout result;
    const qreal centreY = bounds.center().y();
    // Example: bounds (0,0,400,44) give centre 22 and an icon at x 20, vertically centred.
    result.icon = QRectF(bounds.left() + sideInset, centreY - CommandImageView::side / 2.0,
                         CommandImageView::side, CommandImageView::side);
    const qreal right = bounds.right() - sideInset;
    result.checkmark =
        QRectF(right - checkmarkWidth, bounds.top(), checkmarkWidth, bounds.height());
    // Example continued: right is 380 and the check mark is (364,0,16,44); with a keyword 30 wide
    // the box is 6+30+4 = 40 wide at x 318, y 11, and the text ends at 308.
    qreal textRight = result.checkmark.left() - badgeGap;
    if (keywordWidth > 0) {
        const qreal boxWidth = badgeLeftPadding + keywordWidth + badgeRightPadding;
        result.keywordBox = QRectF(result.checkmark.left() - badgeGap - boxWidth,
                                   centreY - badgeHeight / 2, boxWidth, badgeHeight);
        // The text rectangle is the box without its padding, here 30 wide from x 324.
        result.keywordText = result.keywordBox.adjusted(badgeLeftPadding, 0, -badgeRightPadding, 0);
        textRight = result.keywordBox.left() - textBadgeGap;
    }
    const qreal textLeft = result.icon.right() + iconTextGap;
    // Clamped so that narrow bounds give an empty rather than negative text width.
    const qreal width = std::max<qreal>(0, textRight - textLeft);
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const qreal descriptionHeight = QFontMetricsF(descriptionFont()).height();
    if (hasDescription) {
        // Name and description are centred as one block with a 1-point gap between the lines.
        const qreal top = centreY - (nameHeight + descriptionHeight + 1) / 2;
        result.name = QRectF(textLeft, top, width, nameHeight);
        result.description = QRectF(textLeft, top + nameHeight + 1, width, descriptionHeight);
    } else {
        result.name = QRectF(textLeft, centreY - nameHeight / 2, width, nameHeight);
    }
    return result;
}

void CommandCell::paint(QPainter& painter, const QRectF& bounds) const {
    const bool hasDescription = !commandDescriptionLabel.text.isEmpty();
    const qreal keywordWidth = commandKeywordWrapper.hidden ? 0 : keywordText.width();
    const Layout parts = layout(bounds, keywordWidth, checkmarkLabelWidth, hasDescription);

    // `save` and `restore` bracket all changes, so the caller's pen, brush, font and hints are
    // unchanged afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    iconImageView.paint(painter, parts.icon, symbols_);

    painter.setFont(nameFont());
    painter.setPen(commandNameLabel.textColor);
    painter.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elidedName(commandNameLabel.text, parts.name.width()));
    if (hasDescription) {
        painter.setFont(descriptionFont());
        painter.setPen(commandDescriptionLabel.textColor);
        painter.drawText(
            parts.description, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            elidedDescription(commandDescriptionLabel.text, parts.description.width()));
    }

    if (!commandKeywordWrapper.hidden) {
        painter.setPen(QPen(commandKeywordWrapper.borderColor, 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half a point so the 1-wide stroke stays inside the box and falls on whole
        // pixels.
        painter.drawRoundedRect(parts.keywordBox.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setFont(KeywordBadge::shortcutFont());
        painter.setPen(commandKeywordLabel.textColor);
        const QList<qreal> positions = KeywordBadge::piecePositions(keywordText);
        for (qsizetype i = 0; i < keywordText.pieces.size(); ++i) {
            // The piece's own width, so that no piece is cut to one slot.
            const QString& piece = keywordText.pieces.at(i);
            // Each piece starts at its own offset from the keyword text's left edge; the extra
            // point and `TextDontClip` keep its last glyph whole.
            const QRectF place(parts.keywordText.left() + positions.at(i), parts.keywordText.top(),
                               KeywordBadge::keywordPieceWidth(piece) + 1,
                               parts.keywordText.height());
            painter.drawText(
                place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                piece);
        }
    }

    if (!commandCheckmarkLabel.hidden) {
        painter.setFont(descriptionFont());
        painter.setPen(commandCheckmarkLabel.textColor);
        painter.drawText(parts.checkmark, Qt::AlignCenter | Qt::TextSingleLine,
                         commandCheckmarkLabel.text);
    }
    painter.restore();
}

// --- the row's command -----------------------------------------------------------

std::optional<QString> CommandCell::runHint(int row, CommandType type) {
    // Only rows 0 to 7 get a hint; row 2 gives "⌘3", or "⌘ 3" for a menu item.
    if (row < 0 || row >= 8)
        return std::nullopt;
    const QString digit = QString::number(row + 1);
    return type == CommandType::MenuItem ? QStringLiteral("⌘ ") + digit
                                         : QStringLiteral("⌘") + digit;
}

Command CommandCell::preparedCommand(Command row, int index, bool isAcceptingInput,
                                     const QString& searchText) {
    // The command arrives by copy and the changed copy is returned; a menu item whose keyword is
    // one of `commandNumberHints()` loses it here, so the next step may give it the run hint.
    if (row.type == CommandType::MenuItem && commandNumberHints().contains(row.keyword))
        row.keyword.clear();
    // A keyword just cleared counts as empty, so a menu item at index 0 then shows "⌘ 1".
    if (!isAcceptingInput && row.keyword.isEmpty()) {
        if (const std::optional<QString> hint = runHint(index, row.type))
            row.keyword = *hint;
    }
    if (row.acceptInput && isAcceptingInput) {
        qsizetype start = 0;
        qsizetype end = searchText.size();
        // Only spaces and tabs are trimmed, at both ends: "  foo\t" gives "foo"; text made only of
        // blanks leaves the description unchanged.
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(searchText.at(start)))
            ++start;
        while (end > start && blank(searchText.at(end - 1)))
            --end;
        const QString input = searchText.mid(start, end - start);
        if (!input.isEmpty())
            row.description = fillInputPlaceholder(input, row.description);
    }
    return row;
}

} // namespace corvane

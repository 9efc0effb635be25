// The command cell's layout rules (keyword pieces and tab stops, run hints,
// the input-mode description, the check-mark column, elision), its icons and
// selection styles, the favicon lookup with its guard against late downloads,
// and the squircle mask.

#include "base/SymbolImages.h"
#include "commandbar/CommandCell.h"
#include "commandbar/CommandCellIcons.h"
#include "commandbar/KeywordBadge.h"
#include "commandbar/SquircleShapeLayer.h"
#include "model/CommandIconColor.h"

#include <QFontMetricsF>
#include <QTest>

using namespace corvane;

// Registers the project's Command and CommandType types with Qt's metatype system, which
// QTest::addColumn and QFETCH need before they can store these types in data-driven rows.
Q_DECLARE_METATYPE(corvane::Command)
Q_DECLARE_METATYPE(corvane::CommandType)

namespace {

/// Favicons and application icons the test scripts; downloads wait until the
/// test finishes them.
class ScriptedIcons final : public CommandCellIcons {
public:
    // Favicons that count as already cached, keyed by the identifier the cell passes, which the
    // tests below show to be the URL's host.
    QHash<QString, QImage> cached;
    // Keyed by the URL scheme alone, the text before the first colon, because
    // applicationIconForURL cuts the URL down to that before looking it up.
    QHash<QString, QIcon> applications; // scheme -> icon
    struct Download {
        QString url;
        QString identifier;
        FaviconCompletion completion;
    };
    // Requests that have not ended yet, in the order the cell made them; one cell can leave
    // several here when it is reused before a download ends.
    QList<Download> downloads;

    std::optional<QImage> cachedFavicon(const QString& identifier) override {
        const auto found = cached.constFind(identifier);
        return found == cached.constEnd() ? std::nullopt : std::optional<QImage>(*found);
    }
    void downloadFavicon(const QString& url, const QString& identifier,
                         FaviconCompletion completion) override {
        // Only stores the request; the completion runs only when a test calls finish, which lets a
        // test end downloads out of order or after the cell has been reused or destroyed.
        downloads.append({url, identifier, std::move(completion)});
    }
    std::optional<QIcon> applicationIconForURL(const QString& url) override {
        const auto found = applications.constFind(url.section(QLatin1Char(':'), 0, 0));
        return found == applications.constEnd() ? std::nullopt : std::optional<QIcon>(*found);
    }
    /// Ends the download for `identifier` with `icon`.
    void finish(const QString& identifier, std::optional<QImage> icon) {
        // Ends only the oldest pending download with a matching identifier and removes it before
        // calling its completion, so a second call with the same identifier ends the next such
        // request. A call with no match fails the running test.
        for (qsizetype i = 0; i < downloads.size(); ++i) {
            if (downloads.at(i).identifier == identifier) {
                // The entry is taken out of the list before its completion runs, so the
                // completion's own changes to the cell or to downloads cannot disturb this loop.
                const Download done = downloads.takeAt(i);
                done.completion(std::move(icon));
                return;
            }
        }
        QFAIL("no such download");
    }
};

// A 30 × 30 image filled with one colour, the favicon size the layout test expects for the icon,
// so any pixel such as the centre (15, 15) shows which image arrived.
QImage solid(const QColor& colour) {
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

Command bookmarkRow(const QString& url) {
    Command row;
    row.type = CommandType::Bookmark;
    row.name = QStringLiteral("Page");
    row.description = url;
    row.identifier = url;
    row.representedObject = BookmarkCommand{QStringLiteral("Page"), url};
    return row;
}

// A search row that accepts input, with a green "magnifyingglass" symbol and a template holding
// the {input} placeholder. An empty keyword leaves the row without its own keyword, so a run hint
// can be given to it.
Command searchRow(const QString& keyword = QString()) {
    SearchCommand search;
    search.name = QStringLiteral("Search");
    search.templateText = QStringLiteral("https://www.example.com/search?q={input}");
    search.icon = QStringLiteral("magnifyingglass");
    search.iconColor = CommandIconColor::Green;
    Command row;
    row.type = CommandType::Search;
    row.name = search.name;
    row.description = search.templateText;
    row.keyword = keyword;
    row.acceptInput = true;
    row.representedObject = search;
    return row;
}

// A menu row whose keyword is the item's shortcut text, such as "⇧ ⌘ N" with blanks between keys.
// `checked` sets withCheckmark, which the check-mark column tests read.
Command menuRow(const QString& shortcut, bool checked = false) {
    menuloom::AppCommand item;
    item.title = QStringLiteral("Show Sidebar");
    item.keyboardShortcut = shortcut;
    item.withCheckmark = checked;
    Command row;
    row.type = CommandType::MenuItem;
    row.name = item.title;
    row.keyword = shortcut;
    row.representedObject = item;
    return row;
}

/// A fixed measure, so that positions are exact: 24 for "Ctrl" (two slots
/// wide), 3 for "i", 6 for the rest.
qreal fixedWidth(const QString& piece) {
    // Only "Ctrl" is wider than a slot's 12.4 usable width, so it is the one piece that spans two
    // slots in the tab-stop test.
    if (piece == QStringLiteral("Ctrl"))
        return 24;
    return piece == QStringLiteral("i") ? 3 : 6;
}

// Bundles a configured cell with the symbol images and the scripted icons it is built from. A
// black WindowText palette is passed in before any test reads or compares text colours.
struct Cell {
    Cell()
        : cell(std::make_shared<CommandCell>(symbols, &icons)) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, Qt::black);
        cell->viewDidMoveToSuperview(palette);
    }
    SymbolImages symbols;
    ScriptedIcons icons;
    std::shared_ptr<CommandCell> cell;
};

// Returns null when the icon view holds an image or icon rather than a symbol, so callers
// dereference it only where a symbol is expected.
const CommandImageView::Symbol* symbolOf(const CommandCell& cell) {
    return std::get_if<CommandImageView::Symbol>(&cell.iconImageView.content());
}

} // namespace

class CommandCellTest : public QObject {
    Q_OBJECT

private slots:
    void keywordPieces_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<CommandType>("type");
        QTest::addColumn<QStringList>("pieces");
        // Run hints such as "⌘1" split into the modifier and the digit even without a blank
        // between them.
        QTest::newRow("run hint") << QStringLiteral("⌘1") << CommandType::Search
                                  << QStringList{QStringLiteral("⌘"), QStringLiteral("1")};
        // Menu keywords split on blanks; runs of blanks and trailing blanks give no empty pieces.
        QTest::newRow("menu run hint") << QStringLiteral("⌘ 1") << CommandType::MenuItem
                                       << QStringList{QStringLiteral("⌘"), QStringLiteral("1")};
        QTest::newRow("menu shortcut, doubled blanks")
            << QStringLiteral("⇧  ⌘ N ") << CommandType::MenuItem
            << QStringList{QStringLiteral("⇧"), QStringLiteral("⌘"), QStringLiteral("N")};
        QTest::newRow("letters") << QStringLiteral("gh") << CommandType::Bookmark
                                 << QStringList{QStringLiteral("g"), QStringLiteral("h")};
        // Non-menu keywords split by grapheme cluster, so "e" with a combining acute accent, and a
        // thumbs-up with its skin-tone modifier, each stay one piece.
        QTest::newRow("one cluster per piece")
            << QStringLiteral("e\u0301👍🏽") << CommandType::AppleScript
            << QStringList{QStringLiteral("e\u0301"), QStringLiteral("👍🏽")};
        // Outside menu items a blank is not a separator, so it becomes a piece and takes a slot of
        // its own.
        QTest::newRow("a blank in a keyword is a piece")
            << QStringLiteral("a b") << CommandType::Search
            << QStringList{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("b")};
    }
    void keywordPieces() {
        QFETCH(QString, keyword);
        QFETCH(CommandType, type);
        QFETCH(QStringList, pieces);
        // keywordPieces works on the stored keyword text; the display names such as "Ctrl" appear
        // only later, in keywordAttributedString.
        QCOMPARE(KeywordBadge::keywordPieces(keyword, type), pieces);
    }

    void keywordTabStopsCentrePiecesInSlots() {
        Command hint = searchRow(QStringLiteral("⌘1"));
        // The injected measure makes every width exact, so the tab stops can be compared with
        // plain literals and no tolerance.
        const KeywordAttributedString text =
            KeywordBadge::keywordAttributedString(hint, fixedWidth);
        // The badge shows "⌘" as "Ctrl" while the stored keyword is left unchanged; each piece is
        // followed by a tab that jumps to the next stop.
        QCOMPARE(text.pieces, (QStringList{QStringLiteral("Ctrl"), QStringLiteral("1")}));
        QCOMPARE(text.text, QStringLiteral("Ctrl\t1\t"));
        // "Ctrl" (24) takes two slots, a run of 12.4 + 14.4 = 26.8, and sits
        // centred in it at 1.4; "1" (6) is centred in the third slot, 28.8 +
        // (12.4 - 6) / 2; the closing stop ends the third slot.
        QCOMPARE(text.tabStops.size(), 3);
        QCOMPARE(text.tabStops.at(0), 1.4);
        QCOMPARE(text.tabStops.at(1), 28.8 + 3.2);
        // Three slots of 14.4 end at 43.2, which is also the badge text's total width.
        QCOMPARE(text.tabStops.at(2), 43.2);
        QCOMPARE(text.width(), 43.2);
        const QList<qreal> positions = KeywordBadge::piecePositions(text);
        QCOMPARE(positions.size(), 2);
        QCOMPARE(positions.at(0), 1.4);
        // The second piece's position is its tab stop, 28.8 + 3.2 = 32, so piecePositions returns
        // the stops without the closing one.
        QCOMPARE(positions.at(1), 32.0);

        // The menu item's hint with a blank gives the same pieces and stops.
        const KeywordAttributedString menu =
            KeywordBadge::keywordAttributedString(menuRow(QStringLiteral("⌘ 1")), fixedWidth);
        QCOMPARE(menu.pieces, text.pieces);
        // The blank in a menu hint only separates keys, so "⌘ 1" lays out exactly like "⌘1".
        QCOMPARE(menu.tabStops, text.tabStops);

        // A narrow first piece keeps its own slot: "ii" puts the second "i"
        // in the second slot, not beside the first.
        const KeywordAttributedString narrow =
            KeywordBadge::keywordAttributedString(searchRow(QStringLiteral("ii")), fixedWidth);
        const QList<qreal> narrowPositions = KeywordBadge::piecePositions(narrow);
        QCOMPARE(narrowPositions.size(), 2);
        // A 3-wide "i" centred in 12.4 starts at (12.4 − 3) / 2 = 4.7; the second "i" repeats that
        // offset one slot advance of 14.4 further on.
        QCOMPARE(narrowPositions.at(0), 4.7);
        QCOMPARE(narrowPositions.at(1), 14.4 + 4.7);
        // Two one-slot pieces give 2 × 14.4 = 28.8, the width layoutKeepsTextsClearOfTheBadge
        // passes in as a badge width.
        QCOMPARE(narrow.width(), 28.8);
    }

    void badgeShowsKeysAsALinuxKeyboardNamesThem_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("run hint") << searchRow(QStringLiteral("⌘5"))
                                  << QStringList{QStringLiteral("Ctrl"), QStringLiteral("5")};
        QTest::newRow("menu run hint") << menuRow(QStringLiteral("⌘ 5"))
                                       << QStringList{QStringLiteral("Ctrl"), QStringLiteral("5")};
        // The modifiers come out as Ctrl then Shift, whatever order they had in the shortcut.
        QTest::newRow("menu shortcut")
            << menuRow(QStringLiteral("⇧ ⌘ N"))
            << QStringList{QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("N")};
        // The order here is Ctrl, Alt, Super, then the key, not the order the symbols were written
        // in.
        QTest::newRow("menu shortcut with Control and Option")
            << menuRow(QStringLiteral("⌃ ⌥ ⌘ I"))
            << QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"),
                           QStringLiteral("I")};
        // A function key's name has more than one character and stays one piece.
        QTest::newRow("function key")
            << menuRow(QStringLiteral("F12")) << QStringList{QStringLiteral("F12")};
        QTest::newRow("Return") << menuRow(QStringLiteral("⌘ ↩"))
                                << QStringList{QStringLiteral("Ctrl"), QStringLiteral("Enter")};
        QTest::newRow("a keyword is shown as typed")
            << searchRow(QStringLiteral("gh"))
            << QStringList{QStringLiteral("g"), QStringLiteral("h")};
        // Only a ⌘ followed by what counts as a hint is mapped; "⌘x" keeps the raw symbol and
        // splits into characters like any keyword.
        QTest::newRow("a keyword that only starts like a hint")
            << searchRow(QStringLiteral("⌘x"))
            << QStringList{QStringLiteral("⌘"), QStringLiteral("x")};
    }
    void badgeShowsKeysAsALinuxKeyboardNamesThem() {
        QFETCH(Command, command);
        QFETCH(QStringList, shown);
        const QString stored = command.keyword;
        QCOMPARE(KeywordBadge::keywordAttributedString(command).pieces, shown);
        // The display mapping works on its own result and leaves the command's stored keyword as
        // it was.
        QCOMPARE(command.keyword, stored); // display only
    }

    /// With the real font: every piece lies inside the badge's text, starts
    /// at or after the end of its own run of slots' predecessor and ends
    /// before the next piece.
    void everyPieceLiesInsideTheBadge_data() {
        QTest::addColumn<Command>("command");
        // Covers F10–F19, whose two-digit names are the widest function-key pieces in the real
        // font.
        for (int f = 10; f <= 19; ++f)
            QTest::addRow("F%d", f) << menuRow(QStringLiteral("F%1").arg(f));
        QTest::newRow("Ctrl F12") << menuRow(QStringLiteral("⌘ F12"));
        QTest::newRow("Ctrl Shift F19") << menuRow(QStringLiteral("⇧ ⌘ F19"));
        QTest::newRow("Ctrl Alt Super Delete") << menuRow(QStringLiteral("⌃ ⌥ ⌘ ⌫"));
        QTest::newRow("run hint") << searchRow(QStringLiteral("⌘1"));
        QTest::newRow("ii") << searchRow(QStringLiteral("ii"));
        QTest::newRow("l1") << searchRow(QStringLiteral("l1"));
        // Pairs of very narrow ("ii", "l1") and very wide ("WW") glyphs check that centring
        // neither lets neighbours touch nor lets a piece run past its slots.
        QTest::newRow("WW") << searchRow(QStringLiteral("WW"));
    }
    void everyPieceLiesInsideTheBadge() {
        QFETCH(Command, command);
        const KeywordAttributedString text = KeywordBadge::keywordAttributedString(command);
        const QList<qreal> positions = KeywordBadge::piecePositions(text);
        QCOMPARE(positions.size(), text.pieces.size());
        qreal slotStart = 0;
        for (qsizetype i = 0; i < text.pieces.size(); ++i) {
            const qreal width = KeywordBadge::keywordPieceWidth(text.pieces.at(i));
            // slotsFor gives how many slots a measured width needs; each extra slot adds one
            // slotAdvance to the usable run.
            const int slotCount = KeywordBadge::slotsFor(width);
            const qreal runEnd =
                slotStart + KeywordBadge::widestWidth + (slotCount - 1) * KeywordBadge::slotAdvance;
            QVERIFY2(positions.at(i) >= slotStart, qPrintable(text.pieces.at(i)));
            // The 1e-9 allows for rounding in floating-point sums when a piece exactly fills its
            // run.
            QVERIFY2(positions.at(i) + width <= runEnd + 1e-9, qPrintable(text.pieces.at(i)));
            QVERIFY(positions.at(i) + width <= text.width());
            if (i + 1 < positions.size())
                QVERIFY(positions.at(i) + width < positions.at(i + 1));
            // The next piece starts after every slot this piece used, so a narrow piece never
            // moves into the space a wide one left free.
            slotStart += slotCount * KeywordBadge::slotAdvance;
        }
        // The badge's width is exactly the sum of whole slot advances, with no extra padding after
        // the last piece.
        QCOMPARE(text.width(), slotStart);
    }

    void measuredPieceWidthsAreCachedAndFitTheSlot() {
        const qreal width = KeywordBadge::keywordPieceWidth(QStringLiteral("⌘"));
        QVERIFY(width > 0);
        // A single modifier glyph fits one slot in the real font.
        QVERIFY(width < KeywordBadge::slotAdvance);
        // The width is compared for equality on the second call; measuring again would give the
        // same value too, so this alone does not show the cache was used.
        QCOMPARE(KeywordBadge::keywordPieceWidth(QStringLiteral("⌘")), width);
    }

    void preparedCommand_data() {
        QTest::addColumn<Command>("row");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("inputMode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("description");
        const QString templateText = searchRow().description;
        QTest::newRow("hint on row 4")
            << searchRow() << 4 << false << QString() << QStringLiteral("⌘5") << templateText;
        QTest::newRow("no hint from row 8")
            << searchRow() << 8 << false << QString() << QString() << templateText;
        QTest::newRow("own keyword kept") << searchRow(QStringLiteral("gg")) << 0 << false
                                          << QString() << QStringLiteral("gg") << templateText;
        // A menu item's hint keeps a blank between the keys, "⌘ 3" for index 2, matching how menu
        // shortcuts are written.
        QTest::newRow("menu hint has a blank")
            << menuRow(QString()) << 2 << false << QString() << QStringLiteral("⌘ 3") << QString();
        // A menu shortcut of the form ⌘ plus a digit is replaced by the row's own hint, so at
        // index 0 "⌘ 3" becomes "⌘ 1".
        QTest::newRow("menu shortcut like a hint becomes the row's hint")
            << menuRow(QStringLiteral("⌘ 3")) << 0 << false << QString() << QStringLiteral("⌘ 1")
            << QString();
        // At index 9, where no hint is given, such a shortcut is removed, not kept.
        QTest::newRow("menu shortcut like a hint on row 9 is dropped")
            << menuRow(QStringLiteral("⌘ 3")) << 9 << false << QString() << QString() << QString();
        // A shortcut with any other modifier is kept unchanged.
        QTest::newRow("other menu shortcut kept")
            << menuRow(QStringLiteral("⇧ ⌘ 3")) << 0 << false << QString()
            << QStringLiteral("⇧ ⌘ 3") << QString();
        // In input mode the hint is hidden, and the field is trimmed and its inner blank turned
        // into "+" before it fills {input}: " \tqt layout  " gives "qt+layout".
        QTest::newRow("input mode: no hint, word filled")
            << searchRow() << 0 << true << QStringLiteral(" \tqt layout  ") << QString()
            << QStringLiteral("https://www.example.com/search?q=qt+layout");
        // A field holding only blanks trims to nothing, so the raw template with {input} is shown
        // instead.
        QTest::newRow("input mode: blanks only leave the template")
            << searchRow() << 0 << true << QStringLiteral("   ") << QString() << templateText;
    }
    void preparedCommand() {
        QFETCH(Command, row);
        QFETCH(int, index);
        QFETCH(bool, inputMode);
        QFETCH(QString, field);
        QFETCH(QString, keyword);
        QFETCH(QString, description);
        // preparedCommand is static and returns a copy; the row passed in keeps its own keyword
        // and description.
        const Command prepared = CommandCell::preparedCommand(row, index, inputMode, field);
        QCOMPARE(prepared.keyword, keyword);
        QCOMPARE(prepared.description, description);
    }

    void emptyKeywordHidesTheBadge() {
        Cell c;
        c.cell->configure(searchRow(QStringLiteral("gg")), std::nullopt, false);
        QVERIFY(!c.cell->commandKeywordWrapper.hidden);
        QCOMPARE(c.cell->keywordText.pieces.size(), 2);
        // Reuse happens between rows, so the empty keyword of the second row must itself hide the
        // badge and clear the label and the pieces.
        c.cell->prepareForReuse();
        c.cell->configure(searchRow(), std::nullopt, false);
        QVERIFY(c.cell->commandKeywordWrapper.hidden);
        QCOMPARE(c.cell->commandKeywordLabel.text, QString());
        QVERIFY(c.cell->keywordText.pieces.isEmpty());
    }

    void checkmarkColumn_data() {
        QTest::addColumn<Command>("row");
        QTest::addColumn<bool>("column");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("hidden");
        // With the column off its width is 1, not 0, and the label stays hidden even for a checked
        // item.
        QTest::newRow("off: checked menu item") << menuRow(QString(), true) << false << 1.0 << true;
        QTest::newRow("off: search") << searchRow() << false << 1.0 << true;
        // With the column on every row reserves 16 so texts line up, but the mark shows only for a
        // checked menu item.
        QTest::newRow("on: search keeps an empty column") << searchRow() << true << 16.0 << true;
        QTest::newRow("on: unchecked menu item") << menuRow(QString()) << true << 16.0 << true;
        QTest::newRow("on: checked menu item") << menuRow(QString(), true) << true << 16.0 << false;
    }
    void checkmarkColumn() {
        QFETCH(Command, row);
        QFETCH(bool, column);
        QFETCH(qreal, width);
        QFETCH(bool, hidden);
        Cell c;
        c.cell->configure(row, std::nullopt, column);
        QCOMPARE(c.cell->checkmarkLabelWidth, width);
        QCOMPARE(c.cell->commandCheckmarkLabel.hidden, hidden);
    }

    void iconsByKind() {
        Cell c;
        Command copy;
        copy.type = CommandType::BuiltIn;
        // A built-in command gets its own symbol and colour, here an "m" circle tinted brown.
        copy.representedObject = BuiltInCommand::CopyPageAsMarkdown;
        c.cell->configure(copy, std::nullopt, false);
        QCOMPARE(symbolOf(*c.cell)->name, QStringLiteral("m.circle.fill"));
        QCOMPARE(c.cell->iconImageView.contentTintColor(), color(CommandIconColor::Brown));

        // A menu item shows the frontmost application's icon, else the menu symbol.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        const QIcon app(pixmap);
        // When an application icon is passed, a menu row shows it as a QIcon; without one it falls
        // back to the menu symbol.
        c.cell->configure(menuRow(QString()), app, false);
        QVERIFY(std::holds_alternative<QIcon>(c.cell->iconImageView.content()));
        c.cell->configure(menuRow(QString()), std::nullopt, false);
        QCOMPARE(symbolOf(*c.cell)->name, QStringLiteral("filemenu.and.selection"));

        // A search row without its record keeps what it had.
        Command bare = searchRow();
        // Without its SearchCommand record a search row has no symbol of its own, so the icon view
        // keeps the previous row's menu symbol.
        bare.representedObject = std::monostate{};
        c.cell->configure(bare, std::nullopt, false);
        QCOMPARE(symbolOf(*c.cell)->name, QStringLiteral("filemenu.and.selection"));
    }

    void selectionStyleTurnsSymbolsAndTextsWhite() {
        Cell c;
        c.cell->configure(searchRow(QStringLiteral("gg")), std::nullopt, false);
        const QColor tint = color(CommandIconColor::Green);
        QCOMPARE(c.cell->iconImageView.contentTintColor(), tint);
        // Under selection the texts and the symbol tint turn white, the badge border turns light
        // grey, and the symbol itself stays the same.
        c.cell->applySelectedStyle();
        QCOMPARE(c.cell->commandNameLabel.textColor, QColor(Qt::white));
        QCOMPARE(c.cell->commandDescriptionLabel.textColor, QColor(Qt::white));
        QCOMPARE(c.cell->commandKeywordLabel.textColor, QColor(Qt::white));
        QCOMPARE(c.cell->iconImageView.contentTintColor(), QColor(Qt::white));
        QCOMPARE(c.cell->commandKeywordWrapper.borderColor, QColor(200, 200, 200));
        QCOMPARE(symbolOf(*c.cell)->name, QStringLiteral("magnifyingglass"));
        // The normal style reads back the colours the cell stores, so the green tint returns
        // without configuring the row again.
        c.cell->applyNormalStyle();
        QCOMPARE(c.cell->commandNameLabel.textColor, c.cell->commandNameColor);
        QCOMPARE(c.cell->commandDescriptionLabel.textColor, c.cell->commandSecondayColor);
        QCOMPARE(c.cell->commandKeywordWrapper.borderColor, c.cell->keywordBorderColor);
        QCOMPARE(c.cell->iconImageView.contentTintColor(), tint);
    }

    void cachedFaviconIsMaskedAndSurvivesSelection() {
        Cell c;
        // The identifier is the bookmark URL's host, so this entry is found and no download is
        // started.
        c.icons.cached.insert(QStringLiteral("www.debian.org"), solid(Qt::red));
        c.cell->configure(bookmarkRow(QStringLiteral("https://www.debian.org/News/")), std::nullopt,
                          false);
        QCOMPARE(c.cell->iconImageView.faviconIdentifier, QStringLiteral("www.debian.org"));
        QVERIFY(std::holds_alternative<QImage>(c.cell->iconImageView.content()));
        // A favicon is drawn under a mask, unlike a tinted symbol.
        QVERIFY(c.cell->iconImageView.mask().has_value());
        QVERIFY(c.icons.downloads.isEmpty());
        // The selected style recolours symbols only, so a favicon image stays in place, and keeps
        // its mask, through both style changes.
        c.cell->applySelectedStyle();
        QVERIFY(std::holds_alternative<QImage>(c.cell->iconImageView.content()));
        c.cell->applyNormalStyle();
        QVERIFY(std::holds_alternative<QImage>(c.cell->iconImageView.content()));
        QVERIFY(c.cell->iconImageView.mask().has_value());

        // The next row without a favicon loses the mask.
        c.cell->prepareForReuse();
        c.cell->configure(searchRow(), std::nullopt, false);
        // The mask belongs to favicon images, so configuring a row with a symbol removes it.
        QVERIFY(!c.cell->iconImageView.mask().has_value());
    }

    void otherSchemesShowTheirApplication() {
        Cell c;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        c.icons.applications.insert(QStringLiteral("notes"), QIcon(pixmap));
        // The scheme "notes" has an application icon, so that icon is shown unmasked and no
        // favicon is looked up.
        c.cell->configure(bookmarkRow(QStringLiteral("notes://open/project")), std::nullopt, false);
        QVERIFY(std::holds_alternative<QIcon>(c.cell->iconImageView.content()));
        QVERIFY(!c.cell->iconImageView.mask().has_value());
        // The favicon identifier is still recorded as the URL's host, here "open".
        QCOMPARE(c.cell->iconImageView.faviconIdentifier, QStringLiteral("open"));

        // No application for the scheme: the favicon lookup is tried with that URL.
        c.cell->prepareForReuse();
        // No application is registered for "ftp", so the cell falls back to the favicon route with
        // the full URL.
        c.cell->configure(bookmarkRow(QStringLiteral("ftp://files.example.org/pub")), std::nullopt,
                          false);
        QCOMPARE(c.icons.downloads.size(), 1);
        QCOMPARE(c.icons.downloads.first().url, QStringLiteral("ftp://files.example.org/pub"));
        QCOMPARE(c.icons.downloads.first().identifier, QStringLiteral("files.example.org"));
    }

    void searchFaviconComesFromTheTemplatesSite() {
        Cell c;
        Command row = searchRow();
        auto search = *row.representedAs<SearchCommand>();
        // A template whose scheme and host are themselves placeholders has no fixed http(s) site
        // to fetch a favicon from.
        search.templateText = QStringLiteral("{url_scheme}://{url_host}/search?q={input}");
        row.representedObject = search;
        c.cell->configure(row, std::nullopt, false);
        QVERIFY(c.icons.downloads.isEmpty()); // no http(s) template

        // Configured again without prepareForReuse; the plain template's site yields exactly one
        // download request.
        c.cell->configure(searchRow(), std::nullopt, false);
        QCOMPARE(c.icons.downloads.size(), 1);
        // The URL requested is the template cut at the {input} placeholder, and the identifier is
        // its host.
        QCOMPARE(c.icons.downloads.first().url,
                 QStringLiteral("https://www.example.com/search?q="));
        QCOMPARE(c.icons.downloads.first().identifier, QStringLiteral("www.example.com"));
    }

    void lateFaviconNeverLandsOnAReusedCell() {
        Cell c;
        int redraws = 0;
        // needsDisplay counts redraw requests, so the test can tell whether a late completion
        // touched the cell.
        c.cell->needsDisplay = [&] { ++redraws; };
        c.cell->configure(bookmarkRow(QStringLiteral("https://a.example/")), std::nullopt, false);
        // Reused for another row while the first download is pending.
        c.cell->prepareForReuse();
        c.cell->configure(bookmarkRow(QStringLiteral("https://b.example/")), std::nullopt, false);
        // Reuse does not cancel the first request, so both downloads are pending at once.
        QCOMPARE(c.icons.downloads.size(), 2);

        // The first row's download ends after reuse; the cell must ignore it, since its identifier
        // is no longer the one the cell shows.
        c.icons.finish(QStringLiteral("a.example"), solid(Qt::red));
        // The cell still shows the bookmark's placeholder symbol, keeps the second row's
        // identifier, and is not redrawn.
        QCOMPARE(symbolOf(*c.cell)->name, QStringLiteral("star.square.fill"));
        QCOMPARE(c.cell->iconImageView.faviconIdentifier, QStringLiteral("b.example"));
        QCOMPARE(redraws, 0);

        c.icons.finish(QStringLiteral("b.example"), solid(Qt::green));
        // The centre pixel of the 30 × 30 image proves the green favicon of the current row
        // arrived, not the red one.
        QCOMPARE(std::get<QImage>(c.cell->iconImageView.content()).pixelColor(15, 15),
                 QColor(Qt::green));
        QVERIFY(c.cell->iconImageView.mask().has_value());
        // Exactly one redraw is requested, for the download that matched.
        QCOMPARE(redraws, 1);
    }

    void failedDownloadKeepsTheSymbolAndForgetsTheIdentifier() {
        Cell c;
        c.cell->configure(bookmarkRow(QStringLiteral("https://a.example/")), std::nullopt, false);
        // A failed download passes no image.
        c.icons.finish(QStringLiteral("a.example"), std::nullopt);
        // The identifier is cleared after failure, and the placeholder symbol stays.
        QVERIFY(!c.cell->iconImageView.faviconIdentifier.has_value());
        QCOMPARE(symbolOf(*c.cell)->name, QStringLiteral("star.square.fill"));
        // Without a favicon the symbol follows the selection again.
        c.cell->applySelectedStyle();
        // With no favicon shown, the symbol is tinted like any other and turns white under
        // selection.
        QCOMPARE(c.cell->iconImageView.contentTintColor(), QColor(Qt::white));
    }

    void downloadEndingAfterTheCellIsGoneIsDropped() {
        SymbolImages symbols;
        ScriptedIcons icons;
        // Built outside Cell so the test can destroy the cell while its download is still pending
        // in icons.
        auto cell = std::make_shared<CommandCell>(symbols, &icons);
        cell->configure(bookmarkRow(QStringLiteral("https://a.example/")), std::nullopt, false);
        cell.reset();
        // The cell is gone but icons still holds its completion; running it must not reach the
        // destroyed cell.
        icons.finish(QStringLiteral("a.example"), solid(Qt::red)); // must not crash
    }

    void elision() {
        const QString title(300, QLatin1Char('W'));
        // 300 wide W glyphs cannot fit in 200 pixels, so the name is cut at the end and an
        // ellipsis, U+2026, is added.
        const QString shown = CommandCell::elidedName(title, 200);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(CommandCell::nameFont()).horizontalAdvance(shown) <= 200);
        // Text that fits comes back unchanged, with no ellipsis.
        QCOMPARE(CommandCell::elidedName(QStringLiteral("Short"), 200), QStringLiteral("Short"));

        const QString url = QStringLiteral("https://packages.debian.org/") + QString(200, u'x') +
                            QStringLiteral("/end.html");
        // Descriptions are cut in the middle, so a long URL keeps its scheme and its last path
        // part visible.
        const QString middle = CommandCell::elidedDescription(url, 250);
        QVERIFY(middle.startsWith(QStringLiteral("https://")));
        QVERIFY(middle.endsWith(QStringLiteral("end.html")));
        QVERIFY(middle.contains(QChar(0x2026)));
    }

    void layoutKeepsTextsClearOfTheBadge() {
        const QRectF bounds(0, 0, 600, 46);
        // Arguments are the cell bounds, the badge text width (28.8, two slots), the check-mark
        // column width and whether the badge shows.
        const CommandCell::Layout parts = CommandCell::layout(bounds, 28.8, 16, true);
        // The 30 × 30 icon sits 20 in from the left and is centred vertically: (46 − 30) / 2 = 8.
        QCOMPARE(parts.icon, QRectF(20, 8, 30, 30));
        // The check-mark column ends 20 before the right edge, 600 − 20.
        QCOMPARE(parts.checkmark.right(), 580.0);
        QCOMPARE(parts.checkmark.width(), 16.0);
        // The layout runs from right to left: the check-mark column, then the badge, then the
        // texts, each kept clear of the next.
        QVERIFY(parts.keywordBox.right() < parts.checkmark.left());
        QCOMPARE(parts.keywordText.width(), 28.8);
        QVERIFY(parts.name.right() < parts.keywordBox.left());
        QVERIFY(parts.description.top() >= parts.name.bottom());
        QVERIFY(parts.name.top() >= 0 && parts.description.bottom() <= 46);
        // Without a badge the texts reach the check-mark column.
        const CommandCell::Layout plain = CommandCell::layout(bounds, 0, 1, false);
        QVERIFY(plain.name.right() > parts.keywordBox.right());
        // With this layout the name is centred at half the cell's height of 46.
        QCOMPARE(plain.name.center().y(), 23.0);
    }

    void squirclePath_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QPointF>("start");
        // The path starts on the top edge, one radius to the right of the left corner.
        QTest::newRow("radius within the sides") << QRectF(0, 0, 40, 30) << 5.0 << QPointF(5, 0);
        // The radius is clamped to half the shorter side, 20 / 2 = 10, so the start is (10 + 10,
        // 10).
        QTest::newRow("radius above half the shorter side")
            << QRectF(10, 10, 30, 20) << 15.0 << QPointF(20, 10);
        // With no radius the path starts at the corner itself.
        QTest::newRow("no radius") << QRectF(0, 0, 30, 30) << 0.0 << QPointF(0, 0);
    }
    void squirclePath() {
        QFETCH(QRectF, rect);
        QFETCH(qreal, radius);
        QFETCH(QPointF, start);
        const QPainterPath path = corvane::squirclePath(rect, radius);
        QCOMPARE(path.elementAt(0).x, start.x());
        QCOMPARE(path.elementAt(0).y, start.y());
        // The path reaches but never exceeds the rectangle, whatever the radius.
        QCOMPARE(path.boundingRect(), rect);
        // Both control points of every corner lie on the corner itself.
        for (int i = 0; i + 2 < path.elementCount(); ++i) {
            if (path.elementAt(i).type != QPainterPath::CurveToElement)
                continue;
            const QPointF first = path.elementAt(i);
            const QPointF second = path.elementAt(i + 1);
            // Both control points lie on the rectangle's corner point, which gives the squircle
            // its flatter curve compared with a circular arc.
            QCOMPARE(first, second);
            QVERIFY(first.x() == rect.left() || first.x() == rect.right());
            QVERIFY(first.y() == rect.top() || first.y() == rect.bottom());
        }
        if (radius == 0) // a plain rectangle covers its corners
            QVERIFY(path.contains(rect.topLeft() + QPointF(0.1, 0.1)));
    }

    void faviconMaskIsASquircle() {
        const SquircleShapeLayer layer(QRectF(0, 0, 30, 30));
        // The layer's position is the centre of its bounds, so rotations and scaling happen about
        // the favicon's middle.
        QCOMPARE(layer.position(), QPointF(15, 15));
        QCOMPARE(layer.bounds(), QRectF(0, 0, 30, 30));
        QVERIFY(layer.path().contains(QPointF(15, 15)));
        QVERIFY(layer.path().contains(QPointF(15, 0.5)));
        // (1, 1) lies in the cut-away corner.
        QVERIFY(!layer.path().contains(QPointF(1, 1))); // the corners are cut
        // (4, 4) is about 15.56 from the centre, outside a circle of radius 15, yet inside the
        // squircle, which bulges further into the corners.
        QVERIFY(layer.path().contains(QPointF(4, 4)));  // outside a circle of radius 15

        // A 30 × 20 rectangle asks for radius 15 and gets 10.
        const SquircleShapeLayer wide(QRectF(0, 0, 30, 20));
        QCOMPARE(wide.bounds(), QRectF(0, 0, 30, 20));
        QVERIFY(wide.path().contains(QPointF(15, 10)));
        QVERIFY(!wide.path().contains(QPointF(1, 1)));
        // With the radius clamped to 10, the corners span x 0–10 and 20–30, so the top between
        // them is straight and (15, 1) is inside.
        QVERIFY(wide.path().contains(QPointF(15, 1))); // a straight top between the corners
    }

    void rotationIsAboutTheCentre() {
        const QPainterPath path = corvane::squirclePath(QRectF(0, 0, 30, 20), 4);
        // A zero angle gives back an equal path.
        QCOMPARE(rotated(path, 0, QPointF(15, 10)), path);
        // A half turn maps each point p to 2 × centre − p, so (4, 0) becomes (30 − 4, 20 − 0) =
        // (26, 20).
        const QPainterPath half = rotated(path, M_PI, QPointF(15, 10));
        QCOMPARE(half.elementAt(0).x, qreal(26)); // (4, 0) turned about (15, 10)
        QCOMPARE(half.elementAt(0).y, qreal(20));
    }
};

// QTEST_MAIN supplies main. Because the test class is declared in this .cpp with Q_OBJECT, the moc
// output has to be included at the end.
QTEST_MAIN(CommandCellTest)
#include "tst_command_cell.moc"

// Renders the command bar's panel with demo data to PNG files, in the light
// and the dark look, at scale 1 and 2, for a person to look at:
//
//   build/default/tools/snapshot_command_bar /tmp/command-bar
//
// Scenes: the empty query over Chrome with its page and menu items, a typed
// query, input mode of Google Search, tab search, the fallback engines, and
// one row of every kind (with favicons, an application icon, a checked menu
// item and a selected row), the same list scrolling in a bar of usual height
// (the scroller lies over the rows, which keep their width), a typed query
// with its text selected (no caret over the selection), the list before and
// after the user edits a script command's icon and colour while the bar
// lives, and keyword badges of every width (the run hint, narrow keywords,
// F10 to F19 alone and in chords). Files: command_bar_<scene>_<light|dark>.png at
// scale 1 and command_bar_<scene>_<light|dark>@2x.png at scale 2.
// Everything runs on Qt's offscreen platform in a throw-away home.

#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "commandbar/CommandBarPanel.h"
#include "commandbar/CommandBarSearchField.h"
#include "commandbar/CommandBarTableView.h"
#include "commandbar/CommandCellDelegate.h"
#include "commandbar/CommandCellIcons.h"
#include "fixtures/CommandBarHarness.h"
#include "model/CommandIconColor.h"
#include "model/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The application identifier for Chrome. render uses it as the desktop entry name, the default
// browser, the frontmost application and the key for the menu items, so all four refer to one
// application.
const QString chromeId = QStringLiteral("com.google.Chrome");

// Starts from a default QPalette and sets only the roles listed, so every other role keeps
// QPalette's default. render installs this palette application-wide before it builds the harness
// and panel.
QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    p.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x36));
    p.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// Starts from Fusion's standard palette, the same style main installs, and overrides four roles.
// That keeps the light snapshots close to what the style draws unaided.
QPalette lightPalette() {
    QPalette p = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    p.setColor(QPalette::Window, QColor(0xf6, 0xf6, 0xf7));
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9f));
    p.setColor(QPalette::Highlight, QColor(0x00, 0x7a, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

/// A round stand-in for the browser's icon, written as a file the desktop
/// entry could name.
QString writeBrowserIcon(const QString& folder) {
    // The premultiplied ARGB image is filled transparent first, so everything outside the outer
    // circle stays see-through. Both circles are centred at 32,32: the outer one spans 4 to 60 and
    // the inner one spans 20 to 44.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1a, 0x73, 0xe8));
    painter.drawEllipse(4, 4, 56, 56);
    painter.setBrush(Qt::white);
    painter.drawEllipse(20, 20, 24, 24);
    painter.end();
    // The file goes into the folder given, which main makes temporary. render then hands the
    // returned path to the running application as its icon name.
    const QString path = folder + QStringLiteral("/chrome.png");
    image.save(path);
    return path;
}

/// A favicon stand-in: a coloured square with a letter, 30 pixels as the
/// favicon finder delivers them.
QImage favicon(const QColor& colour, const QString& letter) {
    // The colour fills the whole 30 by 30 square. The letter is drawn over it in white, bold, 18
    // pixels high and centred, so a single glyph fills most of the cell.
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, letter);
    return image;
}

/// Favicons of a few demo sites (the rest never arrive), and a notes
/// application for "notes:" addresses.
class DemoCellIcons final : public CommandCellIcons {
public:
    std::optional<QImage> cachedFavicon(const QString& identifier) override {
        if (identifier == QLatin1String("doc.qt.io"))
            return favicon(QColor(0x41, 0xcd, 0x52), QStringLiteral("Q"));
        if (identifier == QLatin1String("www.debian.org"))
            return favicon(QColor(0xd7, 0x07, 0x51), QStringLiteral("D"));
        if (identifier == QLatin1String("duckduckgo.com"))
            return favicon(QColor(0xde, 0x58, 0x33), QStringLiteral("d"));
        return std::nullopt;
    }
    // Does nothing and never calls the completion. A favicon that cachedFavicon does not return
    // therefore stays absent for as long as the panel lives.
    void downloadFavicon(const QString&, const QString&, FaviconCompletion) override {}
    std::optional<QIcon> applicationIconForURL(const QString& url) override {
        if (url.startsWith(QLatin1String("notes:")))
            return QIcon(
                QPixmap::fromImage(favicon(QColor(0x7c, 0x3a, 0xed), QStringLiteral("N"))));
        return std::nullopt;
    }
};

// Sets the identifier to the name, so rows with equal names would share an identifier. The keyword
// defaults to empty, and the represented object is moved into the command.
Command row(CommandType type, const QString& name, const QString& description,
            RepresentedObject object, const QString& keyword = QString()) {
    Command command;
    command.type = type;
    command.name = name;
    command.description = description;
    command.representedObject = std::move(object);
    command.keyword = keyword;
    command.identifier = name;
    return command;
}

// Declared here because everyKind and keyBadges call it before its definition further down.
menuloom::AppCommand menuItem(const QString& title, const QString& menu, const QString& shortcut);

/// One row of every kind, as the list builder would make them.
QList<Command> everyKind() {
    // Builds the represented objects first, so that each row's name and description can be taken
    // from the same object the row carries.
    SearchCommand google;
    google.name = QStringLiteral("Google Search");
    google.templateText = QStringLiteral("https://www.google.com/search?q={input}");
    google.icon = QStringLiteral("g.circle.fill");
    google.iconColor = CommandIconColor::Blue;
    SearchCommand duck = google;
    duck.name = QStringLiteral("DuckDuckGo");
    duck.templateText = QStringLiteral("https://duckduckgo.com/?q={input}");
    duck.icon = QStringLiteral("magnifyingglass");
    duck.iconColor = CommandIconColor::Orange;
    AppleScriptCommand script;
    script.name = QStringLiteral("Open in Reader View");
    script.icon = QStringLiteral("doc.on.doc");
    script.iconColor = CommandIconColor::Teal;
    // The checkmark is set before row() is called, because the Command holds its own AppCommand
    // value; changing bookmarksBar afterwards would not reach the row.
    menuloom::AppCommand bookmarksBar = menuItem(QStringLiteral("Always Show Bookmarks Bar"),
                                                 QStringLiteral("View"), QStringLiteral("⇧ ⌘ B"));
    bookmarksBar.withCheckmark = true;
    Command checked = row(CommandType::MenuItem, bookmarksBar.title, QStringLiteral("View"),
                          bookmarksBar, bookmarksBar.keyboardShortcut);
    // The same long URL serves as the history row's description and inside its HistoryCommand, so
    // the text shown and the object behind the row agree.
    const QString longURL = QStringLiteral(
        "https://packages.debian.org/bookworm/amd64/openbox/filelist?arch=amd64&section=x11"
        "&long=parameters-that-go-on-and-on#end");
    // The order fixes the row indices: twelve rows, with Google Search and its "gg" keyword at
    // index 3. The every_kind and scrolled_list scenes select that index.
    return {
        row(CommandType::BuiltIn, localizedName(BuiltInCommand::CopyPageURL),
            QStringLiteral("https://doc.qt.io/qt-6/qtwidgets-index.html"),
            BuiltInCommand::CopyPageURL),
        row(CommandType::BuiltIn, localizedName(BuiltInCommand::CopyPageAsMarkdown),
            QStringLiteral("[Qt Widgets](https://doc.qt.io/qt-6/qtwidgets-index.html)"),
            BuiltInCommand::CopyPageAsMarkdown),
        row(CommandType::Utility, localizedName(UtilityCommand::InstallUpdate),
            fillFormat(Corvane::tr("Version %@ (%@) is now available to update."), {"2.1", "21"}),
            UtilityCommand::InstallUpdate),
        row(CommandType::Search, google.name, google.templateText, google, QStringLiteral("gg")),
        row(CommandType::Search, duck.name, duck.templateText, duck),
        row(CommandType::AppleScript, script.name, QStringLiteral("Runs a script on the page"),
            script, QStringLiteral("rv")),
        checked,
        row(CommandType::History,
            QStringLiteral("An extremely long page title that cannot fit "
                           "the width of the command bar at all, really"),
            longURL, HistoryCommand{1, QStringLiteral("openbox"), longURL}),
        row(CommandType::Bookmark, QStringLiteral("Debian News"),
            QStringLiteral("https://www.debian.org/News/"),
            BookmarkCommand{QStringLiteral("Debian News"),
                            QStringLiteral("https://www.debian.org/News/")}),
        row(CommandType::Bookmark, QStringLiteral("Project notes"),
            QStringLiteral("notes://open/project"),
            BookmarkCommand{QStringLiteral("Project notes"),
                            QStringLiteral("notes://open/project")}),
        row(CommandType::Tab, QStringLiteral("Qt Widgets Documentation"),
            QStringLiteral("https://doc.qt.io/qt-6/qtwidgets-index.html"),
            TabCommand{1, QStringLiteral("Qt Widgets Documentation"),
                       QStringLiteral("https://doc.qt.io/qt-6/qtwidgets-index.html")}),
        row(CommandType::Tab, QStringLiteral("Inbox (3)"),
            QStringLiteral("https://mail.example.com/inbox"),
            TabCommand{2, QStringLiteral("Inbox (3)"),
                       QStringLiteral("https://mail.example.com/inbox")}),
    };
}

/// Badges of every width: the run hint, narrow keywords, function keys F10
/// to F19 alone and in chords, and keys with long names.
QList<Command> keyBadges() {
    // wiki is copied from google and only renamed and given a new icon, so it keeps google's
    // template and icon colour.
    SearchCommand google;
    google.name = QStringLiteral("Google Search");
    google.templateText = QStringLiteral("https://www.google.com/search?q={input}");
    google.icon = QStringLiteral("g.circle.fill");
    google.iconColor = CommandIconColor::Blue;
    SearchCommand wiki = google;
    wiki.name = QStringLiteral("Wikipedia");
    wiki.icon = QStringLiteral("w.circle.fill");
    AppleScriptCommand script;
    script.name = QStringLiteral("Open Log");
    script.icon = QStringLiteral("doc.on.doc");
    script.iconColor = CommandIconColor::Teal;
    // The first row has no keyword. The next three carry "ii" and "l1", which are narrow, and
    // "WM", which is wide. With the thirteen menu rows that follow, the list holds seventeen rows.
    QList<Command> rows{
        row(CommandType::Search, google.name, google.templateText, google),
        row(CommandType::Search, wiki.name, wiki.templateText, wiki, QStringLiteral("ii")),
        row(CommandType::AppleScript, script.name, QStringLiteral("Runs a script"), script,
            QStringLiteral("l1")),
        row(CommandType::Search, QStringLiteral("Wide letters"), google.templateText, google,
            QStringLiteral("WM")),
    };
    // Each shortcut string becomes both the menu item's keyboard shortcut and the row's keyword.
    // The badges therefore range from a bare "F10" to a chord of four modifiers and a key.
    const QList<std::pair<QString, QString>> shortcuts{
        {QStringLiteral("Full Screen"), QStringLiteral("F10")},
        {QStringLiteral("Caret Browsing"), QStringLiteral("⌘ F11")},
        {QStringLiteral("Developer Tools"), QStringLiteral("⇧ ⌘ F12")},
        {QStringLiteral("Every Modifier"), QStringLiteral("⌃ ⌥ ⇧ ⌘ F13")},
        {QStringLiteral("Function Fourteen"), QStringLiteral("F14")},
        {QStringLiteral("Function Fifteen"), QStringLiteral("⌥ F15")},
        {QStringLiteral("Function Sixteen"), QStringLiteral("⇧ F16")},
        {QStringLiteral("Function Seventeen"), QStringLiteral("⌘ F17")},
        {QStringLiteral("Function Eighteen"), QStringLiteral("⌃ F18")},
        {QStringLiteral("Function Nineteen"), QStringLiteral("fn F19")},
        {QStringLiteral("Open Link"), QStringLiteral("⌘ ↩")},
        {QStringLiteral("Delete Line"), QStringLiteral("⌘ ⌫")},
        {QStringLiteral("Play"), QStringLiteral("⌘ ␣")},
    };
    for (const auto& [title, shortcut] : shortcuts) {
        const menuloom::AppCommand item = menuItem(title, QStringLiteral("View"), shortcut);
        rows.append(row(CommandType::MenuItem, title, QStringLiteral("View"), item, shortcut));
    }
    return rows;
}

// The identifier is "menu:" plus the title, so two items with the same title under different menus
// would share it. Only one parent title is set, and every item is enabled.
menuloom::AppCommand menuItem(const QString& title, const QString& menu, const QString& shortcut) {
    menuloom::AppCommand item;
    item.title = title;
    item.parentTitles = {menu};
    item.keyboardShortcut = shortcut;
    item.isEnabled = true;
    item.identifier = QStringLiteral("menu:") + title;
    return item;
}

// name becomes part of the output file names. act runs once the panel exists and before it is
// rendered, and it receives both the harness and the panel.
struct Scene {
    QString name;
    std::function<void(CommandBarHarness&, CommandBarPanel&)> act;
};

// Sets the field's text, then calls the controller's change handler directly. It then advances the
// fake scheduler by 0.2, so any work the controller has queued within that span runs before the
// scene goes on.
void typeAndSettle(CommandBarHarness& harness, CommandBarPanel& panel, const QString& text) {
    panel.setSearchText(text);
    harness.controller->searchTextDidChange();
    harness.fakeScheduler.advance(0.2);
}

// Builds a fresh harness, data set and panel for every pair of scene and look, so nothing one
// scene does reaches the next. It returns false as soon as an image cannot be written.
bool render(const Scene& scene, bool dark, const QString& iconPath, const QString& outDir) {
    // Applied before the harness and panel are constructed, so the panel is created under the
    // chosen look.
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    CommandBarHarness harness;
    Settings::historyVisibility().write(HistoryVisibility::Never);
    // Installs a desktop entry for chromeId and makes it the default browser. Chrome is then made
    // frontmost, using the icon file written by writeBrowserIcon.
    harness.env.workspace->install(chromeId + QStringLiteral(".desktop"), chromeId);
    harness.setDefaultBrowser(chromeId);
    platform::RunningApplication chrome =
        CommandBarHarness::application(200, chromeId, QStringLiteral("Google Chrome"));
    chrome.iconName = iconPath;
    harness.setFrontmost(chrome);
    harness.setPage(Browser::Chrome,
                    {QStringLiteral("Qt Widgets Documentation"),
                     QStringLiteral("https://doc.qt.io/qt-6/qtwidgets-index.html")});
    harness.setTabs(Browser::Chrome,
                    {TabCommand{1, QStringLiteral("Qt Widgets Documentation"),
                                QStringLiteral("https://doc.qt.io/qt-6/qtwidgets-index.html")},
                     TabCommand{2, QStringLiteral("Inbox (3)"),
                                QStringLiteral("https://mail.example.com/inbox")},
                     TabCommand{3, QStringLiteral("openbox – Debian Packages"),
                                QStringLiteral("https://packages.debian.org/bookworm/openbox")},
                     TabCommand{4, QStringLiteral("Release notes"),
                                QStringLiteral("https://example.org/releases/2.0")}});
    // Keyed by chromeId, the frontmost application, so these five items are the menu items the bar
    // sees. Three of their titles begin with "New", which the typed_query scene types.
    harness.menus.items.insert(
        chromeId,
        {menuItem(QStringLiteral("New Tab"), QStringLiteral("File"), QStringLiteral("⌘ T")),
         menuItem(QStringLiteral("New Window"), QStringLiteral("File"), QStringLiteral("⌘ N")),
         menuItem(QStringLiteral("New Incognito Window"), QStringLiteral("File"),
                  QStringLiteral("⇧ ⌘ N")),
         menuItem(QStringLiteral("Reload This Page"), QStringLiteral("View"),
                  QStringLiteral("⌘ R")),
         menuItem(QStringLiteral("Developer Tools"), QStringLiteral("View"),
                  QStringLiteral("⌥ ⌘ I"))});
    harness.bookmarks.browser = Browser::Chrome;
    harness.bookmarks.list = {
        {QStringLiteral("Qt Documentation"), QStringLiteral("https://doc.qt.io/")},
        {QStringLiteral("Debian News"), QStringLiteral("https://www.debian.org/News/")},
        {QStringLiteral("SQLite Docs"), QStringLiteral("https://sqlite.org/docs.html")}};

    // symbols and icons are declared before the panel, so C++ destroys them after it; the panel
    // can keep using both for its whole life.
    const SymbolImages symbols;
    DemoCellIcons icons;
    CommandBarPanel panel(*harness.controller, *harness.env.currentEvents, nullptr, true,
                          {symbols, &icons});
    scene.act(harness, panel);
    // Lets queued events run after the scene acts, so pending layout and updates are applied
    // before the panel is painted.
    QCoreApplication::processEvents();
    // The image is the panel's size times the scale, with a device pixel ratio equal to the scale,
    // so painting in logical coordinates fills it. For example, a panel 600 by 400 gives a 1200 by
    // 800 image at scale 2.
    for (int scale : {1, 2}) {
        QImage image(panel.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        // Only DrawChildren is passed, without DrawWindowBackground, so any area the panel and its
        // children do not paint keeps the transparent fill.
        panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString path =
            QStringLiteral("%1/command_bar_%2_%3%4.png")
                .arg(outDir, scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                     scale == 2 ? QStringLiteral("@2x") : QString());
        // On a failed save, render returns at once. That skips the scale-2 file and the close and
        // reset calls below; main still goes on to the remaining scenes.
        if (!image.save(path)) {
            std::fprintf(stderr, "snapshot_command_bar: could not write %s\n", qPrintable(path));
            return false;
        }
        // Each written path goes to stdout on its own line; errors go to stderr, so the list of
        // files can be piped elsewhere.
        QTextStream(stdout) << path << "\n";
    }
    // Closes the window and resets the bar while the harness is still alive, before the panel and
    // harness go out of scope in reverse order.
    harness.controller->closeWindow();
    harness.controller->resetCommandBar();
    return true;
}

} // namespace

// Renders every scene in the light look and then the dark look. The exit code is 0 when all files
// were written, 1 when any save failed, and 2 for bad arguments.
int main(int argc, char* argv[]) {
    // Must be set before QApplication is constructed, because the platform plugin is chosen then.
    // qputenv overrides any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drops only warnings whose text contains "does not support". Every other message, of any
    // type, is printed to stderr without its context.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg || !message.contains(QLatin1String("does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    installTranslations(app); // LANGUAGE=zh_CN renders the bar in Chinese
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = app.arguments();
    // Exactly one argument is accepted, and one starting with a dash is refused. So "--help"
    // prints the usage text and exits with 2.
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: snapshot_command_bar <folder>\n"
                             "Renders the command bar's panel with demo data to PNG files.\n");
        return 2;
    }
    // Made absolute and created with any missing parents. mkpath's result is not checked, so a
    // folder that cannot be made shows up as save errors in render.
    const QString outDir = QDir(arguments.at(1)).absolutePath();
    QDir().mkpath(outDir);
    // The scratch folder, and the browser icon in it, live until main returns. The icon file
    // therefore exists for every render.
    QTemporaryDir scratch;
    const QString icon = writeBrowserIcon(scratch.path());

    const QList<Scene> scenes{
        {QStringLiteral("empty_query"),
         [](CommandBarHarness& h, CommandBarPanel&) { h.controller->showCommandBar(); }},
        {QStringLiteral("typed_query"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             typeAndSettle(h, p, QStringLiteral("new"));
             // Selects the second row rather than the first, so the snapshot shows a selection
             // that moved away from the top.
             h.controller->selectRow(1);
         }},
        {QStringLiteral("input_mode"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             // Settles twice: first the keyword with its trailing space, then the query typed
             // after it, each with its own scheduler advance.
             typeAndSettle(h, p, QStringLiteral("gg "));
             typeAndSettle(h, p, QStringLiteral("qt widgets layout"));
         }},
        {QStringLiteral("tab_search"),
         [](CommandBarHarness& h, CommandBarPanel&) { h.controller->showTabSearch(); }},
        {QStringLiteral("every_kind"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             const QList<Command> rows = everyKind();
             h.controller->model().setCommands(rows);
             // Row 3 is Google Search. The height set below grows the panel by one row height for
             // each of the twelve rows beyond visibleRows.
             h.controller->selectRow(3);
             // Tall enough for every row.
             p.setFixedHeight(p.height() + int(rows.size() - CommandBarPanel::visibleRows) *
                                               CommandCellDelegate::rowHeight);
         }},
        {QStringLiteral("scrolled_list"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             h.controller->model().setCommands(everyKind());
             h.controller->selectRow(3);
             // Lets the view take in the twelve rows just set before it is asked to scroll to the
             // bottom.
             QCoreApplication::processEvents();
             p.tableView()->scrollToBottom();
         }},
        {QStringLiteral("selected_text"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             typeAndSettle(h, p, QStringLiteral("new window"));
             // Selects six characters from index 4. In "new window" that is indices 4 to 9, the
             // word "window".
             p.searchField()->setSelection(4, 6);
         }},
        {QStringLiteral("icon_edit_before"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             h.controller->model().setCommands(everyKind());
             p.grab(); // the cells are made and configured
         }},
        {QStringLiteral("icon_edit_after"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             QList<Command> rows = everyKind();
             h.controller->model().setCommands(rows);
             p.grab(); // the cells are made and configured
             // The user gives the script command another icon and colour.
             for (Command& edited : rows)
                 if (auto* script = std::get_if<AppleScriptCommand>(&edited.representedObject)) {
                     // Edits the copies held in rows, so the model keeps the old icon and colour
                     // until setCommands is called again below.
                     script->icon = QStringLiteral("star.fill");
                     script->iconColor = CommandIconColor::Pink;
                 }
             // Sets the edited list after grab() has made the cells, so the render shows whether
             // cells that already exist take up the new icon and colour.
             h.controller->model().setCommands(rows);
         }},
        {QStringLiteral("key_badges"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             const QList<Command> rows = keyBadges();
             h.controller->model().setCommands(rows);
             // Row 5 is "Caret Browsing" with its "⌘ F11" chord. The height below adds room for
             // seventeen rows minus visibleRows.
             h.controller->selectRow(5);
             p.setFixedHeight(p.height() + int(rows.size() - CommandBarPanel::visibleRows) *
                                               CommandCellDelegate::rowHeight);
         }},
        {QStringLiteral("fallback_engines"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             // A query that no demo title or URL contains.
             typeAndSettle(h, p, QStringLiteral("zqxwv lorem"));
         }},
    };
    // render is called before "&& ok" is checked, so one failed scene never stops the scenes after
    // it from rendering. ok stays false once any scene has failed.
    bool ok = true;
    for (bool dark : {false, true})
        for (const Scene& scene : scenes)
            ok = render(scene, dark, icon, outDir) && ok;
    return ok ? 0 : 1;
}

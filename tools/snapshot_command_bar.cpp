// Renders the command bar's panel with demo data to PNG files, in the light
// and the dark look, for a person to look at:
//
//   build/default/tools/snapshot_command_bar /tmp/command-bar
//
// Scenes: the empty query over Chrome with its page and menu items, a typed
// query, input mode of Google Search, tab search, and the fallback engines.
// Everything runs on Qt's offscreen platform in a throw-away home.

#include "commandbar/CommandBarPanel.h"
#include "fixtures/CommandBarHarness.h"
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

const QString chromeId = QStringLiteral("com.google.Chrome");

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
    const QString path = folder + QStringLiteral("/chrome.png");
    image.save(path);
    return path;
}

menuloom::AppCommand menuItem(const QString& title, const QString& menu, const QString& shortcut) {
    menuloom::AppCommand item;
    item.title = title;
    item.parentTitles = {menu};
    item.keyboardShortcut = shortcut;
    item.isEnabled = true;
    item.identifier = QStringLiteral("menu:") + title;
    return item;
}

struct Scene {
    QString name;
    std::function<void(CommandBarHarness&, CommandBarPanel&)> act;
};

void typeAndSettle(CommandBarHarness& harness, CommandBarPanel& panel, const QString& text) {
    panel.setSearchText(text);
    harness.controller->searchTextDidChange();
    harness.fakeScheduler.advance(0.2);
}

bool render(const Scene& scene, bool dark, const QString& iconPath, const QString& outDir) {
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    CommandBarHarness harness;
    Settings::historyVisibility().write(HistoryVisibility::Never);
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

    CommandBarPanel panel(*harness.controller, *harness.env.currentEvents, nullptr, true);
    scene.act(harness, panel);
    QCoreApplication::processEvents();
    const QPixmap pixmap = panel.grab();
    const QString path =
        QStringLiteral("%1/command_bar_%2_%3.png")
            .arg(outDir, scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    if (!pixmap.save(path)) {
        std::fprintf(stderr, "snapshot_command_bar: could not write %s\n", qPrintable(path));
        return false;
    }
    QTextStream(stdout) << path << "\n";
    harness.controller->closeWindow();
    harness.controller->resetCommandBar();
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg || !message.contains(QLatin1String("does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: snapshot_command_bar <folder>\n"
                             "Renders the command bar's panel with demo data to PNG files.\n");
        return 2;
    }
    const QString outDir = QDir(arguments.at(1)).absolutePath();
    QDir().mkpath(outDir);
    QTemporaryDir scratch;
    const QString icon = writeBrowserIcon(scratch.path());

    const QList<Scene> scenes{
        {QStringLiteral("empty_query"),
         [](CommandBarHarness& h, CommandBarPanel&) { h.controller->showCommandBar(); }},
        {QStringLiteral("typed_query"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             typeAndSettle(h, p, QStringLiteral("new"));
             h.controller->selectRow(1);
         }},
        {QStringLiteral("input_mode"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             typeAndSettle(h, p, QStringLiteral("gg "));
             typeAndSettle(h, p, QStringLiteral("qt widgets layout"));
         }},
        {QStringLiteral("tab_search"),
         [](CommandBarHarness& h, CommandBarPanel&) { h.controller->showTabSearch(); }},
        {QStringLiteral("fallback_engines"),
         [](CommandBarHarness& h, CommandBarPanel& p) {
             h.controller->showCommandBar();
             typeAndSettle(h, p, QStringLiteral("zqxwv lorem"));
         }},
    };
    bool ok = true;
    for (bool dark : {false, true})
        for (const Scene& scene : scenes)
            ok = render(scene, dark, icon, outDir) && ok;
    return ok ? 0 : 1;
}

// Lays out a demo home folder with browser data made from scratch, so the
// program shows real-looking history without touching the user's own:
//
//   build/default/tools/make_demo_home /tmp/demo-home
//   HOME=/tmp/demo-home scripts/run      (with the XDG_*_HOME variables unset)
//
// The home gets the Linux layout: Chrome's "History" (3000 pages) in
// ~/.config/google-chrome/Default, Firefox's "places.sqlite" (2500 pages, the
// newest still in its write-ahead log, as while Firefox runs) in a profile of
// ~/.mozilla/firefox, and a "mimeapps.list" plus desktop entry that make
// Chrome the default browser (started through the first browser program found
// on the PATH). Chrome and Firefox also get the same ten bookmarks.

#include "fixtures/DemoBookmarks.h"
#include "fixtures/HistoryDatabaseBuilder.h"
#include "platform/BrowserProfileLayout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

using corvane::fixtures::generatedHistoryEntries;
using corvane::fixtures::HistoryDatabaseBuilder;

namespace {

bool writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text) == text.size();
}

/// The browser program the demo's "Chrome" entry starts.
QString browserProgram() {
    for (const char* name : {"google-chrome-stable", "google-chrome", "chromium",
                             "chromium-browser", "firefox", "firefox-esr"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QStringLiteral("google-chrome-stable");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: make_demo_home <folder>\n"
                             "Lays out a demo home with browser history made from scratch.\n");
        return 2;
    }
    const QString home = QDir(arguments.at(1)).absolutePath();
    if (QFileInfo(home).exists() && !QDir(home).isEmpty()) {
        std::fprintf(stderr, "make_demo_home: %s exists and is not empty; choose a new folder.\n",
                     qPrintable(home));
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const QString chrome = home + QStringLiteral("/.config/google-chrome/Default/History");
    if (!HistoryDatabaseBuilder(HistoryDatabaseBuilder::Layout::Chromium)
             .add(generatedHistoryEntries(3000, 7, now))
             .write(chrome)) {
        std::fprintf(stderr, "make_demo_home: could not write %s\n", qPrintable(chrome));
        return 1;
    }

    const QString profiles = home + QStringLiteral("/.mozilla/firefox");
    const QString places = profiles + QStringLiteral("/demo1234.default-release/places.sqlite");
    auto firefoxPages = generatedHistoryEntries(2500, 11, now.addSecs(-600));
    HistoryDatabaseBuilder firefox(HistoryDatabaseBuilder::Layout::Firefox);
    firefox.add(firefoxPages.mid(20));
    for (const auto& page : firefoxPages.mid(0, 20))
        firefox.addToLog(page);
    if (!firefox.write(places)) {
        std::fprintf(stderr, "make_demo_home: could not write %s\n", qPrintable(places));
        return 1;
    }
    writeText(profiles + QStringLiteral("/profiles.ini"),
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=demo1234.default-release\n"
              "Default=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n");

    const QStringList bookmarked = corvane::fixtures::writeDemoBookmarks(
        corvane::platform::BrowserProfileLayout(
            corvane::platform::BrowserProfileLayout::Table::Linux, home),
        {corvane::Browser::Chrome, corvane::Browser::FireFox});
    if (bookmarked.size() != 2) {
        std::fprintf(stderr, "make_demo_home: could not write the bookmarks\n");
        return 1;
    }

    writeText(home + QStringLiteral("/.local/share/applications/google-chrome.desktop"),
              "[Desktop Entry]\nType=Application\nName=Google Chrome (demo)\nIcon=google-chrome\n"
              "Exec=\"" +
                  browserProgram().toUtf8() +
                  "\" %U\n"
                  "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n");
    writeText(home + QStringLiteral("/.config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/https=google-chrome.desktop\n"
              "x-scheme-handler/http=google-chrome.desktop\ntext/html=google-chrome.desktop\n");

    QTextStream(stdout) << "Demo home made in " << home << "\n"
                        << "  Chrome history:  " << chrome << " (3000 pages)\n"
                        << "  Firefox history: " << places << " (2500 pages, 20 in the log)\n"
                        << "  Bookmarks:       Chrome's \"Bookmarks\" file and Firefox's places"
                           " database (10 each)\n"
                        << "Start with: HOME=" << home << " scripts/run\n"
                        << "(with XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME unset)\n";
    return 0;
}

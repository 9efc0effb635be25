/*
 * Checks the Linux workspace layer with Qt Test. It covers turning desktop-entry Exec lines into
 * argument lists, reading key files, finding entries by id, ordering mimeapps.list files and their
 * handler candidates, choosing the default browser, and launching applications. Most tests build a
 * throwaway XDG layout with the Desktop helper, write .desktop and list files into it with
 * writeFile, and then query a LinuxWorkspace, DesktopEntryFinder or MimeAppsDefaults built over
 * those folders. The default-browser test also runs `gio mime` against the same folders, so each
 * row must agree with GLib as well as with the expected id. The launch tests run a shell script
 * that records its arguments to a file, and the test polls for that file.
 */
#include "fixtures/BookmarkFileBuilders.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/MimeAppsDefaults.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::platform::linux_impl;
using corvane::fixtures::writeFile;

// Lets QTest data columns carry std::optional<QStringList>, so a commandLine_data row can expect
// either a parsed argv or a refusal (nullopt).
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Builds a minimal application entry. extra is appended as it stands after the Exec line, so it
// must bring its own trailing newline.
QByteArray application(const QByteArray& name, const QByteArray& exec,
                       const QByteArray& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

/// The default application `gio mime` names for `mimeType` (empty when it
/// names none); none when gio did not run.
std::optional<QString> gioDefault(const QProcessEnvironment& environment, const QString& mimeType) {
    QProcess gio;
    gio.setProcessEnvironment(environment);
    // The process runs with the given environment, so gio reads whichever XDG folders the caller
    // put into it.
    gio.start("gio", {"mime", mimeType});
    // Only a timeout, a failure to start or a crash counts as "did not run". A nonzero exit code
    // with a normal exit still goes on to the parsing below.
    if (!gio.waitForFinished(30000) || gio.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    for (const QString& line : QString::fromUtf8(gio.readAllStandardOutput()).split('\n')) {
        // The answer is whatever follows the last ": " on that line, trimmed. For example "Default
        // application for “x-scheme-handler/https”: a.desktop" gives "a.desktop".
        if (line.startsWith("Default application for"))
            return line.mid(line.lastIndexOf(": ") + 2).trimmed();
    }
    // gio ran but named no default, so the result is an empty string, which the caller reads as
    // "try the next type".
    return QString();
}

/// A desktop with its own data and config folders below one temporary folder.
struct Desktop {
    // Owns the temporary root, so every file written below it is removed when the Desktop goes out
    // of scope.
    QTemporaryDir root;
    // These four folders act as XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME and XDG_CONFIG_DIRS.
    // Row paths such as data/, usr/share/, config/ and etc/xdg/ are relative to root and must
    // match them.
    QString dataHome() const { return root.path() + "/data"; }
    QString dataDir() const { return root.path() + "/usr/share"; }
    QString configHome() const { return root.path() + "/config"; }
    QString configDir() const { return root.path() + "/etc/xdg"; }

    // Writes to folder/applications/id, and the id may hold a subfolder. A failing QVERIFY only
    // returns from this helper: the test is marked failed, but the caller keeps running.
    void addEntry(const QString& folder, const QString& id, const QByteArray& content) {
        QVERIFY(writeFile(folder + "/applications/" + id, content));
    }
    // Home folders come before system folders in both lists, so the user's files take precedence.
    // desktops holds the XDG_CURRENT_DESKTOP names, already split.
    LinuxWorkspace workspace(const QStringList& desktops = {}) const {
        return LinuxWorkspace({dataHome(), dataDir()}, {configHome(), configDir()}, desktops);
    }
};

} // namespace

// Each private slot is a test. A slot named X_data supplies rows, and slot X then runs once for
// each row, reading the row with QFETCH.
class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Exec lines --------------------------------------------------------

    void commandLine_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QStringList>>("argv");
        // The URL holds spaces and shell metacharacters, so a row passes only if the URL stays one
        // argument that is never split or interpreted.
        const QString url = "https://example.com/?q=a b&x=$(id);`id`|cat>f";
        QTest::newRow("lower-case field code")
            << "firefox %u" << url << std::optional(QStringList{"firefox", url});
        QTest::newRow("list field code")
            << "/usr/bin/google-chrome-stable %U" << url
            << std::optional(QStringList{"/usr/bin/google-chrome-stable", url});
        // The codes %f, %F, %i, %c and %k are removed outright; only %u or %U receives the URL.
        QTest::newRow("other codes dropped")
            << "app %f %F %i %c %k %u" << url << std::optional(QStringList{"app", url});
        QTest::newRow("code inside an argument")
            << "app --url=%u" << url << std::optional(QStringList{"app", "--url=" + url});
        QTest::newRow("quoted program")
            << "\"/opt/My App/bin/app\" --new-window %u" << url
            << std::optional(QStringList{"/opt/My App/bin/app", "--new-window", url});
        QTest::newRow("escapes in quotes")
            << "app \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"" << url
            << std::optional(QStringList{"app", "say \"hi\" $HOME \\ `x`"});
        // %% becomes a literal %, while the separate %u is still substituted.
        QTest::newRow("percent sign")
            << "app 100%% %u" << url << std::optional(QStringList{"app", "100%", url});
        QTest::newRow("no field code: the URL is not added")
            << "app --flag" << url << std::optional(QStringList{"app", "--flag"});
        // Substitution is done once, so percent codes inside the URL stay literal.
        QTest::newRow("a URL holding a field code is not expanded again")
            << "app %u"
            << "https://e.com/%u%U" << std::optional(QStringList{"app", "https://e.com/%u%U"});
        // An unclosed quote makes the whole line invalid, which gives nullopt rather than a
        // partial argv.
        QTest::newRow("open quote")
            << "app \"unterminated %u" << url << std::optional<QStringList>();
        // A line of only spaces has no program and is refused.
        QTest::newRow("empty") << "   " << url << std::optional<QStringList>();
        // Even the program position is substituted, so the argv is just the URL.
        QTest::newRow("program is only a code") << "%u" << url << std::optional(QStringList{url});
        // With an empty URL, a code standing alone disappears rather than leaving an empty
        // argument, while a code inside an argument leaves the rest of that argument ("--url=").
        QTest::newRow("no URL: its codes are dropped")
            << "gnome-control-center universal-access %U" << QString()
            << std::optional(QStringList{"gnome-control-center", "universal-access"});
        QTest::newRow("no URL, code inside an argument")
            << "app --url=%u" << QString() << std::optional(QStringList{"app", "--url="});
    }

    void commandLine() {
        QFETCH(QString, exec);
        QFETCH(QString, url);
        QFETCH(std::optional<QStringList>, argv);
        // Comparing the optionals directly checks both cases at once: nullopt against nullopt, or
        // equal lists.
        QCOMPARE(DesktopEntry::commandLine(exec, url), argv);
    }

    void readsTheEntryGroup() {
        QTemporaryDir dir;
        const QString path = dir.path() + "/app.desktop";
        // The [Desktop Action new] group comes first and must not leak its Name. The Exec value
        // uses the \s escape for a space.
        QVERIFY(writeFile(path,
                          "# comment\n[Desktop Action new]\nName=Wrong\n"
                          "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
                          "Name[de_AT]=Dateien (AT)\nExec=app\\sname %u\nIcon=system-file-manager\n"
                          "NoDisplay=true\n"));
        // de_DE.UTF-8 has no exact key, so the lookup falls back to Name[de]. de_AT has its own
        // key, and fr_FR matches none and takes the plain Name.
        const auto entry = DesktopEntry::read(path, "de_DE.UTF-8");
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Dateien"));
        QCOMPARE(DesktopEntry::read(path, "de_AT")->name, QStringLiteral("Dateien (AT)"));
        QCOMPARE(DesktopEntry::read(path, "fr_FR")->name, QStringLiteral("Files"));
        // \s is unescaped to a space while %u stays, since field codes are left for commandLine.
        QCOMPARE(entry->exec, QStringLiteral("app name %u"));
        QCOMPARE(entry->icon, QStringLiteral("system-file-manager"));
        QVERIFY(entry->noDisplay);
        QVERIFY(!entry->hidden);

        // A file without a [Desktop Entry] group gives nullopt.
        QVERIFY(writeFile(path, "no group here\n"));
        QCOMPARE(DesktopEntry::read(path, "C"), std::nullopt);
    }

    // Menus and handler lists read many key files; one that is a FIFO must not
    // block, a device or a huge file must not fill memory.
    void aKeyFileThatIsNoRegularFileIsSkipped_data() {
        QTest::addColumn<corvane::testing::SpecialFile>("kind");
        corvane::testing::addSpecialFileRows();
    }
    void aKeyFileThatIsNoRegularFileIsSkipped() {
        // Each row places one kind of non-regular file at the entry path. Reading it must fail and
        // log exactly one line that starts with "readKeyFileGroup() " and the path.
        QFETCH(corvane::testing::SpecialFile, kind);
        // TestEnvironment captures the logged output, so the line count below only sees what this
        // read produced.
        corvane::platform::testing::TestEnvironment environment;
        QTemporaryDir dir;
        const QString path = dir.filePath("applications/files.desktop");
        QVERIFY(corvane::testing::placeSpecialFile(path, kind, 1024 * 1024));
        QCOMPARE(DesktopEntry::read(path, "C"), std::nullopt);
        QCOMPARE(environment.output->lines().size(), 1);
        QVERIFY(environment.output->lines().first().startsWith("readKeyFileGroup() " + path));
    }

    void findsEntriesById() {
        Desktop desktop;
        desktop.addEntry(desktop.dataHome(), "mine.desktop", application("Mine", "mine"));
        // The same id exists in both data folders; the home copy ("Mine") wins because home is
        // searched first.
        desktop.addEntry(desktop.dataDir(), "mine.desktop", application("System", "mine"));
        // An entry in a subfolder is found under an id where '/' is replaced by '-', so
        // kde4/konqueror.desktop is looked up as kde4-konqueror.desktop.
        desktop.addEntry(desktop.dataDir(), "kde4/konqueror.desktop",
                         application("Konqueror", "konqueror"));
        // Hidden=true, Type=Link and a TryExec program that does not exist each make an entry
        // count as not installed.
        desktop.addEntry(desktop.dataDir(), "gone.desktop",
                         application("Gone", "gone", "Hidden=true\n"));
        desktop.addEntry(desktop.dataDir(), "link.desktop", "[Desktop Entry]\nType=Link\nName=L\n");
        desktop.addEntry(desktop.dataDir(), "missing.desktop",
                         application("Missing", "missing", "TryExec=/nonexistent/bin/missing\n"));
        const DesktopEntryFinder finder({desktop.dataHome(), desktop.dataDir()});

        QCOMPARE(finder.applicationEntry("mine.desktop")->name, QStringLiteral("Mine"));
        QCOMPARE(finder.applicationEntry("kde4-konqueror.desktop")->name,
                 QStringLiteral("Konqueror"));
        QVERIFY(!finder.isInstalled("gone.desktop"));
        QVERIFY(!finder.isInstalled("link.desktop"));
        QVERIFY(!finder.isInstalled("missing.desktop"));
        // "mine" lacks the .desktop suffix, so it is not an installed id.
        QVERIFY(!finder.isInstalled("mine"));
        // Ids that would walk the file system are refused.
        QCOMPARE(finder.pathForId("../data/applications/mine.desktop"), std::nullopt);
        // The subfolder spelling is refused; only the dash form names that entry. A bare
        // ".desktop" is refused as well.
        QCOMPARE(finder.pathForId("kde4/konqueror.desktop"), std::nullopt);
        QCOMPARE(finder.pathForId(".desktop"), std::nullopt);
    }

    // ---- Defaults ----------------------------------------------------------

    void mimeappsOrder() {
        Desktop desktop;
        const MimeAppsDefaults defaults({desktop.configHome(), desktop.configDir()},
                                        {desktop.dataHome(), desktop.dataDir()},
                                        {"GNOME", "Unity"});
        // For each folder in turn (config home, config dirs, then the applications folder of data
        // home and of data dirs), the desktop-specific lists come first, lower-cased and in
        // XDG_CURRENT_DESKTOP order, followed by the plain mimeapps.list.
        QCOMPARE(defaults.listFiles(),
                 (QStringList{desktop.configHome() + "/gnome-mimeapps.list",
                              desktop.configHome() + "/unity-mimeapps.list",
                              desktop.configHome() + "/mimeapps.list",
                              desktop.configDir() + "/gnome-mimeapps.list",
                              desktop.configDir() + "/unity-mimeapps.list",
                              desktop.configDir() + "/mimeapps.list",
                              desktop.dataHome() + "/applications/gnome-mimeapps.list",
                              desktop.dataHome() + "/applications/unity-mimeapps.list",
                              desktop.dataHome() + "/applications/mimeapps.list",
                              desktop.dataDir() + "/applications/gnome-mimeapps.list",
                              desktop.dataDir() + "/applications/unity-mimeapps.list",
                              desktop.dataDir() + "/applications/mimeapps.list"}));

        // Within one file a repeated id (a.desktop) is kept once, at its first position. [Added
        // Associations] entries are ranked after every folder's defaults.
        QVERIFY(writeFile(
            desktop.configHome() + "/mimeapps.list",
            "[Added Associations]\nx-scheme-handler/https=added.desktop;\n"
            "[Default Applications]\nx-scheme-handler/https=a.desktop;b.desktop;a.desktop;\n"
            "x-scheme-handler/http=b.desktop;h.desktop\n"));
        // Spaces around '=' are accepted, and this desktop-specific list ranks ahead of
        // mimeapps.list in the same folder.
        QVERIFY(writeFile(desktop.configHome() + "/gnome-mimeapps.list",
                          "[Default Applications]\nx-scheme-handler/https = first.desktop\n"));
        // Trace for https: the gnome list gives first.desktop, config mimeapps.list adds a and b
        // (the second a is dropped), this list adds only c (b is already present), and
        // added.desktop comes last.
        QVERIFY(writeFile(desktop.dataDir() + "/applications/mimeapps.list",
                          "[Default Applications]\nx-scheme-handler/https=b.desktop;c.desktop\n"));
        // Every folder's defaults first, then the associations its lists add.
        QCOMPARE(
            defaults.candidates("x-scheme-handler/https"),
            (QStringList{"first.desktop", "a.desktop", "b.desktop", "c.desktop", "added.desktop"}));
        // A type no list mentions gives an empty list.
        QCOMPARE(defaults.candidates("x-scheme-handler/mailto"), QStringList());
        // Several types: every id of the first type before those of the next.
        QCOMPARE(
            defaults.candidates(QStringList{"x-scheme-handler/https", "x-scheme-handler/http"}),
            (QList<QStringList>{
                {"first.desktop", "a.desktop", "b.desktop", "c.desktop", "added.desktop"},
                {"b.desktop", "h.desktop"}}));
    }

    // The default browser is what GLib (`gio mime`) answers on the same home,
    // on homes the user never configured and on those with every kind of list.
    void defaultBrowserAsTheDesktopAnswers_data() {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QStringList>("files"); // path under the home, then its content
        QTest::addColumn<QString>("expected");

        // The system cache lists both browsers for both schemes. With nothing else configured, the
        // first listed id (chromium.desktop) is the answer.
        const QString cache = "usr/share/applications/mimeinfo.cache";
        const QString bothBrowsers =
            "[MIME Cache]\nx-scheme-handler/https=chromium.desktop;firefox.desktop;\n"
            "x-scheme-handler/http=chromium.desktop;firefox.desktop;\n";
        // Each row writes files over the same set of installed browsers; expected is the id that
        // both this code and gio must name for https (or http).
        QTest::newRow("no list anywhere: the installed files' associations")
            << "" << QStringList{cache, bothBrowsers} << "chromium.desktop";
        QTest::newRow("the user's default")
            << ""
            << QStringList{cache, bothBrowsers, "config/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n"}
            << "firefox.desktop";
        QTest::newRow("the system's default")
            << ""
            << QStringList{cache, bothBrowsers, "etc/xdg/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n"}
            << "firefox.desktop";
        // A default in config home outranks one in etc/xdg because config home is read first.
        QTest::newRow("the user's default over the system's")
            << ""
            << QStringList{cache,
                           bothBrowsers,
                           "etc/xdg/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n",
                           "config/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=epiphany.desktop\n"}
            << "epiphany.desktop";
        // An added association ranks ahead of the cache's installed associations, even though no
        // default is set.
        QTest::newRow("an added association before the installed ones")
            << ""
            << QStringList{cache, bothBrowsers, "config/mimeapps.list",
                           "[Added Associations]\nx-scheme-handler/https=epiphany.desktop;\n"}
            << "epiphany.desktop";
        // Removing the first cached id leaves the second one as the answer.
        QTest::newRow("a removed association")
            << ""
            << QStringList{cache, bothBrowsers, "config/mimeapps.list",
                           "[Removed Associations]\nx-scheme-handler/https=chromium.desktop;\n"}
            << "firefox.desktop";
        // [Removed Associations] only filters associations; an explicit default in the same file
        // still wins.
        QTest::newRow("a removal does not undo a default")
            << ""
            << QStringList{cache, bothBrowsers, "config/mimeapps.list",
                           "[Removed Associations]\nx-scheme-handler/https=chromium.desktop;\n"
                           "[Default Applications]\nx-scheme-handler/https=chromium.desktop\n"}
            << "chromium.desktop";
        // The removal is in etc/xdg and the addition in config home; the user's addition outweighs
        // it, so epiphany.desktop is chosen.
        QTest::newRow("the user's addition outweighs the system's removal")
            << ""
            << QStringList{cache,
                           bothBrowsers,
                           "etc/xdg/mimeapps.list",
                           "[Removed Associations]\nx-scheme-handler/https=epiphany.desktop;"
                           "chromium.desktop;\n",
                           "config/mimeapps.list",
                           "[Added Associations]\nx-scheme-handler/https=epiphany.desktop;\n"}
            << "epiphany.desktop";
        // "X-Test:Openbox" splits into two names. No x-test list exists, and openbox-mimeapps.list
        // (lower-cased) is read before mimeapps.list in the same folder.
        QTest::newRow("the desktop's own list first")
            << "X-Test:Openbox"
            << QStringList{cache,
                           bothBrowsers,
                           "config/openbox-mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=epiphany.desktop\n",
                           "config/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n"}
            << "epiphany.desktop";
        // The list of a desktop that is not current is ignored, so the cache decides.
        QTest::newRow("another desktop's list is not read")
            << "GNOME"
            << QStringList{cache, bothBrowsers, "config/openbox-mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=epiphany.desktop\n"}
            << "chromium.desktop";
        // A desktop-specific list contributes only its [Default Applications]; its [Added
        // Associations] are ignored.
        QTest::newRow("a desktop's own list cannot add associations")
            << "Openbox"
            << QStringList{cache, bothBrowsers, "config/openbox-mimeapps.list",
                           "[Added Associations]\nx-scheme-handler/https=epiphany.desktop;\n"}
            << "chromium.desktop";
        // The first default has no entry and the second's Exec program does not exist, so both are
        // passed over and the cache decides.
        QTest::newRow("a default that is not installed, or cannot start, is passed over")
            << ""
            << QStringList{cache, bothBrowsers, "config/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=opera.desktop;"
                           "broken.desktop\n"}
            << "chromium.desktop";
        // A same-id entry in the user's data folder without MimeType shadows the system entry, so
        // the system cache's association for that id no longer counts.
        QTest::newRow("a user's own copy of a desktop file hides the system's association")
            << ""
            << QStringList{cache, bothBrowsers, "data/applications/chromium.desktop",
                           "[Desktop Entry]\nType=Application\nName=Mine\nExec=true %U\n"}
            << "firefox.desktop";
        // The user data folder's own list and cache are read too, and its list default outranks
        // both caches.
        QTest::newRow("the user's data folder lists its own")
            << ""
            << QStringList{cache,
                           bothBrowsers,
                           "data/applications/mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/https=epiphany.desktop\n",
                           "data/applications/mimeinfo.cache",
                           "[MIME Cache]\nx-scheme-handler/https=firefox.desktop;\n"}
            << "epiphany.desktop";
        // With no https handler anywhere, the http handler answers.
        QTest::newRow("no https handler: the http one")
            << "" << QStringList{cache, "[MIME Cache]\nx-scheme-handler/http=firefox.desktop;\n"}
            << "firefox.desktop";
        // With nothing configured, both answers are empty.
        QTest::newRow("nothing at all") << "" << QStringList{} << "";
    }

    void defaultBrowserAsTheDesktopAnswers() {
        QFETCH(QString, currentDesktop);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        Desktop desktop;
        // Every installed browser claims both schemes, so only the lists and caches decide between
        // them.
        const QByteArray browser = "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        for (const char* id : {"chromium.desktop", "firefox.desktop", "epiphany.desktop"})
            desktop.addEntry(desktop.dataDir(), id, application(id, "true %U", browser));
        // broken.desktop claims the schemes but names a program that does not exist, which the
        // "passed over" row relies on.
        desktop.addEntry(desktop.dataDir(), "broken.desktop",
                         application("Broken", "/nonexistent/browser %U", browser));
        // files alternates a relative path and its content; an unpaired trailing element would be
        // skipped by the i + 1 bound.
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            QVERIFY(writeFile(desktop.root.path() + "/" + files.at(i), files.at(i + 1).toUtf8()));

        // Splits the same way as XDG_CURRENT_DESKTOP: colon-separated with empty parts dropped, so
        // "" gives no desktops.
        const QStringList desktops = currentDesktop.split(':', Qt::SkipEmptyParts);
        const std::optional<QString> ours =
            desktop.workspace(desktops).defaultApplicationForURL("https://example.com/");
        // nullopt and an empty answer both compare as "", which the "nothing at all" row relies
        // on.
        QCOMPARE(ours.value_or(QString()), expected);

        // GLib's answer on the same home: https, else http, as ours falls back.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points GLib at the same four folders. LC_ALL keeps gio's output in the untranslated form
        // that gioDefault parses.
        environment.insert("XDG_CONFIG_HOME", desktop.configHome());
        environment.insert("XDG_CONFIG_DIRS", desktop.configDir());
        environment.insert("XDG_DATA_HOME", desktop.dataHome());
        environment.insert("XDG_DATA_DIRS", desktop.dataDir());
        environment.insert("XDG_CURRENT_DESKTOP", currentDesktop);
        environment.insert("LC_ALL", "C.UTF-8");
        QString glib;
        // Asks for https first and moves on to http only when gio names nothing.
        for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http"}) {
            const std::optional<QString> answer = gioDefault(environment, type);
            // Failing here means gio could not be run at all, which is distinct from gio answering
            // with a different id.
            QVERIFY2(answer, "gio (from libglib2.0-bin, which scripts/setup installs) did not run");
            glib = *answer;
            if (!glib.isEmpty())
                break;
        }
        QCOMPARE(glib, expected);
    }

    void defaultBrowserAndHandlers() {
        Desktop desktop;
        // A default application's program must exist ("true" stands in).
        desktop.addEntry(desktop.dataDir(), "google-chrome.desktop",
                         application("Google Chrome", "true %U"));
        desktop.addEntry(desktop.dataDir(), "org.gnome.Epiphany.desktop",
                         application("Web", "true %U"));
        desktop.addEntry(desktop.dataDir(), "thunderbird.desktop",
                         application("Thunderbird", "true %u"));
        // The user's first choice is not installed; http alone names a browser.
        QVERIFY(writeFile(desktop.configHome() + "/mimeapps.list",
                          "[Default Applications]\nx-scheme-handler/https=opera.desktop\n"
                          "x-scheme-handler/http=google-chrome.desktop\n"
                          "x-scheme-handler/mailto=thunderbird.desktop\n"));
        // The workspace is built with no current desktop, so only plain mimeapps.list files count.
        const LinuxWorkspace workspace = desktop.workspace();

        // The only https default has no entry, so the answer falls back to the http default.
        QCOMPARE(workspace.defaultApplicationForURL("https://example.com/"),
                 QStringLiteral("google-chrome.desktop"));
        // The scheme is matched case-insensitively: MAILTO maps to x-scheme-handler/mailto.
        QCOMPARE(workspace.defaultApplicationForURL("MAILTO:a@b"),
                 QStringLiteral("thunderbird.desktop"));
        // No handler is configured for file, and a string without a scheme gives nullopt instead
        // of a guess.
        QCOMPARE(workspace.defaultApplicationForURL("file:///tmp/x"), std::nullopt);
        QCOMPARE(workspace.defaultApplicationForURL("no scheme"), std::nullopt);

        // The first entry maps to a reverse-domain identifier not spelled like its id. An id
        // already in reverse-domain form yields itself without ".desktop", and an id with no entry
        // yields none.
        QCOMPARE(workspace.bundleIdentifierOfApplication("google-chrome.desktop"),
                 QStringLiteral("com.google.Chrome"));
        QCOMPARE(workspace.bundleIdentifierOfApplication("org.gnome.Epiphany.desktop"),
                 QStringLiteral("org.gnome.Epiphany"));
        QCOMPARE(workspace.bundleIdentifierOfApplication("opera.desktop"), std::nullopt);
        // The reverse lookup finds only installed entries. An identifier with no entry, or one
        // holding path parts such as "../x", gives none.
        QCOMPARE(workspace.applicationForBundleIdentifier("com.google.Chrome"),
                 QStringLiteral("google-chrome.desktop"));
        QCOMPARE(workspace.applicationForBundleIdentifier("org.gnome.Epiphany"),
                 QStringLiteral("org.gnome.Epiphany.desktop"));
        QCOMPARE(workspace.applicationForBundleIdentifier("org.mozilla.firefox"), std::nullopt);
        QCOMPARE(workspace.applicationForBundleIdentifier("../x"), std::nullopt);
    }

    // Which applications a link from outside may be handed to.
    void applicationOpensURL_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        // Every row except the mail handler lists both http and https, so the scheme check passes
        // and the other conditions decide.
        const QByteArray web = "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";
        const QString page = "https://example.com/";
        QTest::newRow("browser taking a URL list")
            << application("B", "browser %U", web) << page << true;
        QTest::newRow("browser taking one URL")
            << application("B", "browser %u", web) << page << true;
        // %F counts as accepting the URL too.
        QTest::newRow("viewer taking files")
            << application("V", "viewer --open %F", web) << page << true;
        QTest::newRow("scheme in capitals")
            << application("B", "browser %u", web) << "HTTPS://example.com/" << true;
        // With no field code the program could never receive the URL, so it is refused.
        QTest::newRow("terminal taking nothing")
            << application("Terminal", "xterm", web) << page << false;
        // "%%u" is a literal percent followed by 'u', not a code.
        QTest::newRow("only a literal percent")
            << application("T", "tool 100%%u", web) << page << false;
        // %i is dropped rather than filled, so it does not take a URL.
        QTest::newRow("only an icon code") << application("T", "tool %i", web) << page << false;
        // NoDisplay=true keeps the entry out of menus and also out of the applications a link may
        // be handed to.
        QTest::newRow("kept out of menus")
            << application("B", "browser %u", web + "NoDisplay=true\n") << page << false;
        // MimeType must list the URL's own scheme handler.
        QTest::newRow("another scheme's handler")
            << application("Mail", "mail %u", "MimeType=x-scheme-handler/mailto;\n") << page
            << false;
        QTest::newRow("no MimeType") << application("B", "browser %u") << page << false;
        QTest::newRow("hidden") << application("B", "browser %u", web + "Hidden=true\n") << page
                                << false;
        // A string without a scheme is never opened.
        QTest::newRow("no URL") << application("B", "browser %u", web) << "not a url" << false;
    }
    void applicationOpensURL() {
        QFETCH(QByteArray, entry);
        QFETCH(QString, url);
        QFETCH(bool, opens);
        Desktop desktop;
        desktop.addEntry(desktop.dataDir(), "app.desktop", entry);
        QCOMPARE(desktop.workspace().applicationOpensURL("app.desktop", url), opens);
        // An id with no entry gives false for the same URL.
        QVERIFY(!desktop.workspace().applicationOpensURL("none.desktop", url));
    }

    // ---- Launching ---------------------------------------------------------

    void opensWithTheApplicationWithoutAShell() {
        Desktop desktop;
        const QString recorder = desktop.root.path() + "/bin/recorder";
        const QString record = desktop.root.path() + "/argv";
        // The "application" writes each argument it got, NUL-terminated.
        QVERIFY(writeFile(recorder, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + record.toUtf8() +
                                        ".tmp\"\n"
                                        "mv \"" +
                                        record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n"));
        // The script writes args.tmp and then renames it, so the record appears complete and
        // QTRY_VERIFY never reads half a file. Owner execute permission lets Exec start it
        // directly.
        QVERIFY(QFile::setPermissions(recorder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner));
        // The program path is quoted so the Exec parser keeps it as one argument whatever the
        // temporary path holds.
        desktop.addEntry(desktop.dataDir(), "recorder.desktop",
                         application("Recorder", "\"" + recorder.toUtf8() + "\" --open %u"));
        LinuxWorkspace workspace = desktop.workspace();

        // The URL below runs touch on this marker in three shell syntaxes; the marker exists only
        // if something interpreted it as shell.
        const QString marker = desktop.root.path() + "/pwned";
        const QString url = "https://example.com/a;touch " + marker + ";$(touch " + marker +
                            ")`touch " + marker + "`&b=|x>y";
        QVERIFY(workspace.openURL(url, "recorder.desktop"));
        // Launching does not wait for the program, so the test polls until the record exists or
        // QTRY's timeout passes.
        QTRY_VERIFY(QFileInfo::exists(record));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Exactly two NUL-terminated arguments: the Exec line's --open and the URL byte for byte.
        QCOMPARE(file.readAll(), QByteArray("--open\0", 7) + url.toUtf8() + QByteArray(1, 0));
        QVERIFY(!QFileInfo::exists(marker));

        // Refused: ids with "/", unknown ids, relative URLs.
        QVERIFY(!workspace.openURL(url, "../recorder.desktop"));
        QVERIFY(!workspace.openURL(url, "nothing.desktop"));
        // "--help" has no scheme, so it is refused rather than handed over where it could be read
        // as an option.
        QVERIFY(!workspace.openURL("--help", "recorder.desktop"));
        // Without an application id a relative path is still refused.
        QVERIFY(!workspace.openURL("relative/path"));

        // Started on nothing: the Exec line's own arguments only.
        QFile::remove(record);
        QVERIFY(workspace.launchApplication("recorder.desktop"));
        QTRY_VERIFY(QFileInfo::exists(record));
        QFile launched(record);
        QVERIFY(launched.open(QIODevice::ReadOnly));
        // With no URL the %u is dropped entirely, leaving only --open.
        QCOMPARE(launched.readAll(), QByteArray("--open\0", 7));
        QVERIFY(!workspace.launchApplication("nothing.desktop"));
        QVERIFY(!workspace.launchApplication("../recorder.desktop"));
    }

    void noWindowSystemMeansNoApplications() {
        // Under the offscreen platform there is no X connection.
        Desktop desktop;
        const LinuxWorkspace workspace = desktop.workspace();
        // With no window-system connection both queries come back empty rather than failing.
        QCOMPARE(workspace.frontmostApplication(), std::nullopt);
        QVERIFY(workspace.runningApplications().isEmpty());
    }

    void urlSchemes() {
        // The scheme is lower-cased and may contain '+'. One starting with a digit, an empty one,
        // or a ':' that follows a '/' all give nullopt.
        QCOMPARE(urlScheme("HTTPS://x"), QStringLiteral("https"));
        QCOMPARE(urlScheme("svn+ssh://x"), QStringLiteral("svn+ssh"));
        QCOMPARE(urlScheme("1http://x"), std::nullopt);
        QCOMPARE(urlScheme(":x"), std::nullopt);
        QCOMPARE(urlScheme("/tmp/a:b"), std::nullopt);
    }
};

// Expands to main(), which runs the slots in order. The included moc output supplies the
// meta-object for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"

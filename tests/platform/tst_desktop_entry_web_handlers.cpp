/*
 * Checks how DesktopEntryWebHandlers turns desktop entry files under each data folder's
 * applications subfolder into the list of applications that open https links, and how
 * DesktopIdAliases maps desktop ids and window classes to bundle identifiers. Each entry test
 * writes files into a TestEnvironment's folders with writeEntry, builds the reader over the
 * environment's data search directories, and compares one summary line per result. The tests pin
 * down which entries are kept, that a desktop id in an earlier folder hides the same id in a later
 * one, and the result order: folders in search order, entries by name within a folder. One test
 * passes the reader's result into InstalledBrowsers::discover.
 */
#include "browser/InstalledBrowsers.h"
#include "fixtures/BookmarkFileBuilders.h"
#include "platform/linux/DesktopEntryWebHandlers.h"
#include "platform/linux/DesktopIdAliases.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace corvane::platform;
using corvane::platform::linux_impl::DesktopEntryWebHandlers;
using corvane::platform::linux_impl::DesktopIdAliases;
using corvane::platform::testing::TestEnvironment;

// QTest data columns need a registered metatype, so std::optional<QString> is declared for the
// alias tables, where an empty optional means the id has no bundle identifier.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A minimal application entry that lists https among its MIME types; %1 is the Name value filled
// in by browserEntry, and because the text ends with a newline, tests can append more keys after
// it.
const char* const kHttpsBrowser =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=%1\n"
    "Exec=browser %U\n"
    "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";

/// Writes `text` as the desktop entry `relativePath` below "applications/" of `dataDir`.
void writeEntry(const QString& dataDir, const QString& relativePath, const QString& text) {
    // The path is the data folder plus applications/ plus relativePath, so a relativePath such as
    // kde4/konqueror.desktop lands in a nested folder. QVERIFY returns only from this helper, so a
    // failed write is recorded as a failure while the calling test keeps running.
    QVERIFY(corvane::fixtures::writeFile(dataDir + QStringLiteral("/applications/") + relativePath,
                                         text.toUtf8()));
}

QString browserEntry(const QString& name) {
    // The name is inserted exactly as given, so a desktop-entry escape such as \s reaches the
    // reader still encoded.
    return QString::fromLatin1(kHttpsBrowser).arg(name);
}

/// "bundle identifier = display name" lines, in result order.
QStringList summary(const QList<WebHandlerApplication>& applications) {
    QStringList lines;
    for (const WebHandlerApplication& application : applications)
        lines << application.bundleIdentifier.value_or(QStringLiteral("<none>")) +
                     QStringLiteral(" = ") + application.displayName;
    return lines;
}

} // namespace

class DesktopEntryWebHandlersTest : public QObject {
    Q_OBJECT
private slots:
    // Five https entries in the first system folder. The expected order is by desktop id:
    // firefox-esr, google-chrome, kde4-konqueror, org.chromium.Chromium, org.gnome.Epiphany. The
    // nested kde4/konqueror.desktop takes the id kde4-konqueror, and the \s in Firefox\sESR
    // decodes to a space.
    void readsHttpsHandlersAndMapsTheirIds() {
        TestEnvironment env;
        const QString system = env.paths->roots().dataDirs.first();
        // Neither the localized Name[de] nor the Name inside the [Desktop Action new-window] group
        // may replace the plain Name of the [Desktop Entry] group, which the expected Google
        // Chrome line checks.
        writeEntry(system, QStringLiteral("google-chrome.desktop"),
                   browserEntry(QStringLiteral("Google Chrome")) +
                       QStringLiteral("Name[de]=Google Chrome (de)\n"
                                      "\n[Desktop Action new-window]\nName=New Window\n"));
        writeEntry(system, QStringLiteral("firefox-esr.desktop"),
                   browserEntry(QStringLiteral("Firefox\\sESR")));
        writeEntry(system, QStringLiteral("org.gnome.Epiphany.desktop"),
                   browserEntry(QStringLiteral("Web")));
        writeEntry(system, QStringLiteral("kde4/konqueror.desktop"),
                   browserEntry(QStringLiteral("Konqueror")));
        writeEntry(system, QStringLiteral("org.chromium.Chromium.desktop"),
                   browserEntry(QStringLiteral("Chromium (Flatpak)")));

        DesktopEntryWebHandlers handlers(env.paths->dataSearchDirectories());
        const QList<WebHandlerApplication> found = handlers.applicationsOpeningHttps();
        // firefox-esr maps to org.mozilla.firefox and google-chrome to com.google.Chrome through
        // the alias table; Konqueror and Epiphany have no alias and keep their desktop ids; the
        // Flatpak id is already a bundle identifier.
        QCOMPARE(summary(found), (QStringList{
                                     QStringLiteral("org.mozilla.firefox = Firefox ESR"),
                                     QStringLiteral("com.google.Chrome = Google Chrome"),
                                     QStringLiteral("kde4-konqueror = Konqueror"),
                                     QStringLiteral("org.chromium.Chromium = Chromium (Flatpak)"),
                                     QStringLiteral("org.gnome.Epiphany = Web"),
                                 }));
        // location is the full path of the file that was read, including the kde4 subfolder for
        // the nested entry.
        QCOMPARE(found[1].location, system + QStringLiteral("/applications/google-chrome.desktop"));
        QCOMPARE(found[2].location,
                 system + QStringLiteral("/applications/kde4/konqueror.desktop"));
    }

    // Each row is one b.desktop made of the shared head (Name and Exec) plus the row's lines; kept
    // says whether it becomes the single result. The rows fix the parsing rules: MimeType items
    // split on unescaped semicolons and are compared in full but without regard to case; keys
    // count only in the [Desktop Entry] group; lines starting with # are ignored; spaces around =
    // and CRLF endings are accepted. An entry also needs Type=Application, no Hidden=true, and a
    // TryExec program that exists.
    void keepsOnlyApplicationsOpeningHttps_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("kept");
        const QString head = QStringLiteral("[Desktop Entry]\nName=B\nExec=b %U\n");
        auto row = [&](const char* name, const QString& lines, bool kept) {
            QTest::newRow(name) << head + lines << kept;
        };
        row("https handler", QStringLiteral("Type=Application\nMimeType=x-scheme-handler/https;\n"),
            true);
        row("no trailing separator",
            QStringLiteral("Type=Application\nMimeType=x-scheme-handler/https"), true);
        row("spaces around equals",
            QStringLiteral("Type = Application\nMimeType = x-scheme-handler/https;\n"), true);
        row("mime type in other case",
            QStringLiteral("Type=Application\nMimeType=X-Scheme-Handler/HTTPS;\n"), true);
        row("http only", QStringLiteral("Type=Application\nMimeType=x-scheme-handler/http;\n"),
            false);
        row("longer scheme",
            QStringLiteral("Type=Application\nMimeType=x-scheme-handler/https-foo;\n"), false);
        // The \; escapes the separator, so the only item is a;x-scheme-handler/https, which is not
        // the https scheme.
        row("escaped separator is part of the item",
            QStringLiteral("Type=Application\nMimeType=a\\;x-scheme-handler/https;\n"), false);
        row("no mime types", QStringLiteral("Type=Application\n"), false);
        row("link, not application",
            QStringLiteral("Type=Link\nURL=https://x\nMimeType=x-scheme-handler/https;\n"), false);
        row("no type", QStringLiteral("MimeType=x-scheme-handler/https;\n"), false);
        row("hidden",
            QStringLiteral("Type=Application\nHidden=true\nMimeType=x-scheme-handler/https;\n"),
            false);
        // Unlike Hidden, NoDisplay does not remove the entry, so the application still counts as
        // an https handler.
        row("no display still opens links",
            QStringLiteral("Type=Application\nNoDisplay=true\nMimeType=x-scheme-handler/https;\n"),
            true);
        row("missing TryExec program",
            QStringLiteral("Type=Application\nTryExec=/nonexistent/corvane-test-browser\n"
                           "MimeType=x-scheme-handler/https;\n"),
            false);
        row("keys of another group",
            QStringLiteral("Type=Application\n[Other]\nMimeType=x-scheme-handler/https;\n"), false);
        row("commented out",
            QStringLiteral("Type=Application\n#MimeType=x-scheme-handler/https;\n"), false);
        row("CRLF lines",
            QStringLiteral("Type=Application\r\nMimeType=x-scheme-handler/https;\r\n"), true);
    }
    void keepsOnlyApplicationsOpeningHttps() {
        QFETCH(QString, entry);
        QFETCH(bool, kept);
        TestEnvironment env;
        // The entry goes into the user's data home, the first folder searched.
        writeEntry(env.paths->roots().dataHome, QStringLiteral("b.desktop"), entry);
        DesktopEntryWebHandlers handlers(env.paths->dataSearchDirectories());
        QCOMPARE(handlers.applicationsOpeningHttps().size(), kept ? 1 : 0);
    }

    // The counterpart of the missing TryExec row: an empty file under the test home with owner
    // read and execute permission is enough for the entry to be kept, and vivaldi-stable maps to
    // com.vivaldi.Vivaldi.
    void tryExecProgramThatExists() {
        TestEnvironment env;
        const QString program = env.home() + QStringLiteral("/bin/browser");
        QDir().mkpath(QFileInfo(program).path());
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        writeEntry(env.paths->roots().dataHome, QStringLiteral("vivaldi-stable.desktop"),
                   browserEntry(QStringLiteral("Vivaldi")) + QStringLiteral("TryExec=") + program +
                       QLatin1Char('\n'));
        DesktopEntryWebHandlers handlers(env.paths->dataSearchDirectories());
        QCOMPARE(summary(handlers.applicationsOpeningHttps()),
                 QStringList{QStringLiteral("com.vivaldi.Vivaldi = Vivaldi")});
    }

    // When the same desktop id is in the user's data home and a system folder, only the user's
    // file counts, even when it drops the entry: the user's hidden Firefox and https-less Chromium
    // remove the system copies instead of falling back to them. Results come folder by folder, so
    // the user's Chrome and Edge come before the system's Brave.
    void earlierDataFoldersShadowLaterOnes() {
        TestEnvironment env;
        const QString user = env.paths->roots().dataHome;
        const QString system = env.paths->roots().dataDirs.first();
        for (const char* id : {"google-chrome", "firefox-esr", "chromium", "brave-browser"})
            writeEntry(system, QLatin1String(id) + QStringLiteral(".desktop"),
                       browserEntry(QStringLiteral("system ") + QLatin1String(id)));
        // The user's copy renames Chrome, hides Firefox and takes Chromium off https.
        writeEntry(user, QStringLiteral("google-chrome.desktop"),
                   browserEntry(QStringLiteral("My Chrome")));
        writeEntry(user, QStringLiteral("firefox-esr.desktop"),
                   QStringLiteral("[Desktop Entry]\nType=Application\nName=F\nHidden=true\n"));
        writeEntry(user, QStringLiteral("chromium.desktop"),
                   QStringLiteral("[Desktop Entry]\nType=Application\nName=C\nExec=c\n"
                                  "MimeType=text/html;\n"));
        // A second id for Edge in the user folder only.
        writeEntry(user, QStringLiteral("microsoft-edge.desktop"),
                   browserEntry(QStringLiteral("Microsoft Edge")));

        DesktopEntryWebHandlers handlers(env.paths->dataSearchDirectories());
        const QList<WebHandlerApplication> found = handlers.applicationsOpeningHttps();
        QCOMPARE(summary(found), (QStringList{
                                     QStringLiteral("com.google.Chrome = My Chrome"),
                                     QStringLiteral("com.microsoft.edgemac = Microsoft Edge"),
                                     QStringLiteral("com.brave.Browser = system brave-browser"),
                                 }));
        // The Chrome entry that remains is the user's file, not the system one.
        QCOMPARE(found[0].location, user + QStringLiteral("/applications/google-chrome.desktop"));
    }

    void missingFoldersGiveNothing() {
        // An empty path and a folder that does not exist are both skipped without error, which
        // leaves an empty list.
        DesktopEntryWebHandlers handlers({QString(), QStringLiteral("/nonexistent/corvane-data")});
        QCOMPARE(handlers.applicationsOpeningHttps().size(), 0);
    }

    void discoveryOverDesktopEntries() {
        // The reader's answer feeds the catalogue's discovery: Firefox is skipped,
        // unknown ids map to nothing, of two ids of Chromium the first listed wins.
        TestEnvironment env;
        const QString system = env.paths->roots().dataDirs.first();
        writeEntry(system, QStringLiteral("firefox.desktop"),
                   browserEntry(QStringLiteral("Firefox")));
        writeEntry(system, QStringLiteral("floorp.desktop"),
                   browserEntry(QStringLiteral("Floorp")));
        writeEntry(system, QStringLiteral("chromium.desktop"),
                   browserEntry(QStringLiteral("Chromium")));
        writeEntry(system, QStringLiteral("chromium-browser.desktop"),
                   browserEntry(QStringLiteral("Chromium Web Browser")));
        writeEntry(system, QStringLiteral("org.gnome.Epiphany.desktop"),
                   browserEntry(QStringLiteral("Web")));
        DesktopEntryWebHandlers handlers(env.paths->dataSearchDirectories());
        const auto installed =
            corvane::InstalledBrowsers::discover(handlers.applicationsOpeningHttps());
        // Both Chromium ids collapse into one ChromeChromium entry, and Floorp follows it in the
        // order of the handler list.
        QCOMPARE(installed.browsers,
                 (QList{corvane::Browser::ChromeChromium, corvane::Browser::Floorp}));
        // "chromium-browser.desktop" sorts before "chromium.desktop" and is listed first.
        QCOMPARE(installed.displayNames.value(QStringLiteral("org.chromium.Chromium")),
                 QStringLiteral("Chromium Web Browser"));
    }

    // Each row pairs a desktop id with its bundle identifier, or nullptr for none. The .desktop
    // suffix is optional. Chrome's -beta and -unstable ids map to nothing, while Edge's and
    // Brave's channels each have their own identifier. firefox and firefox-esr share
    // org.mozilla.firefox, and a Flatpak id in the table maps to itself. A bare .desktop names
    // nothing.
    void aliasesByDesktopId_data() {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<std::optional<QString>>("expected");
        auto row = [](const char* id, const char* bundle) {
            QTest::newRow(id) << QString::fromLatin1(id)
                              << (bundle ? std::optional(QString::fromLatin1(bundle))
                                         : std::nullopt);
        };
        row("google-chrome", "com.google.Chrome");
        row("google-chrome.desktop", "com.google.Chrome");
        row("google-chrome-beta", nullptr);
        row("google-chrome-unstable", nullptr);
        row("Google-chrome", nullptr); // desktop ids are case-sensitive
        row("chromium", "org.chromium.Chromium");
        row("chromium-browser.desktop", "org.chromium.Chromium");
        row("microsoft-edge", "com.microsoft.edgemac");
        row("microsoft-edge-dev", "com.microsoft.edgemac.Dev");
        row("microsoft-edge-beta", "com.microsoft.edgemac.Beta");
        row("brave-browser", "com.brave.Browser");
        row("brave-browser-beta", "com.brave.Browser.beta");
        row("brave-browser-nightly", "com.brave.Browser.nightly");
        row("vivaldi-stable", "com.vivaldi.Vivaldi");
        row("opera", "com.operasoftware.Opera");
        row("firefox", "org.mozilla.firefox");
        row("firefox-esr", "org.mozilla.firefox");
        row("floorp", "org.mozilla.floorp");
        row("zen", "app.zen-browser.zen");
        row("org.mozilla.firefox.desktop", "org.mozilla.firefox"); // Flatpak
        row("org.chromium.Chromium", "org.chromium.Chromium");
        row("com.google.Chrome.desktop", "com.google.Chrome");
        row("org.gnome.Epiphany", nullptr);
        row(".desktop", nullptr);
    }
    void aliasesByDesktopId() {
        QFETCH(QString, desktopId);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(DesktopIdAliases::bundleIdentifierForDesktopId(desktopId), expected);
    }

    // Both Google-chrome and google-chrome map to Chrome here, whereas as a desktop id
    // Google-chrome has no match. The empty class maps to nothing.
    void aliasesByWindowClass_data() {
        QTest::addColumn<QString>("wmClass");
        QTest::addColumn<std::optional<QString>>("expected");
        auto row = [](const char* name, const char* bundle) {
            QTest::newRow(name) << QString::fromLatin1(name)
                                << (bundle ? std::optional(QString::fromLatin1(bundle))
                                           : std::nullopt);
        };
        row("Google-chrome", "com.google.Chrome");
        row("google-chrome", "com.google.Chrome");
        row("Chromium", "org.chromium.Chromium");
        row("Microsoft-edge-dev", "com.microsoft.edgemac.Dev");
        row("Brave-browser", "com.brave.Browser");
        row("Vivaldi-stable", "com.vivaldi.Vivaldi");
        row("firefox-esr", "org.mozilla.firefox");
        row("floorp", "org.mozilla.floorp");
        row("Navigator", nullptr); // shared by the whole Firefox family
        row("Google-chrome-beta", nullptr);
        row("", nullptr);
    }
    void aliasesByWindowClass() {
        QFETCH(QString, wmClass);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(DesktopIdAliases::bundleIdentifierForWmClass(wmClass), expected);
    }

    // The reverse lookup gives every desktop id of a bundle identifier, with the .desktop suffix,
    // in the fixed order the comparison checks; an unknown bundle identifier gives an empty list.
    void desktopIdsOfABundleIdentifier() {
        QCOMPARE(
            DesktopIdAliases::desktopIdsForBundleIdentifier(QStringLiteral("org.mozilla.firefox")),
            (QStringList{QStringLiteral("firefox.desktop"), QStringLiteral("firefox-esr.desktop"),
                         QStringLiteral("org.mozilla.firefox.desktop")}));
        QVERIFY(DesktopIdAliases::desktopIdsForBundleIdentifier(QStringLiteral("com.apple.Safari"))
                    .isEmpty());
    }
};

// Nothing here needs widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(DesktopEntryWebHandlersTest)
#include "tst_desktop_entry_web_handlers.moc"

/*
 * Maps X11 windows and URLs to installed desktop entries and starts applications from them. A
 * window's application is found by trying ids built from its hints against `entries_`, then naming
 * it through `DesktopIdAliases`. Default handlers come from `defaults_` per scheme type, and the
 * first startable entry wins. Launches run the entry's Exec line through `LaunchWatch`, which
 * reports failures to the handler captured by `launchFailed`.
 */
#include "LinuxWorkspace.h"

#include "DesktopIdAliases.h"
#include "LaunchWatch.h"
#include "X11Windows.h"

#include <QDesktopServices>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace corvane::platform::linux_impl {
namespace {

// Example: "firefox" becomes "firefox.desktop", while "org.gnome.Nautilus.desktop" stays as it is.
QString withDesktopSuffix(const QString& id) {
    return id.endsWith(QLatin1String(".desktop")) ? id : id + QStringLiteral(".desktop");
}

/// Starts `argv` for `application` and watches its first moments
/// (`LaunchWatch`). No shell is involved: the program is looked up on the PATH
/// and gets the arguments as they are.
bool startWatched(const QStringList& argv, const QString& application,
                  const LaunchWatch::Failed& failed) {
    // An empty argument list or an empty program name fails without anything being started.
    if (argv.isEmpty() || argv.first().isEmpty())
        return false;
    return LaunchWatch::start(argv, application, failed);
}

/// Starts the application of `entry` on `url` (none when empty) from its Exec line.
bool startWith(const DesktopEntry& entry, const QString& url, const LaunchWatch::Failed& failed) {
    // No command line, for instance an Exec line that cannot be split, gives false. The entry's
    // name labels the launch in failure reports.
    const std::optional<QStringList> argv = DesktopEntry::commandLine(entry.exec, url);
    return argv && startWatched(*argv, entry.name, failed);
}

} // namespace

// Follows the URI scheme rule: a letter, then letters, digits, "+", "-" or ".", then a colon.
// Examples: "mailto:a" gives "mailto", while "1ab:x", "a b:x" and ":x" give none. A text without a
// colon also gives none.
std::optional<QString> urlScheme(const QString& url) {
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = url.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
        // The first character must be a letter; later ones may also be a digit or one of "+-.".
        if (!letter && (i == 0 || !other))
            return std::nullopt;
    }
    return url.left(colon).toLower();
}

// `entries_` copies `dataDirectories` before `defaults_` moves it. This depends on `entries_`
// being declared before `defaults_`, so swapping the members would leave `defaults_` with a
// moved-from list.
LinuxWorkspace::LinuxWorkspace(QStringList dataDirectories, QStringList configDirectories,
                               QStringList desktopNames)
    : entries_(dataDirectories)
    , defaults_(std::move(configDirectories), std::move(dataDirectories), std::move(desktopNames)) {
}

RunningApplication LinuxWorkspace::applicationOf(const X11WindowFacts& window) const {
    RunningApplication app;
    app.processIdentifier = window.processIdentifier;

    // Candidates are tried in this order: the GTK application id, the KDE desktop-file hint, then
    // WM_CLASS instance and class, each as written and lower-cased. Example: class "Firefox" adds
    // "Firefox.desktop" and "firefox.desktop". Duplicates keep their first place.
    QStringList candidates;
    if (!window.gtkApplicationId.isEmpty())
        candidates << withDesktopSuffix(window.gtkApplicationId);
    if (!window.kdeDesktopFile.isEmpty())
        candidates << withDesktopSuffix(window.kdeDesktopFile);
    for (const QString& name : {window.wmInstance, window.wmClass}) {
        if (name.isEmpty())
            continue;
        candidates << withDesktopSuffix(name) << withDesktopSuffix(name.toLower());
    }
    candidates.removeDuplicates();
    std::optional<DesktopEntry> entry;
    if (auto found = firstInstalled(candidates)) {
        app.desktopId = found->first;
        entry = std::move(found->second);
    }

    // The bundle identifier comes from the first source that gives one: the alias of the desktop
    // id, then the WM_CLASS instance alias, then the class alias, and finally the desktop id
    // without its suffix.
    if (!app.desktopId.isEmpty())
        app.bundleIdentifier = DesktopIdAliases::bundleIdentifierForDesktopId(app.desktopId);
    for (const QString& name : {window.wmInstance, window.wmClass}) {
        if (!app.bundleIdentifier && !name.isEmpty())
            app.bundleIdentifier = DesktopIdAliases::bundleIdentifierForWmClass(name);
    }
    if (!app.bundleIdentifier && !app.desktopId.isEmpty())
        app.bundleIdentifier = DesktopIdAliases::withoutDesktopSuffix(app.desktopId);
    // When only a bundle identifier was found, its aliases may still lead to an installed entry,
    // which supplies the desktop id, name and icon.
    if (app.bundleIdentifier && app.desktopId.isEmpty()) {
        if (auto found = installedForBundleIdentifier(*app.bundleIdentifier)) {
            app.desktopId = found->first;
            entry = std::move(found->second);
        }
    }

    if (entry) {
        app.localizedName = entry->name;
        app.iconName = entry->icon;
    }
    // Without an entry name, the window's class is shown, or its instance when the class is empty.
    if (app.localizedName.isEmpty())
        app.localizedName = !window.wmClass.isEmpty() ? window.wmClass : window.wmInstance;
    return app;
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication() const {
    const std::optional<X11WindowFacts> active = X11Windows::activeWindow();
    if (!active)
        return std::nullopt;
    return applicationOf(*active);
}

// Only one application per process is listed, for the first of its windows. Windows without a pid
// are merged by instance and class joined with a newline, so "a"+"bc" and "ab"+"c" stay apart.
QList<RunningApplication> LinuxWorkspace::runningApplications() const {
    QList<RunningApplication> applications;
    QSet<qint64> seenProcesses;
    QSet<QString> seenClassesWithoutProcess;
    for (const X11WindowFacts& window : X11Windows::clientWindows()) {
        if (window.processIdentifier != 0) {
            if (seenProcesses.contains(window.processIdentifier))
                continue;
            seenProcesses.insert(window.processIdentifier);
        } else {
            const QString key = window.wmInstance + QLatin1Char('\n') + window.wmClass;
            if (seenClassesWithoutProcess.contains(key))
                continue;
            seenClassesWithoutProcess.insert(key);
        }
        applications.append(applicationOf(window));
    }
    return applications;
}

std::optional<LinuxWorkspace::InstalledApplication>
LinuxWorkspace::firstInstalled(const QStringList& desktopIds) const {
    // The list order decides the result; the first id that has an entry wins, and that entry is
    // returned.
    for (const QString& id : desktopIds) {
        if (std::optional<DesktopEntry> entry = entries_.applicationEntry(id))
            return InstalledApplication{id, std::move(*entry)};
    }
    return std::nullopt;
}

std::optional<LinuxWorkspace::InstalledApplication>
LinuxWorkspace::installedForBundleIdentifier(const QString& bundleIdentifier) const {
    // An empty identifier, or one containing "/", is refused before any lookup, so it can never be
    // turned into a path. Alias ids are tried before the identifier plus ".desktop".
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(QLatin1Char('/')))
        return std::nullopt;
    QStringList candidates = DesktopIdAliases::desktopIdsForBundleIdentifier(bundleIdentifier);
    candidates << withDesktopSuffix(bundleIdentifier);
    return firstInstalled(candidates);
}

std::optional<LinuxWorkspace::InstalledApplication>
LinuxWorkspace::defaultHandler(const QString& url) const {
    const std::optional<QString> scheme = urlScheme(url);
    // "file" URLs and texts without a scheme have no handler here. `openURL` then falls through to
    // xdg-open.
    if (!scheme || *scheme == QLatin1String("file"))
        return std::nullopt;
    QStringList mimeTypes{QStringLiteral("x-scheme-handler/") + *scheme};
    // The http type comes after the https one, so an https handler, when set, is chosen before the
    // browser.
    if (*scheme == QLatin1String("https"))
        mimeTypes << QStringLiteral("x-scheme-handler/http"); // the default browser
    // Each type's candidates in turn, as the desktop falls back from a type
    // to its parent: the first that can start is the default.
    for (const QStringList& candidates : defaults_.candidates(mimeTypes)) {
        for (const QString& id : candidates) {
            // A default is taken only when `startableEntry` returns an entry; otherwise the search
            // moves to the next candidate, then the next type.
            if (std::optional<DesktopEntry> entry = entries_.startableEntry(id))
                return InstalledApplication{id, std::move(*entry)};
        }
    }
    return std::nullopt;
}

std::optional<QString>
LinuxWorkspace::applicationForBundleIdentifier(const QString& bundleIdentifier) const {
    if (auto found = installedForBundleIdentifier(bundleIdentifier))
        return found->first;
    return std::nullopt;
}

std::optional<QString> LinuxWorkspace::defaultApplicationForURL(const QString& url) const {
    if (auto found = defaultHandler(url))
        return found->first;
    return std::nullopt;
}

std::optional<QString>
LinuxWorkspace::bundleIdentifierOfApplication(const QString& desktopId) const {
    // A desktop id that is not installed has no bundle identifier, even when an alias exists for
    // it.
    if (!entries_.isInstalled(desktopId))
        return std::nullopt;
    if (auto alias = DesktopIdAliases::bundleIdentifierForDesktopId(desktopId))
        return alias;
    return DesktopIdAliases::withoutDesktopSuffix(desktopId);
}

QString LinuxWorkspace::applicationIconName(const QString& desktopId) const {
    const std::optional<DesktopEntry> entry = entries_.applicationEntry(desktopId);
    return entry ? entry->icon : QString();
}

bool LinuxWorkspace::applicationOpensURL(const QString& desktopId, const QString& url) const {
    const std::optional<QString> scheme = urlScheme(url);
    if (!scheme)
        return false;
    const std::optional<DesktopEntry> entry = entries_.applicationEntry(desktopId);
    // The entry must be shown in menus, take a URL argument and declare the scheme's handler type;
    // for example "x-scheme-handler/mailto" for "mailto:a".
    return entry && !entry->noDisplay && entry->takesURLArgument() &&
           entry->handlesMimeType(QStringLiteral("x-scheme-handler/") + *scheme);
}

bool LinuxWorkspace::openURL(const QString& url, const QString& desktopId) {
    if (!urlScheme(url))
        return false; // only absolute URLs, so the argument can never read as an option
    const std::optional<DesktopEntry> entry = entries_.applicationEntry(desktopId);
    return entry && startWith(*entry, url, launchFailed());
}

bool LinuxWorkspace::openURL(const QString& url) {
    if (!urlScheme(url))
        return false;
    // Order of attempts: the XDG default handler, then xdg-open with no application name for
    // reports, then Qt's own opening of the URL encoded as UTF-8.
    if (const auto handler = defaultHandler(url))
        return startWith(handler->second, url, launchFailed());
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return startWatched({xdgOpen, url}, QString(), launchFailed());
    return QDesktopServices::openUrl(QUrl::fromEncoded(url.toUtf8()));
}

LaunchWatch::Failed LinuxWorkspace::launchFailed() const {
    // The handler is copied into the lambda when the launch begins, and each failure the watch
    // sees goes to that copy.
    return [handler = launchFailureHandler()](const LaunchFailure& failure) {
        reportLaunchFailure(handler, failure);
    };
}

bool LinuxWorkspace::launchApplication(const QString& desktopId) {
    const std::optional<DesktopEntry> entry = entries_.applicationEntry(desktopId);
    // Starts the entry's Exec line with no URL argument, reporting failures the same way as
    // `openURL`.
    return entry && startWith(*entry, QString(), launchFailed());
}

} // namespace corvane::platform::linux_impl

#include "Blinkpost/Blinkpost.h"
#include "Glyphwell/SymbolCatalogue.h"
#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "browser/App.h"
#include "browser/BrowserCatalogue.h"
#include "browser/BrowserTabs.h"
#include "browser/HistoryConnections.h"
#include "browser/HistoryPageTitles.h"
#include "editors/ApplicationChooser.h"
#include "editors/CommandPanes.h"
#include "editors/EditorServices.h"
#include "model/Browser.h"
#include "model/URLHelpers.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/linux/A11yStatusSwitch.h"
#include "platform/linux/DBusApplication.h"
#include "platform/linux/DesktopApplicationDirectory.h"
#include "platform/linux/FeedUpdater.h"
#include "platform/linux/FileSizeSignal.h"
#include "platform/linux/InstanceLock.h"
#include "platform/linux/LinuxActivation.h"
#include "platform/linux/LinuxAppleScriptHost.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/LocalCrashReporter.h"
#include "platform/linux/QuitSignals.h"
#include "platform/linux/X11ActiveWindowRepair.h"
#include "platform/linux/X11HotKeys.h"
#include "platform/linux/X11WindowFocus.h"
#include "platform/linux/XdgAutostart.h"
#include "shell/AppContext.h"
#include "shell/AppDelegate.h"
#include "shell/CommandInstallDialog.h"
#include "shell/CommandInstaller.h"
#include "shell/HandOverNotices.h"
#include "shell/LiveCommandBar.h"
#include "shell/NoticePresenter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

/// Hot keys where the desktop offers none to an X client (a Wayland session):
/// nothing is registered and nothing fires.
class NoHotKeys final : public corvane::platform::HotKeys {
public:
    void onKeyUp(const QString&, std::function<void()>) override {}
    bool hasShortcut(const QString&) const override { return false; }
    QKeySequence shortcut(const QString&) const override { return {}; }
    std::optional<corvane::platform::ShortcutRefusal> setShortcut(const QString&,
                                                                  const QKeySequence&) override {
        return corvane::platform::ShortcutRefusal::Unavailable;
    }
    void setPaused(bool) override {}
};

/// What the settings window builds on besides the context: the symbol catalogue,
/// the command editors with their application chooser, launching at login
/// through an XDG autostart entry and the accessibility bus's switch. Made
/// once, kept until exit.
struct SettingsParts {
    explicit SettingsParts(corvane::AppContext& context)
        : directory(*context.services().workspace,
                    context.services().paths->dataSearchDirectories(), QLocale().name())
        , chooser(context.selectApp(), directory)
        , editors{context.searchCommands(),
                  context.scriptCommands(),
                  chooser,
                  *context.services().appleScript,
                  *context.services().pasteboard,
                  context.symbols(),
                  {context.symbols(), catalogue}}
        , loginItem(corvane::platform::linux_impl::XdgAutostart::defaultFolder(),
                    QCoreApplication::applicationFilePath(), {}) {}

    glyphwell::SymbolCatalogue catalogue;
    corvane::platform::linux_impl::DesktopApplicationDirectory directory;
    corvane::ApplicationChooser chooser;
    corvane::EditorServices editors;
    corvane::platform::linux_impl::XdgAutostart loginItem;
    corvane::platform::linux_impl::A11yStatusSwitch accessibilitySwitch;
};

/// The known browsers installed here, as the bookmark-source picker offers them.
QList<corvane::BrowserChoice> installedBrowserChoices(corvane::BrowserCatalogue& catalogue) {
    QList<corvane::BrowserChoice> choices;
    for (corvane::Browser browser : catalogue.installedBrowsers())
        choices.append({browser, catalogue.displayName(browser)});
    return choices;
}

/// The URLs among the command-line arguments (what the desktop entry's %U gives).
QStringList urlArguments(const QStringList& arguments) {
    QStringList urls;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            urls.append(argument);
    }
    return urls;
}

/// What `corvane --help` prints.
constexpr const char* kUsage =
    "Usage: corvane [URL...]\n"
    "A keyboard-driven command palette for web browsers. It runs in the background;\n"
    "its hot key, its scripting interface on the session bus or a link opens it.\n"
    "\n"
    "Started again, corvane hands its links (corvane: or cv:) to the program that\n"
    "runs and ends; without links, the running program shows its settings.\n"
    "\n"
    "  -h, --help     print this text and end\n"
    "  -v, --version  print the version and end\n";

/// Answers the options: `--help` and `--version` (the first of them among
/// the arguments) print and end with 0; any other argument that starts with
/// a dash is no option of ours (options are not bundled: `-hv` is one unknown
/// option) and ends the start with the usage on the error output and 2.
/// Nothing when the program is to start.
std::optional<int> answerOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-')
            continue;
        const bool known =
            std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
            std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0;
        if (!known) {
            std::fprintf(stderr, "corvane: unknown option %s\n%s", argument, kUsage);
            return 2;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            std::printf("Corvane %s (%s)\n", CORVANE_VERSION, CORVANE_BUILD_NUMBER);
            return 0;
        }
    }
    return std::nullopt;
}

/// How long a second start waits for the running instance to take its
/// request: long enough for a main thread busy with a slow disk or a large
/// history, after which the user is told rather than kept waiting.
constexpr int kHandOverWaitMs = 25000;
/// How long a second start waits in silence: after this it says on screen
/// that the running instance is not answering (a frozen or stopped program).
constexpr int kHandOverQuietMs = 3000;

/// The name of the lock file in its folder.
const QString kLockName = QStringLiteral("io.corvane.Corvane.lock");

/// The lock that keeps one program per runtime folder where the session bus
/// cannot: a file in the session's runtime folder, held until the program
/// ends (one that no live program holds is taken over, see `InstanceLock`).
/// Without a runtime folder private to the user it goes in the program's own
/// data folder, never in a folder other users share. The runtime folder is
/// the one the session names, as it is: not Qt's, which stands in a folder
/// of its own in the temporary folder for a missing or unsuitable one. Empty,
/// with `problem` saying why, when no private folder can hold it.
QString instanceLockPath(QString* problem) {
    using corvane::platform::linux_impl::InstanceLock;
    const QString folder = InstanceLock::privateFolder(
        QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")),
        corvane::platform::Paths::fromEnvironment().roots().dataHome + QStringLiteral("/Corvane"),
        ::geteuid(), problem);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kLockName);
}

/// How this start came to its bus name, which decides what a lock held by
/// another program means.
enum class BusStanding { NoBus, OwnName };

/// Takes the instance lock for this process into `lock`: nothing when it has
/// it, else the exit code after one line that says why this start ends.
std::optional<int>
holdInstanceLock(std::optional<corvane::platform::linux_impl::InstanceLock>& lock,
                 BusStanding standing) {
    using corvane::platform::linux_impl::InstanceLock;
    QString problem;
    const QString path = instanceLockPath(&problem);
    if (path.isEmpty()) {
        std::fprintf(stderr,
                     "corvane: could not take the lock that keeps Corvane to one instance (%s); "
                     "not starting\n",
                     qPrintable(problem));
        return 1;
    }
    lock.emplace(path);
    InstanceLock::Result result = lock->take();
    // With the bus name free, a holder on this bus is a program that has
    // just let the name go and is still ending: give it a moment.
    QElapsedTimer waited;
    waited.start();
    while (standing == BusStanding::OwnName &&
           result.outcome == InstanceLock::Outcome::HeldByOwner && waited.elapsed() < 2000) {
        QThread::msleep(100);
        result = lock->take();
    }
    const QByteArray file = QFile::encodeName(lock->path());
    switch (result.outcome) {
    case InstanceLock::Outcome::Taken:
        return std::nullopt;
    case InstanceLock::Outcome::HeldByOwner:
        if (standing == BusStanding::NoBus)
            std::fprintf(stderr,
                         "corvane: Corvane is already running (process %lld, which holds the lock "
                         "%s) and cannot be reached without a session bus; not starting a second "
                         "instance\n",
                         static_cast<long long>(result.ownerPid), file.constData());
        else
            // This session's bus had the name free: the holder runs on another
            // bus (another session) with the same runtime folder, and so with
            // the same settings and stores, which two programs must not share.
            std::fprintf(stderr,
                         "corvane: Corvane is already running in another session (process %lld, "
                         "which holds the lock %s in the runtime folder this session shares with "
                         "it) and cannot be reached on this session's bus; not starting a second "
                         "instance\n",
                         static_cast<long long>(result.ownerPid), file.constData());
        return 1;
    case InstanceLock::Outcome::HeldUnnamed:
        std::fprintf(stderr,
                     "corvane: the lock %s that keeps Corvane to one instance is held by a running "
                     "program that does not say which (the file cannot be read); not starting a "
                     "second instance\n",
                     file.constData());
        return 1;
    case InstanceLock::Outcome::NotWritable:
        std::fprintf(stderr,
                     "corvane: could not take the lock %s that keeps Corvane to one instance "
                     "(%s); not starting\n",
                     file.constData(), qPrintable(result.problem));
        return 1;
    }
    return 1;
}

/// Makes this process the one instance of the session, or hands `urls` to the
/// instance that is: nothing when this process goes on, else its exit code.
/// The bus name finds the running instance and carries requests to it; the
/// lock file keeps a second full program from running where a session bus
/// is missing (it would write the same stores and fight over the hot keys).
/// Quit signals are caught from before the name is taken until the program
/// ends, so that the name and the lock are always given back; while this
/// start waits for another program and holds nothing, they end it at once.
std::optional<int>
takeSingleInstance(corvane::platform::linux_impl::DBusApplication& bus,
                   std::optional<corvane::platform::linux_impl::InstanceLock>& lock,
                   corvane::platform::linux_impl::QuitSignals& quitSignals,
                   const QStringList& urls) {
    using corvane::platform::linux_impl::DBusApplication;
    QString error;
    corvane::HandOverNotices notices;
    // The owner may end between our look and our call: then take the name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        quitSignals.setCaught(true);
        switch (bus.registerOnSessionBus(&error)) {
        case DBusApplication::Registration::Registered:
            notices.closeAll();
            return holdInstanceLock(lock, BusStanding::OwnName);
        case DBusApplication::Registration::NoBus:
            if (const std::optional<int> exitCode = holdInstanceLock(lock, BusStanding::NoBus))
                return exitCode;
            std::fprintf(stderr,
                         "corvane: %s; links and the scripting commands cannot reach this "
                         "instance\n",
                         qPrintable(error));
            return std::nullopt;
        case DBusApplication::Registration::Failed:
            std::fprintf(stderr,
                         "corvane: could not take %s on the session bus (%s); not starting a "
                         "second instance\n",
                         qPrintable(DBusApplication::serviceName()), qPrintable(error));
            return 1;
        case DBusApplication::Registration::NameTaken:
            break;
        }
        quitSignals.setCaught(false);
        switch (DBusApplication::handOverToRunningInstance(
            urls, kHandOverWaitMs, &error,
            [&notices] { notices.notAnswering(kHandOverQuietMs, kHandOverWaitMs); },
            kHandOverQuietMs)) {
        case DBusApplication::HandOver::Delivered:
            return 0;
        case DBusApplication::HandOver::NoOwner:
            continue;
        case DBusApplication::HandOver::NoAnswer:
            std::fprintf(stderr,
                         "corvane: Corvane is already running but did not answer within %d s; "
                         "the request is withdrawn and will not be carried out; not starting a "
                         "second instance\n",
                         kHandOverWaitMs / 1000);
            notices.withdrawn(kHandOverWaitMs);
            return 1;
        case DBusApplication::HandOver::Refused:
            std::fprintf(stderr,
                         "corvane: Corvane is already running but answered the request with an "
                         "error (%s); not starting a second instance\n",
                         qPrintable(error));
            return 1;
        }
    }
    std::fprintf(stderr,
                 "corvane: Corvane kept starting and ending while this one waited (%s); not "
                 "starting a second instance\n",
                 qPrintable(error));
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace corvane;
    using namespace corvane::platform::linux_impl;
    ignoreFileSizeSignal();

    if (const std::optional<int> exitCode = answerOptions(argc, argv))
        return *exitCode;

    const auto env = QProcessEnvironment::systemEnvironment();
    const QString qpa = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() && qpa != QLatin1String("offscreen")) {
        std::fprintf(stderr, "corvane: no X11 display (DISPLAY is not set); Corvane needs an "
                             "X11 session for its hot keys and palette.\n");
        return 1;
    }
    if (qpa.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Caught from here on, before the program holds anything a signal could
    // leave behind (its bus name, its lock).
    QuitSignals quitSignals;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(DBusApplication::serviceName());
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per session: a second one hands its URLs over and ends.
    AppDelegate* delegate = nullptr;
    DBusApplication::Handlers handlers;
    handlers.activate = [&delegate] {
        if (delegate)
            delegate->applicationShouldHandleReopen(AppDelegate::hasVisibleWindows());
    };
    handlers.open = [&delegate](const QStringList& urls) {
        if (delegate)
            delegate->openURLs(urls);
    };
    handlers.scriptActivate = [&delegate] {
        if (delegate)
            delegate->toggleCommandBar();
    };
    handlers.scriptSearchTabs = [&delegate] {
        if (delegate)
            delegate->toggleTabSearch();
    };
    handlers.scriptCopyPageURL = [&delegate] {
        if (delegate)
            delegate->copyPageURL();
    };
    DBusApplication bus(std::move(handlers));
    std::optional<InstanceLock> instanceLock;
    const QStringList urls = urlArguments(QApplication::arguments());
    // What a handing-over start shows is in the user's language too.
    installTranslations(app);
    if (const std::optional<int> exitCode =
            takeSingleInstance(bus, instanceLock, quitSignals, urls))
        return *exitCode;
    // Asked to end while it took its name and lock: nothing was built that
    // could need saving, and both are given back on the way out.
    if (QuitSignals::received())
        return 0;

    platform::Services services = makeLinuxServices();
    // Browser pages come from the Chromium-like browsers' session files here;
    // untitled entries take their title from the history snapshot, read on
    // the context's connections (made just below, with the context).
    std::atomic<HistoryConnections*> historyConnections = nullptr;
    QSet<QString> chromiumLike;
    for (Browser browser : allBrowsers()) {
        if (isChromiumLike(browser))
            chromiumLike.insert(rawValue(browser));
    }
    services.browserPages = makeSessionBrowserPages(
        services, chromiumLike,
        [&historyConnections](const QString& bundleIdentifier, const QString& url) {
            const std::optional<Browser> browser = fromRawValue<Browser>(bundleIdentifier);
            HistoryConnections* connections = historyConnections.load();
            return browser && connections ? HistoryPageTitles(*connections).titleFor(*browser, url)
                                          : QString();
        });
    // The one owner of everything the program shares; it lives until exit.
    AppContext::Config config(std::move(services));
    config.version = {QStringLiteral(CORVANE_VERSION), QStringLiteral(CORVANE_BUILD_NUMBER)};
    AppContext context(std::move(config));
    historyConnections = &context.historyConnections();
    // User script commands need AppleScript, which this desktop cannot run:
    // say so once, at start.
    LinuxAppleScriptHost::reportUnavailableOnce();

    std::unique_ptr<platform::HotKeys> hotKeys;
    if (env.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
        QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "corvane: global hot keys need an X11 session; none are "
                             "registered here (open the palette with the scripting command).\n");
        hotKeys = std::make_unique<NoHotKeys>();
    } else {
        hotKeys = std::make_unique<X11HotKeys>(*context.services().userDefaults);
    }
    LinuxActivation activation;
    FeedUpdater updater(*context.services().userDefaults, QStringLiteral(CORVANE_BUILD_NUMBER));
    LocalCrashReporter crashReporter(context.services().paths->appDataDirectory());
    X11WindowFocus focus;
    X11ActiveWindowRepair activeWindowRepair;
    const bool translucent = X11WindowFocus::hasCompositingManager();

    context.setNotices(makeNoticePresenter(context.symbols(), openInstallConfirmations));

    SettingsParts settingsParts(context);
    SettingsServices settings;
    settings.defaults = context.services().userDefaults.get();
    settings.hotKeys = hotKeys.get();
    settings.loginItem = &settingsParts.loginItem;
    settings.updater = &updater;
    settings.accessibility = &context.accessibility();
    settings.accessibilitySwitch = &settingsParts.accessibilitySwitch;
    settings.symbols = &context.symbols();
    settings.translucentWindows = translucent;
    settings.versionText = App::versionText();
    settings.installedBrowsers = installedBrowserChoices(context.browsers());
    // Links open in the default browser; mailto: and the like with their own application.
    const auto openURL = [](const QString& text) {
        if (const std::optional<UrlComponents> url = lenientURL(text))
            App::openURLInBrowser(*url, std::nullopt);
    };
    settings.openURL = [openURL](const QUrl& url) { openURL(url.toString(QUrl::FullyEncoded)); };
    settings.makeSearchCommandsPane = [&settingsParts](QWidget* parent) {
        return makeSearchCommandsPane(settingsParts.editors, parent);
    };
    settings.makeScriptCommandsPane = [&settingsParts](QWidget* parent) {
        return makeScriptCommandsPane(settingsParts.editors, parent);
    };
    // Install links ("corvane://install?...") download shared commands.
    QNetworkAccessManager network;
    // One install dialog at a time; a crowd of links beyond a few waiting is
    // declined, and the user told once per crowd.
    DialogInstallConfirmation installConfirmation(
        [&context](DialogInstallConfirmation::Crowd crowd) {
            blinkpost::showNotification(context.notices(),
                                        DialogInstallConfirmation::tooManyNotice(crowd));
        },
        context.services().clock.get());
    CommandInstaller installer(network, context.searchCommands(), context.scriptCommands(),
                               installConfirmation, context.notices());
    AppDelegate::Dependencies deps{
        .context = context,
        .hotKeys = *hotKeys,
        .activation = activation,
        .updater = updater,
        .crashReporter = crashReporter,
        .makeCommandBar =
            [&](AppShell& shell) {
                return std::make_unique<LiveCommandBar>(context, shell, focus, translucent);
            },
        .settings = std::move(settings),
        .fetchCurrentBrowserTab =
            [&context](std::function<void(CurrentBrowserPage)> done) {
                fetchCurrentBrowserTab(*context.services().workspace,
                                       context.services().browserPages, std::move(done));
            },
        .openURL = openURL,
        .installCommand = [&installer](InstallType type,
                                       const UrlComponents& url) { installer.install(type, url); },
    };
    auto owned = std::make_unique<AppDelegate>(std::move(deps));
    delegate = owned.get();
    context.setShell(std::move(owned));

    // A session that ends (or Ctrl+C) quits as the Quit command does: the
    // stores finish their writes and say what they could not write. One that
    // ended while the program was being built quits it as soon as the event
    // loop runs, before anything of the launch shows or a link is opened.
    const std::unique_ptr<QObject> quitDelivery = quitSignals.deliverTo([&delegate] {
        if (delegate)
            delegate->quitAfterFinishingWrites();
    });
    if (QuitSignals::received() == 0) {
        delegate->applicationDidFinishLaunching();
        if (!urls.isEmpty())
            delegate->openURLs(urls);
    }
    const int result = app.exec();
    delegate = nullptr;
    context.setShell(nullptr); // before the services it was built on go
    historyConnections = nullptr;
    return result;
}

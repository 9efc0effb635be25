#include "Glyphwell/SymbolCatalogue.h"
#include "base/Localization.h"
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
#include "platform/linux/FeedUpdater.h"
#include "platform/linux/FileSizeSignal.h"
#include "platform/linux/LinuxActivation.h"
#include "platform/linux/LinuxAppleScriptHost.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/LocalCrashReporter.h"
#include "platform/linux/X11ActiveWindowRepair.h"
#include "platform/linux/X11HotKeys.h"
#include "platform/linux/X11WindowFocus.h"
#include "platform/linux/XdgAutostart.h"
#include "shell/AppContext.h"
#include "shell/AppDelegate.h"
#include "shell/CommandInstallDialog.h"
#include "shell/CommandInstaller.h"
#include "shell/LiveCommandBar.h"
#include "shell/NoticePresenter.h"

#include <QApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <atomic>
#include <cstdio>
#include <optional>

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
    corvane::DesktopApplicationDirectory directory;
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

/// How long a second start waits for the running instance to take its
/// request: long enough for a main thread busy with a slow disk or a large
/// history, after which the user is told rather than kept waiting.
constexpr int kHandOverWaitMs = 25000;

/// Makes this process the one instance of the session, or hands `urls` to the
/// instance that is: nothing when this process goes on, else its exit code.
/// Only without a session bus does a process run without the check; a second
/// full program would write the same stores and fight over the hot keys.
std::optional<int> takeSingleInstance(corvane::platform::linux_impl::DBusApplication& bus,
                                      const QStringList& urls) {
    using corvane::platform::linux_impl::DBusApplication;
    QString error;
    // The owner may end between our look and our call: then take the name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (bus.registerOnSessionBus(&error)) {
        case DBusApplication::Registration::Registered:
            return std::nullopt;
        case DBusApplication::Registration::NoBus:
            std::fprintf(stderr, "corvane: %s; running without the single-instance check\n",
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
        switch (DBusApplication::handOverToRunningInstance(urls, kHandOverWaitMs, &error)) {
        case DBusApplication::HandOver::Delivered:
            return 0;
        case DBusApplication::HandOver::NoOwner:
            continue;
        case DBusApplication::HandOver::NoAnswer:
            std::fprintf(stderr,
                         "corvane: Corvane is already running but did not answer within %d s "
                         "(%s); not starting a second instance\n",
                         kHandOverWaitMs / 1000, qPrintable(error));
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

    const auto env = QProcessEnvironment::systemEnvironment();
    const QString qpa = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() && qpa != QLatin1String("offscreen")) {
        std::fprintf(stderr, "corvane: no X11 display (DISPLAY is not set); Corvane needs an "
                             "X11 session for its hot keys and palette.\n");
        return 1;
    }
    if (qpa.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");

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
    const QStringList urls = urlArguments(QApplication::arguments());
    if (const std::optional<int> exitCode = takeSingleInstance(bus, urls))
        return *exitCode;

    installTranslations(app);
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

    context.setNotices(makeNoticePresenter(context.symbols()));

    SettingsParts settingsParts(context);
    SettingsServices settings;
    settings.defaults = context.services().userDefaults.get();
    settings.hotKeys = hotKeys.get();
    settings.loginItem = &settingsParts.loginItem;
    settings.updater = &updater;
    settings.accessibility = &context.accessibility();
    settings.accessibilitySwitch = &settingsParts.accessibilitySwitch;
    settings.safariFolder = &context.safariFolder();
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
    DialogInstallConfirmation installConfirmation;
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
        .currentBrowserTab =
            [&context] {
                return currentBrowserTab(*context.services().workspace,
                                         *context.services().browserPages);
            },
        .openURL = openURL,
        .installCommand = [&installer](InstallType type,
                                       const UrlComponents& url) { installer.install(type, url); },
    };
    auto owned = std::make_unique<AppDelegate>(std::move(deps));
    delegate = owned.get();
    context.setShell(std::move(owned));

    delegate->applicationDidFinishLaunching();
    if (!urls.isEmpty())
        delegate->openURLs(urls);
    const int result = app.exec();
    delegate = nullptr;
    context.setShell(nullptr); // before the services it was built on go
    historyConnections = nullptr;
    return result;
}

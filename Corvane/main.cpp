#include "base/Localization.h"
#include "browser/HistoryConnections.h"
#include "browser/HistoryPageTitles.h"
#include "model/Browser.h"
#include "platform/linux/LinuxAppleScriptHost.h"
#include "platform/linux/LinuxServices.h"
#include "shell/AppContext.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <cstdio>

int main(int argc, char* argv[]) {
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() && platform != QLatin1String("offscreen")) {
        std::fprintf(stderr, "corvane: no X11 display (DISPLAY is not set); Corvane needs an "
                             "X11 session for its hot keys and palette.\n");
        return 1;
    }
    if (platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    corvane::installTranslations(app);
    using namespace corvane;
    platform::Services services = platform::linux_impl::makeLinuxServices();
    // Browser pages come from the Chromium-like browsers' session files here;
    // untitled entries take their title from the history snapshot.
    QSet<QString> chromiumLike;
    for (Browser browser : allBrowsers()) {
        if (isChromiumLike(browser))
            chromiumLike.insert(rawValue(browser));
    }
    services.browserPages = platform::linux_impl::makeSessionBrowserPages(
        services, chromiumLike,
        [titles = HistoryPageTitles(HistoryConnections::shared())](const QString& bundleIdentifier,
                                                                   const QString& url) {
            const std::optional<Browser> browser = fromRawValue<Browser>(bundleIdentifier);
            return browser ? titles.titleFor(*browser, url) : QString();
        });
    // The one owner of everything the program shares; it lives until exit.
    AppContext::Config config(std::move(services));
    config.version = {QStringLiteral(CORVANE_VERSION), QStringLiteral(CORVANE_BUILD_NUMBER)};
    AppContext context(std::move(config));
    // User script commands need AppleScript, which this desktop cannot run:
    // say so once, at start.
    corvane::platform::linux_impl::LinuxAppleScriptHost::reportUnavailableOnce();
    return app.exec();
}

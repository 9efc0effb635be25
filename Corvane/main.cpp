#include "base/Localization.h"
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
    // The one owner of everything the program shares; it lives until exit.
    corvane::AppContext::Config config(corvane::platform::linux_impl::makeLinuxServices());
    config.version = {QStringLiteral(CORVANE_VERSION), QStringLiteral(CORVANE_BUILD_NUMBER)};
    corvane::AppContext context(std::move(config));
    // Tab lists and the current page come from browser scripts, which this
    // desktop cannot run: say so once, at start.
    corvane::platform::linux_impl::LinuxAppleScriptHost::reportUnavailableOnce();
    return app.exec();
}

/*
 * Routes URLs to applications through the platform workspace. openURLInBrowser chooses between the
 * requested browser and the URL's own default handler, and hands the web case to openURLWithApp.
 * openURLWithApp opens with a named application only when the workspace resolves its bundle
 * identifier, and otherwise falls back to the default handler. defaultBrowserBundleIdentifier asks
 * which application opens kWebProbeURL, and runningDefaultBrowser matches that identifier against
 * the running applications.
 */
#include "App.h"

#include "base/AppVersion.h"
#include "base/Localization.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace corvane {
namespace {

/// Any ordinary https address serves to ask which application opens web links.
const QString kWebProbeURL = QStringLiteral("https://www.example.com/");

} // namespace

void App::openURLWithApp(const UrlComponents& url, const std::optional<QString>& bundleIdentifier) {
    platform::Workspace& workspace = platform::workspace();
    const QString text = url.absoluteString();
    if (bundleIdentifier) {
        // An identifier that resolves to no installed application falls through to the default
        // handler below.
        if (const auto application = workspace.applicationForBundleIdentifier(*bundleIdentifier)) {
            workspace.openURL(text, *application);
            return;
        }
    }
    workspace.openURL(text);
}

void App::openURLInBrowser(const UrlComponents& url, std::optional<Browser> browser) {
    const std::optional<QString> browserIdentifier =
        browser ? std::optional<QString>(rawValue(*browser)) : std::nullopt;
    const QString text = url.absoluteString();
    if (text.toLower().startsWith(QLatin1String("http"))) {
        openURLWithApp(url, browserIdentifier);
        return;
    }
    platform::Workspace& workspace = platform::workspace();
    const std::optional<QString> handler = workspace.defaultApplicationForURL(text);
    const std::optional<QString> handlerIdentifier =
        handler ? workspace.bundleIdentifierOfApplication(*handler) : std::nullopt;
    // Reached both when no handler exists and when the handler has no bundle identifier; either
    // way the URL is treated as a web address.
    if (!handlerIdentifier) {
        openURLWithApp(url, browserIdentifier);
    } else if (browserIdentifier && *handlerIdentifier == *browserIdentifier) {
        // The handler is the requested browser, so it is opened explicitly with that browser.
        openURLWithApp(url, handlerIdentifier);
    } else {
        // A different handler takes the URL, and the requested browser is ignored.
        workspace.openURL(text);
    }
}

std::optional<QString> App::defaultBrowserBundleIdentifier() {
    platform::Workspace& workspace = platform::workspace();
    const std::optional<QString> application = workspace.defaultApplicationForURL(kWebProbeURL);
    if (!application)
        return std::nullopt;
    return workspace.bundleIdentifierOfApplication(*application);
}

std::optional<platform::RunningApplication> App::runningDefaultBrowser() {
    const std::optional<QString> identifier = defaultBrowserBundleIdentifier();
    if (!identifier)
        return std::nullopt;
    for (const platform::RunningApplication& application :
         platform::workspace().runningApplications()) {
        // The identifier is known to be present here, so only an exact match on the running
        // application's identifier returns.
        if (application.bundleIdentifier == identifier)
            return application;
    }
    return std::nullopt;
}

QString App::versionText() {
    const AppVersion version = AppVersion::ofApplication();
    // Each %@ is filled in order, the version first and the build number second.
    return fillFormat(Corvane::tr("Version %@ (%@)"),
                      {shownVersionField(version.version), shownVersionField(version.buildNumber)});
}

} // namespace corvane

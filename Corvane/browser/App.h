#pragma once

#include "model/Browser.h"
#include "model/UrlComponents.h"
#include "platform/Workspace.h"

#include <QString>
#include <optional>

namespace corvane {

/// Opening URLs in browsers and applications, and finding the default browser.
/// Stateless; every operation asks the platform's workspace afresh, on the
/// main thread. Applications are named by bundle identifier.
class App final {
public:
    App() = delete;

    /// Opens `url` with the installed application known as `bundleIdentifier`,
    /// or with the desktop's default handler when no identifier is given or no
    /// such application is installed.
    static void openURLWithApp(const UrlComponents& url,
                               const std::optional<QString>& bundleIdentifier);

    /// Opens a web address (its text, lower-cased, begins with "http") in
    /// `browser` when that browser is installed, else with the default handler.
    /// Any other address goes to its own default handler, unless that handler is
    /// `browser` itself (then explicitly with it) or there is no handler (then
    /// as a web address).
    static void openURLInBrowser(const UrlComponents& url, std::optional<Browser> browser);

    /// The bundle identifier of the application that opens https addresses.
    static std::optional<QString> defaultBrowserBundleIdentifier();

    /// The first running application, in the workspace's order, whose bundle
    /// identifier is `defaultBrowserBundleIdentifier`.
    static std::optional<platform::RunningApplication> runningDefaultBrowser();

    /// The program's version line, "Version 1.4 (27)": the localised format
    /// "Version %@ (%@)" filled with the application's version and build number
    /// (`AppVersion::ofApplication`), each "⚠️" when missing.
    static QString versionText();
};

} // namespace corvane

#pragma once

#include "Blinkpost/Blinkpost.h"
#include "base/AppVersion.h"
#include "platform/Services.h"
#include "run/HistoryAction.h"

#include <QString>
#include <memory>

namespace menuloom {
class AccessibilityHelper;
}

namespace corvane {

namespace platform {
struct LaunchFailure;
}

class AppShell;
class BookmarkLists;
class BrowserCatalogue;
class FaviconFinder;
class HistoryConnections;
class LastRunDates;
class SafariFolderBookmark;
class ScriptCommandStore;
class SearchCommandStore;
class SelectApp;
class SymbolImages;

/// Everything the running application shares, made once by `main` and once
/// per scope by a test; dropping the context destroys all of it. It installs
/// its platform services for its own lifetime (and puts back whatever was
/// installed before), then makes the shared objects from them in layer order:
/// the two command stores, the rows' last-run times, the accessibility-trust
/// monitor, the editor's application chooser, the browser catalogue, the
/// history connections, the Safari folder grant (resolved from the stored one
/// as at launch), the kept bookmark lists, the favicon finder and the history
/// refresh schedule. The application shell and the notice presenter are
/// handed in, as they are built on top of the context. Code below the shell
/// never sees the context: it gets the objects it uses through its
/// constructor or its parameters. Main thread only.
class AppContext final {
public:
    /// What a context is made from. Only `services` is required.
    struct Config {
        explicit Config(platform::Services services)
            : services(std::move(services)) {}

        platform::Services services;
        /// The application's version and build number, given to the
        /// application object (`AppVersion::setForApplication`) when set.
        AppVersion version;
        /// Seconds between running a history row and refreshing its snapshot.
        double historyRefreshDelaySeconds = HistoryRefreshSchedule::kDefaultDelaySeconds;
    };

    explicit AppContext(Config config);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const platform::Services& services() const { return services_; }

    SearchCommandStore& searchCommands() { return *searchCommands_; }
    ScriptCommandStore& scriptCommands() { return *scriptCommands_; }
    LastRunDates& lastRunDates() { return *lastRunDates_; }
    menuloom::AccessibilityHelper& accessibility() { return *accessibility_; }
    SelectApp& selectApp() { return *selectApp_; }
    BrowserCatalogue& browsers() { return *browsers_; }
    HistoryConnections& historyConnections() { return *historyConnections_; }
    SafariFolderBookmark& safariFolder() { return *safariFolder_; }
    BookmarkLists& bookmarks() { return *bookmarks_; }
    FaviconFinder& favicons() { return *favicons_; }
    HistoryRefreshSchedule& historyRefreshes() { return *historyRefreshes_; }
    /// The symbol images every window draws with: one glyph file read, one cache.
    SymbolImages& symbols() { return *symbols_; }

    /// The notice presenter (the notice panel); empty, dropping notices, until
    /// the shell sets one.
    const blinkpost::Presenter& notices() const { return notices_; }
    void setNotices(blinkpost::Presenter presenter) { notices_ = std::move(presenter); }

    /// The application shell; null until one is set.
    AppShell* shell() const { return shell_.get(); }
    /// Gives the context its shell, which it then owns (and destroys first).
    void setShell(std::unique_ptr<AppShell> shell);

    /// The notice that a command export was written to `path`; the context
    /// shows it for every export of its two stores.
    void showExportedNotification(const QString& path) const;

    /// The notice that an application started to open something could not
    /// start or quit at once; the context shows it for every such failure its
    /// workspace reports.
    void showLaunchFailedNotification(const platform::LaunchFailure& failure) const;

private:
    platform::Services services_;
    platform::ScopedServices installed_;
    std::unique_ptr<SearchCommandStore> searchCommands_;
    std::unique_ptr<ScriptCommandStore> scriptCommands_;
    std::unique_ptr<LastRunDates> lastRunDates_;
    std::unique_ptr<menuloom::AccessibilityHelper> accessibility_;
    std::unique_ptr<SelectApp> selectApp_;
    std::unique_ptr<BrowserCatalogue> browsers_;
    std::unique_ptr<HistoryConnections> historyConnections_;
    std::unique_ptr<SafariFolderBookmark> safariFolder_;
    std::unique_ptr<BookmarkLists> bookmarks_;
    std::unique_ptr<SymbolImages> symbols_;
    std::unique_ptr<FaviconFinder> favicons_;
    std::unique_ptr<HistoryRefreshSchedule> historyRefreshes_;
    blinkpost::Presenter notices_;
    std::unique_ptr<AppShell> shell_; // last: made on top of everything else
};

} // namespace corvane

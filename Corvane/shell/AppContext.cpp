#include "shell/AppContext.h"

#include "base/SymbolImages.h"
#include "browser/BookmarkLists.h"
#include "browser/BrowserCatalogue.h"
#include "browser/FaviconFinder.h"
#include "browser/HistoryConnections.h"
#include "browser/SafariFolderBookmark.h"
#include "menureader/AccessibilityHelper.h"
#include "model/Command+Usage.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SelectApp.h"
#include "platform/Queues.h"
#include "run/AppShell.h"

namespace corvane {

AppContext::AppContext(Config config)
    : services_(std::move(config.services))
    , installed_(services_) {
    platform::assertMainThread("AppContext");
    if (!config.version.version.isEmpty())
        AppVersion::setForApplication(config.version);
    searchCommands_ = SearchCommandStore::create();
    scriptCommands_ = ScriptCommandStore::create();
    lastRunDates_ = std::make_unique<LastRunDates>();
    accessibility_ = std::make_unique<menuloom::AccessibilityHelper>();
    selectApp_ = std::make_unique<SelectApp>();
    browsers_ = std::make_unique<BrowserCatalogue>();
    historyConnections_ = std::make_unique<HistoryConnections>(*browsers_);
    safariFolder_ = SafariFolderBookmark::fromStoredGrant();
    bookmarks_ = std::make_unique<BookmarkLists>(*historyConnections_, *safariFolder_);
    favicons_ = std::make_unique<FaviconFinder>();
    symbols_ = std::make_unique<SymbolImages>();
    historyRefreshes_ = std::make_unique<HistoryRefreshSchedule>(*historyConnections_,
                                                                 config.historyRefreshDelaySeconds);
}

AppContext::~AppContext() {
    // The shell first, as it is built on everything else; the rest in the
    // reverse order of making; the services are uninstalled last.
    shell_.reset();
    notices_ = nullptr;
    historyRefreshes_.reset();
    favicons_.reset();
    bookmarks_.reset();
    safariFolder_.reset();
    historyConnections_.reset();
    browsers_.reset();
    selectApp_.reset();
    accessibility_.reset();
    lastRunDates_.reset();
    scriptCommands_.reset();
    searchCommands_.reset();
}

void AppContext::setShell(std::unique_ptr<AppShell> shell) {
    shell_ = std::move(shell);
}

} // namespace corvane

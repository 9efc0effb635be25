/*
 * Builds, wires and tears down the objects the running application shares. The given services are
 * installed while the members are being initialised; the two command stores are made next, and
 * then the remaining objects, each after whatever it takes by reference. Export signals from both
 * stores and launch failures from the workspace are turned into notices through the presenter the
 * shell sets. Until a presenter is set, those notices are dropped. The destructor detaches the
 * workspace handler and empties the presenter before it destroys the objects in reverse order.
 */
#include "shell/AppContext.h"

#include "base/Localization.h"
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
#include "platform/Workspace.h"
#include "run/AppShell.h"

#include <QDir>

namespace corvane {

AppContext::AppContext(Config config)
    : services_(std::move(config.services))
    , installed_(services_) {
    platform::assertMainThread("AppContext");
    // A default-made version is left alone, so a context built from only services keeps whatever
    // version the application already has.
    if (!config.version.version.isEmpty())
        AppVersion::setForApplication(config.version);
    searchCommands_ = SearchCommandStore::create();
    scriptCommands_ = ScriptCommandStore::create();
    // The user who exported commands hears where the file went.
    for (SyncStoreBase* store :
         std::initializer_list<SyncStoreBase*>{searchCommands_.get(), scriptCommands_.get()})
        QObject::connect(store, &SyncStoreBase::exported, store,
                         [this](const QString& path) { showExportedNotification(path); });
    // An application started to open a link that fails at once is told where
    // the user acted, as a notice.
    if (services_.workspace)
        services_.workspace->setLaunchFailureHandler(
            [this](const platform::LaunchFailure& failure) {
                showLaunchFailedNotification(failure);
            });
    lastRunDates_ = std::make_unique<LastRunDates>();
    accessibility_ = std::make_unique<menuloom::AccessibilityHelper>();
    selectApp_ = std::make_unique<SelectApp>();
    browsers_ = std::make_unique<BrowserCatalogue>();
    // The order here matters: the history connections need the browser catalogue, the bookmark
    // lists need the connections and the folder grant, and the refresh schedule needs the
    // connections.
    historyConnections_ = std::make_unique<HistoryConnections>(*browsers_);
    safariFolder_ = SafariFolderBookmark::fromStoredGrant();
    bookmarks_ = std::make_unique<BookmarkLists>(*historyConnections_, *safariFolder_);
    favicons_ = std::make_unique<FaviconFinder>();
    symbols_ = std::make_unique<SymbolImages>();
    historyRefreshes_ = std::make_unique<HistoryRefreshSchedule>(*historyConnections_,
                                                                 config.historyRefreshDelaySeconds);
}

void AppContext::showExportedNotification(const QString& path) const {
    platform::assertMainThread("AppContext::showExportedNotification");
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Commands Exported");
    notice.message = fillFormat(Corvane::tr("Saved to “%@”."), {QDir::toNativeSeparators(path)});
    notice.icon = blinkpost::NotificationIcon::success();
    blinkpost::showNotification(notices_, notice);
}

void AppContext::showLaunchFailedNotification(const platform::LaunchFailure& failure) const {
    platform::assertMainThread("AppContext::showLaunchFailedNotification");
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Failed to Open");
    const bool quit = failure.kind == platform::LaunchFailure::Kind::QuitAtOnce;
    // Four wordings come from whether a reason is given and whether the program quit at once; for
    // example, application "X" quitting at once with no reason gives "X quit as soon as it
    // started.".
    if (failure.reason.isEmpty())
        notice.message = fillFormat(quit ? Corvane::tr("%@ quit as soon as it started.")
                                         : Corvane::tr("%@ could not be started."),
                                    {failure.application});
    else
        notice.message = fillFormat(quit ? Corvane::tr("%@ quit as soon as it started: %@")
                                         : Corvane::tr("%@ could not be started: %@"),
                                    {failure.application, failure.reason});
    notice.icon = blinkpost::NotificationIcon::error();
    blinkpost::showNotification(notices_, notice);
}

AppContext::~AppContext() {
    // The shell first, as it is built on everything else; the rest in the
    // reverse order of making; the services are uninstalled last.
    shell_.reset();
    // The handler captures this context, so it is cleared before any of the objects go; after
    // that, a late failure cannot reach a context that is being destroyed.
    if (services_.workspace)
        services_.workspace->setLaunchFailureHandler({});
    // Emptied before the objects go, so any notice asked for during teardown is dropped rather
    // than shown.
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
    // Any earlier shell is destroyed when it is replaced.
    shell_ = std::move(shell);
}

} // namespace corvane

/*
 * Reads and keeps one bookmark list per browser. readBookmarks finds a browser's store with
 * bookmarksFileURL and dispatches to the reader for its family. readWholeFile caps the file size
 * and turns failures into message text. cachedBookmarks and replace share lists_, guarded by lock_
 * and indexed by the Browser enum value. reloadBookmarks re-reads lists as the settings say, and
 * bookmarksBrowser picks which browser's list the command bar shows.
 */
#include "browser/BookmarkLists.h"

#include "browser/App.h"
#include "browser/BrowserFiles.h"
#include "browser/ChromiumBookmarks.h"
#include "browser/FirefoxBookmarks.h"
#include "browser/HistoryConnections.h"
#include "browser/OrionBookmarks.h"
#include "browser/SafariBookmarks.h"
#include "browser/SafariFolderBookmark.h"
#include "model/SettingsKeys.h"
#include "platform/FolderGrants.h"
#include "platform/OutputSink.h"
#include "platform/Queues.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace corvane {
namespace {

/// Bookmark stores of real users stay far below this; a larger file, like
/// anything that is no regular file, is not read.
constexpr qint64 kLargestBookmarkFile = 64 * 1024 * 1024;

/// The whole file, or none with the reason worded as the platform's file
/// errors are. A refused file (no regular file, or too large) is reported here
/// in one printed line and gives none with an empty reason.
std::optional<QByteArray> readWholeFile(const QString& path, QString* error) {
    // Files larger than kLargestBookmarkFile, or not regular, come back as Refused without being
    // read.
    platform::RegularFile::Contents file = platform::RegularFile::read(path, kLargestBookmarkFile);
    using Outcome = platform::RegularFile::Contents::Outcome;
    const QString name = QFileInfo(path).fileName();
    switch (file.outcome) {
    case Outcome::Read:
        return std::move(file.bytes);
    case Outcome::Refused:
        platform::output().printLine(
            QStringLiteral("readBookmarks() %1 %2; read as no bookmarks").arg(path, file.problem));
        if (error)
            error->clear();
        return std::nullopt;
    case Outcome::Missing:
        if (error)
            *error =
                QStringLiteral("The file “%1” couldn’t be opened because there is no such file.")
                    .arg(name);
        return std::nullopt;
    case Outcome::Failed:
        break;
    }
    if (error) {
        // Failed does not carry a reason, so readability is checked afterwards to choose between a
        // permission message and a plain read message.
        if (!QFileInfo(path).isReadable())
            *error = QStringLiteral("The file “%1” couldn’t be opened because you don’t have "
                                    "permission to view it.")
                         .arg(name);
        else
            *error = QStringLiteral("The file “%1” couldn’t be read.").arg(name);
    }
    return std::nullopt;
}

QList<BookmarkCommand> readChromium(const QString& path) {
    // No error text is requested, so Chromium read failures print nothing.
    const auto bytes = readWholeFile(path, nullptr);
    if (!bytes)
        return {};
    const auto file = BookmarksFile::decode(*bytes);
    if (!file)
        return {};
    return chromiumBookmarkCommands(*file);
}

QList<BookmarkCommand> readOrion(const QString& path) {
    QString error;
    std::optional<OrionBookmarksRoot> root;
    // The error is written by whichever step fails, reading or decoding, and stays empty for a
    // refused file.
    if (const auto bytes = readWholeFile(path, &error))
        root = OrionBookmarksRoot::decode(*bytes, &error);
    if (!root) {
        if (!error.isEmpty()) // a refused file was reported when it was read
            platform::output().printLine(error);
        return {};
    }
    QList<BookmarkCommand> list;
    for (const OrionBookmark& item : filterOrionBookmarks(root->items))
        list.append(BookmarkCommand{item.title, item.url});
    return list;
}

} // namespace

QList<BookmarkCommand> BookmarkLists::readSafari(const QString& path) const {
    const std::optional<QString> granted = safariFolder_.url();
    // Without a granted folder nothing is read at all.
    if (!granted)
        return {};
    platform::FolderGrants& grants = platform::folderGrants();
    grants.beginAccess(*granted); // reading is tried whatever it answers
    // The guard ends access on every return below, including the early empty ones.
    const auto endAccess = qScopeGuard([&] { grants.endAccess(*granted); });

    // The file is found from the home folder, not from the granted location.
    const auto bytes = readWholeFile(path, nullptr);
    if (!bytes)
        return {};
    const auto root = BookmarksPlistBookmark::decode(*bytes);
    if (!root)
        return {};
    QList<BookmarkCommand> list;
    // The flattened bookmarks are appended into the list passed in.
    flattenSafariBookmarks(list, *root);
    return list;
}

QList<BookmarkCommand> BookmarkLists::readFirefox(Browser browser) const {
    const std::shared_ptr<SQLiteConnection> connection = connections_.historyConnection(browser);
    // Without a history connection the Firefox-family list is empty.
    if (!connection)
        return {};
    return FirefoxBookmarks::read(*connection);
}

QList<BookmarkCommand> BookmarkLists::readBookmarks(Browser browser) const {
    const std::optional<QString> location = bookmarksFileURL(connections_.catalogue(), browser);
    // No store location gives an empty list for every family, including the Firefox family, which
    // then never reaches its connection.
    if (!location)
        return {};
    // Safari and Orion are tested by identity and the other two families by predicate; a browser
    // in no family falls to the empty list.
    if (browser == Browser::Safari)
        return readSafari(*location);
    if (isFirefoxFamily(browser))
        return readFirefox(browser);
    if (browser == Browser::Orion)
        return readOrion(*location);
    if (isChromiumLike(browser))
        return readChromium(*location);
    return {};
}

const std::array<Browser, 20>& BookmarkLists::reloadOrder() {
    // Twenty entries with NetNewsWire left out, so its slot in lists_ is never filled by a reload.
    static const std::array<Browser, 20> order{
        Browser::Safari,  Browser::Chrome,    Browser::ChromeChromium, Browser::ChromeCanary,
        Browser::Edge,    Browser::EdgeDev,   Browser::EdgeBeta,       Browser::EdgeCanary,
        Browser::Brave,   Browser::BraveBeta, Browser::BraveNightly,   Browser::Vivaldi,
        Browser::Opera,   Browser::Arc,       Browser::Wavebox,        Browser::Sidekick,
        Browser::FireFox, Browser::Floorp,    Browser::ZenBrowser,     Browser::Orion,
    };
    return order;
}

QList<BookmarkCommand> BookmarkLists::cachedBookmarks(Browser browser) {
    // Returns before taking the lock, so NetNewsWire never touches lists_.
    if (browser == Browser::NetNewsWire)
        return {};
    // Held while a list is first read, so two first requests read it once.
    std::lock_guard guard(lock_);
    // lists_ has 21 slots, one per Browser case, indexed by the enum's underlying value.
    auto& slot = lists_[static_cast<size_t>(browser)];
    // An empty result is still stored, so a failed read is not retried until the next reload
    // replaces it.
    if (!slot)
        slot = readBookmarks(browser);
    // The list is returned by value, so the caller's copy is unaffected by a later replace.
    return *slot;
}

void BookmarkLists::replace(Browser browser, QList<BookmarkCommand> list) {
    std::lock_guard guard(lock_);
    lists_[static_cast<size_t>(browser)] = std::move(list);
}

void BookmarkLists::reloadBookmarks() {
    platform::assertMainThread("reloadBookmarks");
    if (Settings::bookmarksVisibility().read() == BookmarksVisibility::Never)
        return;
    const std::optional<Browser> source = Settings::bookmarksSource().read();
    if (source) {
        // A NetNewsWire source leaves every kept list as it was.
        if (*source != Browser::NetNewsWire)
            replace(*source, readBookmarks(*source));
        return;
    }
    for (Browser browser : reloadOrder())
        replace(browser, readBookmarks(browser));
}

std::optional<Browser> bookmarksBrowser(std::optional<Browser> activeBrowser) {
    const std::optional<Browser> source = Settings::bookmarksSource().read();
    switch (Settings::bookmarksVisibility().read()) {
    case BookmarksVisibility::Never:
        return std::nullopt;
    case BookmarksVisibility::Always:
        if (source)
            return source;
        if (activeBrowser)
            return activeBrowser;
        if (const std::optional<QString> identifier = App::defaultBrowserBundleIdentifier())
            return fromRawValue<Browser>(*identifier);
        return std::nullopt;
    case BookmarksVisibility::OnlyInBrowsers:
        if (!activeBrowser)
            return std::nullopt;
        // Here activeBrowser is present, so the result is S when set and A otherwise.
        return source ? source : activeBrowser;
    }
    // Reached only for a visibility value that matches none of the cases above.
    return std::nullopt;
}

} // namespace corvane

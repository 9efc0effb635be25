/*
 * Keeps the user's permission to read Safari's data folder. It resolves a stored grant at
 * creation, asks for the folder through the platform's dialog and accepts only the home folder's
 * "Library/Safari". It stores a new grant in settings and reports the state through
 * `isFolderSelected` and its change signal. The dialog answers later, so `requestAccess` hands the
 * choice to `panelDidEnd` through a callback guarded against the object's destruction.
 */
#include "browser/SafariFolderBookmark.h"

#include "base/Alert.h"
#include "base/Localization.h"
#include "model/SettingsKeys.h"
#include "platform/Alerts.h"
#include "platform/FolderGrantPath.h"
#include "platform/FolderGrants.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Services.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

std::unique_ptr<SafariFolderBookmark> SafariFolderBookmark::fromStoredGrant() {
    auto folder = std::make_unique<SafariFolderBookmark>();
    // The constructor starts without a grant, so the stored one is resolved only here, once the
    // object exists.
    folder->url_ = folder->resolveStoredBookmark();
    return folder;
}

SafariFolderBookmark::SafariFolderBookmark(QObject* parent)
    : QObject(parent) {}

QString SafariFolderBookmark::expectedFolder() {
    return platform::paths().homeDirectory() + QStringLiteral("/Library/Safari");
}

void SafariFolderBookmark::setFolderSelected(bool selected) {
    // The signal fires only on a real change, so repeated resolutions with the same outcome stay
    // silent.
    if (isFolderSelected_ == selected)
        return;
    isFolderSelected_ = selected;
    emit isFolderSelectedChanged(selected);
}

std::optional<QString> SafariFolderBookmark::resolveStoredBookmark() {
    const std::optional<QByteArray> stored = Settings::bookmarkForSafariBookmarksFolder().read();
    if (!stored) {
        setFolderSelected(false);
        return std::nullopt;
    }
    const auto resolved = platform::folderGrants().resolveGrant(*stored);
    if (!resolved) {
        setFolderSelected(false);
        return std::nullopt;
    }
    if (resolved->isStale)
        return std::nullopt;
    setFolderSelected(true);
    return resolved->folder;
}

void SafariFolderBookmark::requestAccess(QWidget* window) {
    const QString expected = expectedFolder();
    platform::FolderGrants::FolderRequest request;
    request.startFolder = expected;
    request.prompt = Corvane::tr("Allow Access");
    // The dialog may outlive this object or the window; the guarded pointers turn a late answer
    // into nothing instead of a call on a destroyed object.
    QPointer<SafariFolderBookmark> self(this);
    platform::folderGrants().chooseFolder(
        request,
        [self, expected, origin = QPointer<QWidget>(window)](std::optional<QString> chosen) {
            if (self)
                self->panelDidEnd(chosen, expected, origin);
        });
}

void SafariFolderBookmark::panelDidEnd(const std::optional<QString>& chosen,
                                       const QString& expected, QWidget* window) {
    platform::assertMainThread("SafariFolderBookmark::panelDidEnd");
    // No chosen folder means the dialog was cancelled.
    if (!chosen)
        return;
    // A different folder is refused before any grant is made, so nothing is written to settings
    // for it.
    if (!platform::FolderGrantPath::sameFolder(*chosen, expected)) {
        showFolderAccessDeniedAlert(window);
        return;
    }
    const std::optional<QByteArray> grant = platform::folderGrants().makeGrant(*chosen);
    // When the grant cannot be made, `url_` keeps its previous value while the flag turns false.
    if (!grant) {
        setFolderSelected(false);
        return;
    }
    // The grant is stored before `url_` and the flag change, so anything reacting to the signal
    // finds the setting already written.
    Settings::bookmarkForSafariBookmarksFolder().write(*grant);
    url_ = *chosen;
    setFolderSelected(true);
}

void SafariFolderBookmark::showFolderAccessDeniedAlert(QWidget* window) {
    Alert::show(platform::alerts(), Corvane::tr("You haven’t allow access to the folder."),
                Corvane::tr("Try again and do not change the folder panel’s path."), window);
}

} // namespace corvane

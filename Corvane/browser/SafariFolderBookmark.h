#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace corvane {

/// The user's grant to read Safari's data folder ("Library/Safari" in the home
/// folder), asked for with a folder dialog and kept across launches in the
/// setting "bookmarkForSafariBookmarksFolder" as the platform's grant data
/// (`platform::FolderGrants`).
///
/// Only the proposed folder itself is accepted. The bookmark reader reads
/// Safari's file only while `url` is set; the views show `isFolderSelected`.
/// Main thread only.
class SafariFolderBookmark final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isFolderSelected READ isFolderSelected NOTIFY isFolderSelectedChanged)

public:
    /// A new object as at launch: it resolves the stored grant
    /// (`resolveStoredBookmark`) and keeps the result as `url`. The application
    /// context holds the one the program uses.
    static std::unique_ptr<SafariFolderBookmark> fromStoredGrant();

    /// A new object with no grant (`isFolderSelected` false, `url` none); it
    /// does not look at the stored grant.
    explicit SafariFolderBookmark(QObject* parent = nullptr);

    /// Whether a usable grant is held.
    bool isFolderSelected() const { return isFolderSelected_; }

    /// The granted folder; none while no grant was resolved or made.
    std::optional<QString> url() const { return url_; }

    /// The folder the dialog proposes and the only one accepted: the home folder
    /// plus "Library/Safari".
    static QString expectedFolder();

    /// The folder of the stored grant, or none. Sets `isFolderSelected` to true
    /// when the grant resolves and is current, to false when nothing is stored
    /// or it does not resolve; a stale grant gives none and leaves
    /// `isFolderSelected` as it was. Begins no access. The stored data is never
    /// renewed or removed here.
    std::optional<QString> resolveStoredBookmark();

    /// Shows the folder dialog, opened on `expectedFolder` with the confirming
    /// button "Allow Access", and returns at once. When the user confirms the
    /// expected folder, its grant is stored, `url` set and `isFolderSelected`
    /// made true (false when the grant cannot be made, `url` then unchanged).
    /// Another folder shows `showFolderAccessDeniedAlert` on `window` (the
    /// window whose button the user pressed) and changes nothing; cancelling
    /// changes nothing.
    void requestAccess(QWidget* window = nullptr);

    /// Queues the warning "You haven’t allow access to the folder." with "Try
    /// again and do not change the folder panel’s path." and one "OK" button,
    /// shown on a later turn of the main loop: modal to `window`, with the
    /// keyboard, when the user's act gives one.
    static void showFolderAccessDeniedAlert(QWidget* window = nullptr);

signals:
    /// `isFolderSelected` changed.
    void isFolderSelectedChanged(bool isFolderSelected);

private:
    void setFolderSelected(bool selected);
    void panelDidEnd(const std::optional<QString>& chosen, const QString& expected,
                     QWidget* window);

    bool isFolderSelected_ = false;
    std::optional<QString> url_;
};

} // namespace corvane

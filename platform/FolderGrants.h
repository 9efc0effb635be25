#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::platform {

/// A folder the user chose in a folder dialog, kept across launches as opaque
/// grant data that the application stores in its preferences.
///
/// The grant data names the folder in a form this service can check again
/// later (on Linux the folder's canonical path). Resolving gives the folder
/// back only while the data still leads to it. Reading inside the folder is
/// bracketed by `beginAccess` and `endAccess`.
class FolderGrants {
public:
    /// What the folder dialog shows.
    struct FolderRequest {
        /// The folder the dialog opens in.
        QString startFolder;
        /// The title of the dialog's confirming button.
        QString prompt;
    };

    /// A resolved grant.
    struct ResolvedGrant {
        /// The granted folder (an absolute path).
        QString folder;
        /// The data no longer describes the folder exactly as when it was made
        /// (the folder was replaced or is now reached another way); the grant
        /// should then be made again.
        bool isStale = false;
    };

    /// Called with the chosen folder (an absolute path), or none when the user
    /// cancelled. Always called on the main thread, at most once.
    using FolderChosen = std::function<void(std::optional<QString> folder)>;

    virtual ~FolderGrants() = default;

    /// Shows a folder dialog as a window of its own (one folder, no files, no
    /// new folders) and returns at once; `completion` gets the answer later.
    /// Main thread only.
    virtual void chooseFolder(const FolderRequest& request, FolderChosen completion) = 0;

    /// The grant data of `folder`; none when the folder does not exist or
    /// cannot be described.
    virtual std::optional<QByteArray> makeGrant(const QString& folder) = 0;

    /// The folder that `grant` names; none when the data is not a grant or its
    /// folder is gone.
    virtual std::optional<ResolvedGrant> resolveGrant(const QByteArray& grant) = 0;

    /// Starts reading inside a resolved folder. False when access could not be
    /// started; `endAccess` is still called once for each `beginAccess`.
    virtual bool beginAccess(const QString& folder) = 0;
    /// Ends what `beginAccess` started.
    virtual void endAccess(const QString& folder) = 0;
};

} // namespace corvane::platform

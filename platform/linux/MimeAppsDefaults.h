#pragma once

#include <QString>
#include <QStringList>

namespace corvane::platform::linux_impl {

/// Which applications open a MIME type, by the XDG MIME-applications rules
/// as GLib applies them, so the answer is the one the rest of the desktop
/// gives (`gio mime TYPE`).
///
/// The folders, most important first: the user's config folder, the system
/// config folders, then the "applications" folder of the user's data folder
/// and of each system data folder. In each, "<desktop>-mimeapps.list" for each
/// current desktop name and then "mimeapps.list" are read; the data folders'
/// "applications" also give "defaults.list" and "mimeinfo.cache" (the
/// associations their desktop files declare). Only a plain "mimeapps.list"
/// may add or remove associations.
///
/// The candidates for a type: every folder's "[Default Applications]" in
/// folder order, then every folder's associations ("[Added Associations]" and
/// the cache's) less those an earlier folder removed ("[Removed
/// Associations]"). An association of a desktop file that an earlier data
/// folder overrides (a file of the same id) does not count.
class MimeAppsDefaults final {
public:
    /// `configDirectories` and `dataDirectories` in lookup order (the user's
    /// own first); `desktopNames` from $XDG_CURRENT_DESKTOP, e.g. {"GNOME"}.
    MimeAppsDefaults(QStringList configDirectories, QStringList dataDirectories,
                     QStringList desktopNames);

    /// `mimeapps.list` files to consult, most important first (the
    /// desktop-specific and plain lists of every folder).
    QStringList listFiles() const;

    /// The desktop ids to try for `mimeType`, most preferred first, each id
    /// once: the defaults, then the associations. The first one installed is
    /// the default application.
    QStringList candidates(const QString& mimeType) const;

    /// `candidates` for several types, a later type's only after every id of
    /// the earlier ones (GLib's fallback from a type to its parents: a removal
    /// seen for an earlier type still holds for a later one); each file is
    /// read once.
    QList<QStringList> candidates(const QStringList& mimeTypes) const;

private:
    /// What one folder says of the types asked about.
    struct FolderTweaks;
    struct Folder {
        QString path;
        bool isConfig = false;
    };

    QList<Folder> folders() const;
    FolderTweaks readFolder(const Folder& folder, const QStringList& mimeTypes) const;
    /// Whether an "applications" folder before `folderIndex` holds a desktop
    /// file with id `desktopId` (which then stands for it).
    bool isMasked(const QList<Folder>& folders, qsizetype folderIndex,
                  const QString& desktopId) const;

    QStringList configDirectories_;
    QStringList dataDirectories_;
    QStringList desktopNames_;
};

} // namespace corvane::platform::linux_impl

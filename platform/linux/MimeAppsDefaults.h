#pragma once

#include <QString>
#include <QStringList>

namespace corvane::platform::linux_impl {

/// The default applications the user and the system chose, from the
/// "mimeapps.list" files in XDG order: for each config folder and then for the
/// "applications" folder of each data folder, "<desktop>-mimeapps.list" for
/// each current desktop name before "mimeapps.list".
class MimeAppsDefaults final {
public:
    /// `configDirectories` and `dataDirectories` in lookup order (the user's
    /// own first); `desktopNames` from $XDG_CURRENT_DESKTOP, e.g. {"GNOME"}.
    MimeAppsDefaults(QStringList configDirectories, QStringList dataDirectories,
                     QStringList desktopNames);

    /// `mimeapps.list` files to consult, most important first.
    QStringList listFiles() const;

    /// Every desktop id listed for `mimeType` under "[Default Applications]",
    /// in order of preference across all files, each id once. The first that
    /// is installed is the default.
    QStringList defaultApplications(const QString& mimeType) const;

    /// The ids of `defaultApplications` for several types, every id of the
    /// first type before those of the next, each id once; each file is read once.
    QStringList defaultApplications(const QStringList& mimeTypes) const;

private:
    QStringList configDirectories_;
    QStringList dataDirectories_;
    QStringList desktopNames_;
};

} // namespace corvane::platform::linux_impl

#pragma once

#include <QString>
#include <QStringList>

namespace corvane::platform {

/// The folders the application reads and writes. The roots follow the XDG base
/// directory rules on Linux; tests point them at temporary folders.
class Paths {
public:
    struct Roots {
        QString home;           ///< the user's home folder
        QString dataHome;       ///< "Application Support": $XDG_DATA_HOME
        QString cacheHome;      ///< "Caches": $XDG_CACHE_HOME
        QString configHome;     ///< $XDG_CONFIG_HOME
        QStringList dataDirs;   ///< $XDG_DATA_DIRS (desktop entries live below these)
        QStringList configDirs; ///< $XDG_CONFIG_DIRS
    };

    explicit Paths(Roots roots);

    /// Roots from the environment with the XDG defaults for unset variables.
    static Paths fromEnvironment();

    const Roots& roots() const { return roots_; }
    QString homeDirectory() const { return roots_.home; }

    /// The application's private data folder ("Corvane" under the data home),
    /// created with mode 0700 when missing. Empty when it cannot be made.
    QString appDataDirectory() const;
    /// The application's private cache folder ("Corvane" under the cache home).
    QString appCacheDirectory() const;
    /// The application's configuration folder ("Corvane" under the config home).
    QString appConfigDirectory() const;

    /// Data folders in lookup order: the data home first, then `dataDirs`.
    QStringList dataSearchDirectories() const;
    /// Config folders in lookup order: the config home first, then `configDirs`.
    QStringList configSearchDirectories() const;

    /// Makes `path` (its parents as usual, the folder itself 0700 from the
    /// start) and sets it to 0700 unless it is so already. A symbolic link at
    /// `path` is followed, as a dotfile manager or a sync folder puts one
    /// there on purpose: what must belong to the user is the folder it leads
    /// to, checked (and closed to others) on the folder opened, not on the
    /// name. True on success; otherwise nothing is changed and `*error` (when
    /// given) says why in one line: a folder of another user, a link that
    /// leads nowhere, a link to something that is no folder, a read-only file
    /// system are named as such.
    static bool ensurePrivateDirectory(const QString& path, QString* error = nullptr);
    /// The same for a folder that must belong to the user `owner`: one of
    /// another user's is refused and left unchanged.
    static bool ensurePrivateDirectory(const QString& path, uint owner, QString* error);

    /// Why the program's own folder at `path` may not be read from, in the
    /// words `ensurePrivateDirectory` gives; empty when it may (it is the
    /// user's, through links or not, or nothing is there yet). Changes
    /// nothing: a store checks it before it reads, so that it reads only from
    /// a folder it would also save in.
    static QString ownDirectoryProblem(const QString& path);

private:
    Roots roots_;
};

} // namespace corvane::platform

#pragma once

#include "FolderGrants.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace corvane::platform {

/// Folder grants as the folder's canonical path: what stands for a grant where
/// the desktop has no grant service of its own. The grant data is the UTF-8
/// bytes of the canonical path (symbolic links resolved, no "." or ".."
/// parts, no trailing separator), written when the user chose the folder.
class FolderGrantPath final {
public:
    FolderGrantPath() = delete;

    /// The canonical path of `folder` as grant data; none when it is not an
    /// existing folder.
    static std::optional<QByteArray> make(const QString& folder);

    /// The folder named by `grant`. None when the data is no absolute path
    /// (empty, relative, holding U+0000 or not UTF-8) or no folder exists there
    /// any more. The grant is stale when the stored path is no longer its own
    /// canonical form (a part of it became a symbolic link, so the path now
    /// leads somewhere else than the folder the user chose).
    static std::optional<FolderGrants::ResolvedGrant> resolve(const QByteArray& grant);

    /// Whether `a` and `b` name the same folder: their canonical paths when
    /// both exist, else their cleaned absolute paths, so a trailing separator,
    /// a doubled one or a "." part make no difference.
    static bool sameFolder(const QString& a, const QString& b);
};

} // namespace corvane::platform

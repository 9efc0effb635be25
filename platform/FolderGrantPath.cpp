/*
 * Grant data is the UTF-8 bytes of a folder's canonical path: `make` writes it, `resolve` decodes
 * it and checks it against the folder's current canonical path, and `sameFolder` compares two
 * paths.
 */
#include "FolderGrantPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace corvane::platform {
namespace {

/// The canonical path of an existing folder, else empty.
QString canonicalFolder(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // A file or a missing path gives empty, so `make` and `resolve` both refuse it.
    if (!info.isDir())
        return {};
    return info.canonicalFilePath();
}

QString standardized(const QString& path) {
    const QString canonical = canonicalFolder(path);
    if (!canonical.isEmpty())
        return canonical;
    // For a path that is no existing folder, a relative one is taken from the current working
    // folder, then cleaned.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

} // namespace

std::optional<QByteArray> FolderGrantPath::make(const QString& folder) {
    const QString canonical = canonicalFolder(folder);
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical.toUtf8();
}

std::optional<FolderGrants::ResolvedGrant> FolderGrantPath::resolve(const QByteArray& grant) {
    if (grant.isEmpty() || grant.contains('\0'))
        return std::nullopt;
    // A stateless decoder, checked with `hasError`, rejects bytes that are not valid UTF-8 instead
    // of replacing them.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString stored = decoder.decode(grant);
    if (decoder.hasError() || !QDir::isAbsolutePath(stored) || !stored.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString canonical = canonicalFolder(stored);
    if (canonical.isEmpty())
        return std::nullopt;
    // Stale when the path no longer resolves to itself: if "/data" became a link to "/mnt/data",
    // the stored "/data/music" resolves to "/mnt/data/music", so the grant is stale, with the
    // stored path as its folder.
    return FolderGrants::ResolvedGrant{stored, canonical != stored};
}

bool FolderGrantPath::sameFolder(const QString& a, const QString& b) {
    // Empty paths never match, not even each other.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return standardized(a) == standardized(b);
}

} // namespace corvane::platform

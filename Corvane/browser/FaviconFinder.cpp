/*
 * Finds favicons through three layers: an in-memory cache keyed by identifier, PNG files in a
 * private cache folder named from the sanitized identifier, and downloads through the
 * link-metadata service. cachedFavicon answers synchronously from memory, the drawn search-engine
 * badge or disk. download fetches the icon, then decodes, writes and resizes it on the global
 * thread pool. It returns to the main thread to update State and call the completion. Callbacks
 * hold State only weakly, so work that finishes after the finder is gone still reports to its
 * caller.
 */
#include "browser/FaviconFinder.h"

#include "base/ImageHelpers.h"
#include "model/TextHelpers.h"
#include "platform/LinkMetadata.h"
#include "platform/OutputSink.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/Queues.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace corvane {
namespace {

/// Cached icons are PNG files of one downloaded image each.
constexpr qint64 kLargestCacheFile = 16 * 1024 * 1024;

std::optional<QImage> readCacheFile(const QString& path) {
    const platform::RegularFile::Contents file =
        platform::RegularFile::read(path, kLargestCacheFile);
    // When the read fails there is no image, and the caller treats the icon as not cached.
    if (!file.isRead())
        return std::nullopt;
    return decodedImage(file.bytes);
}

/// Writes `bytes` to `path` whole (or not at all) with mode 0600; a failure
/// is printed and the icon stays in memory only.
void writeCacheFile(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!platform::PrivateFile::write(path, bytes, &error))
        platform::output().printLine(
            QStringLiteral("FaviconFinder cannot cache %1: %2").arg(path, error));
}

/// Decodes the downloaded bytes, writes their PNG form to `path` and gives the
/// resized icon. Runs on a worker thread.
std::optional<QImage> processDownloadedIcon(const QByteArray& bytes, const QString& path) {
    const std::optional<QImage> image = decodedImage(bytes);
    if (!image)
        return std::nullopt;
    const std::optional<QByteArray> png = pngData(*image);
    const std::optional<QImage> icon =
        resized(*image, FaviconFinder::iconSize, FaviconFinder::iconSize);
    // Both the PNG form and the resized icon must succeed. Otherwise nothing is written and the
    // download counts as failed.
    if (!png || !icon)
        return std::nullopt;
    // An empty path means there is no cache folder, so the icon is kept in memory only.
    if (!path.isEmpty())
        writeCacheFile(path, *png);
    return icon;
}

} // namespace

/// The finder's caches; used on the main thread only.
struct FaviconFinder::State {
    std::optional<QString> directory;
    // Each insert uses the default cost of 1, so the cache holds up to 10000 icons before
    // evicting.
    QCache<QString, QImage> memory{10000};
    // File names of downloads that failed. Nothing here removes them, so a name is not tried again
    // while this finder lives.
    QStringList failed;
    // File names being downloaded. Because entries are keyed by file name, two identifiers that
    // sanitize alike share one entry.
    QStringList inFlight;
};

void FaviconFinder::finishDownload(const std::weak_ptr<State>& state, const QString& identifier,
                                   const QString& name, const std::optional<QImage>& icon,
                                   const Completion& completion) {
    // If the finder is gone, the caches are skipped but the completion still runs.
    if (const std::shared_ptr<State> current = state.lock()) {
        if (icon)
            current->memory.insert(identifier, new QImage(*icon));
        else
            current->failed.append(name);
        // Removed on success and on failure alike.
        current->inFlight.removeOne(name);
    }
    if (completion)
        completion(icon);
}

FaviconFinder::FaviconFinder()
    : state_(std::make_shared<State>()) {}

FaviconFinder::~FaviconFinder() = default;

QString FaviconFinder::faviconDirectory() {
    State& current = *state_;
    // Computed on first use and kept, even when empty for lack of a cache folder. Later calls
    // neither retry the lookup nor create the folder again.
    if (!current.directory) {
        const QString cache = platform::paths().appCacheDirectory();
        const QString folder = cache.isEmpty() ? QString() : cache + QStringLiteral("/favicons");
        if (!folder.isEmpty())
            platform::Paths::ensurePrivateDirectory(folder); // an error is ignored
        // Nothing is printed: the folder is no news the user has to act on.
        current.directory = folder;
    }
    return *current.directory;
}

QString FaviconFinder::fileName(const QString& identifier) {
    return sanitizedFileName(identifier) + QStringLiteral(".png");
}

std::optional<QImage> FaviconFinder::cachedFavicon(const QString& identifier, const QString&) {
    platform::assertMainThread("FaviconFinder::cachedFavicon");
    const QString directory = faviconDirectory();
    State& current = *state_;
    // Memory is checked first; a hit skips the badge check and the disk.
    if (const QImage* image = current.memory.object(identifier))
        return *image;
    // A case-sensitive substring test: an identifier containing "google.com" always gets the drawn
    // badge, never a file from disk.
    for (const QString& domain : searchEngineDomains()) {
        if (identifier.contains(domain, Qt::CaseSensitive))
            return googleFaviconImage();
    }
    if (directory.isEmpty())
        return std::nullopt;
    // The same identifier always maps to the same file: its sanitized form plus ".png".
    const QString path = directory + QLatin1Char('/') + fileName(identifier);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const std::optional<QImage> image = readCacheFile(path);
    if (!image)
        return std::nullopt;
    // Disk files hold the full-size image, so it is resized to iconSize on each load and then kept
    // in memory.
    const std::optional<QImage> icon = resized(*image, iconSize, iconSize);
    if (!icon)
        return std::nullopt;
    current.memory.insert(identifier, new QImage(*icon));
    return icon;
}

void FaviconFinder::download(const QString& url, const QString& identifier, Completion completion) {
    platform::assertMainThread("FaviconFinder::download");
    const QString directory = faviconDirectory();
    State& current = *state_;
    const QString name = fileName(identifier);
    // A name that failed before or is being fetched gets none. The answer comes on a later
    // main-thread turn, so the completion never runs inside this call.
    if (current.failed.contains(name) || current.inFlight.contains(name)) {
        platform::runOnMain([completion] {
            if (completion)
                completion(std::nullopt);
        });
        return;
    }
    // Marked before the fetch, so repeated calls made while it runs are turned away above.
    current.inFlight.append(name);

    const std::weak_ptr<State> state = state_;
    // Empty when there is no cache folder, which tells processDownloadedIcon to skip the write.
    const QString path = directory.isEmpty() ? QString() : directory + QLatin1Char('/') + name;
    platform::linkMetadata().fetchIcon(
        url, [state, identifier, name, path, completion](std::optional<platform::LinkIcon> icon) {
            // A missing icon or empty data finishes as a failure without using the pool.
            if (!icon || icon->data.isEmpty()) {
                finishDownload(state, identifier, name, std::nullopt, completion);
                return;
            }
            // Decoding, PNG encoding, writing and resizing run on the global pool. The result
            // crosses back through runOnMain because State is used on the main thread only.
            QThreadPool::globalInstance()->start(
                [state, identifier, name, path, completion, bytes = icon->data] {
                    std::optional<QImage> result = processDownloadedIcon(bytes, path);
                    platform::runOnMain([state, identifier, name, completion, result] {
                        finishDownload(state, identifier, name, result, completion);
                    });
                });
        });
}

void FaviconFinder::download(const QString& url, const FaviconTicket& ticket,
                             std::function<void(const QImage& icon)> apply) {
    download(url, ticket.identifier, [ticket, apply](std::optional<QImage> icon) {
        // apply runs only with an icon and only while FaviconWait still counts the ticket as
        // current. A stale result is dropped here, though finishDownload has already cached it.
        if (icon && apply && FaviconWait::isCurrent(ticket))
            apply(*icon);
    });
}

const QStringList& FaviconFinder::searchEngineDomains() {
    // Matched by substring, so an identifier containing "google.com" matches the first entry
    // before the longer ones are tried.
    static const QStringList domains{QStringLiteral("google.com"), QStringLiteral("google.com.hk"),
                                     QStringLiteral("google.co.jp")};
    return domains;
}

} // namespace corvane

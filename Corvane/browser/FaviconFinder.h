#pragma once

#include "browser/FaviconWait.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

/// The small site icons of history, bookmark, tab and search rows, stored under
/// an identifier (in practice the host of the row's address).
///
/// Lookup has two steps: `cachedFavicon` answers at once from memory or from
/// the disk cache, and `download` asks the platform's link-metadata service
/// for the site's icon and fills both caches. The disk cache is the private
/// folder "favicons" in the application's cache folder: one PNG per
/// identifier, named `sanitizedFileName(identifier)` plus ".png", written 0600
/// and never deleted. An identifier whose download failed is not tried again
/// until the next launch; one already downloading is not asked for twice.
///
/// The application context holds the finder the program uses. Main thread
/// only; the downloaded bytes are decoded and written on a worker.
class FaviconFinder final {
public:
    FaviconFinder();
    ~FaviconFinder();
    FaviconFinder(const FaviconFinder&) = delete;
    FaviconFinder& operator=(const FaviconFinder&) = delete;

    /// Width and height of the icons held in memory and returned.
    static constexpr int iconSize = 30;

    using Completion = std::function<void(std::optional<QImage> icon)>;

    /// The disk cache folder, made (0700) on first use.
    QString faviconDirectory();

    /// The cache file name of `identifier`.
    static QString fileName(const QString& identifier);

    /// The icon of `identifier` without waiting: from memory; else the fixed
    /// search-engine image when the identifier contains one of
    /// `searchEngineDomains` (case-sensitive); else the cache file, resized to
    /// `iconSize` and kept in memory; else none. `url`, the row's address, is
    /// not used.
    std::optional<QImage> cachedFavicon(const QString& identifier, const QString& url = QString());

    /// Downloads the icon of the site of `url` and calls `completion` on the
    /// main thread, on a later turn of the loop: the icon resized to `iconSize`
    /// (and kept in memory and written as PNG at the delivered size), or none.
    /// None at once when the identifier failed before or is downloading. A
    /// download that ends after the finder is gone still calls `completion`,
    /// and leaves no trace.
    void download(const QString& url, const QString& identifier, Completion completion);

    /// `download` for a row: the icon reaches `apply` only while `ticket` is
    /// still current (the row still waits for that icon).
    void download(const QString& url, const FaviconTicket& ticket,
                  std::function<void(const QImage& icon)> apply);

    /// The search engine's domains whose rows show the fixed image.
    static const QStringList& searchEngineDomains();

    /// The fixed search-engine image, drawn once on first use.
    static const QImage& googleFaviconImage();

private:
    struct State;
    /// Stores a finished download's outcome while the finder lives, then calls
    /// `completion`.
    static void finishDownload(const std::weak_ptr<State>& state, const QString& identifier,
                               const QString& name, const std::optional<QImage>& icon,
                               const Completion& completion);

    /// Shared with the downloads in flight, which hold it weakly.
    std::shared_ptr<State> state_;
};

} // namespace corvane

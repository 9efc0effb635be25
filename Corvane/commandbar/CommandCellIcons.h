#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace corvane {

class FaviconFinder;

namespace platform {
class Workspace;
}

/// Where command cells find the pictures that are not symbols: site favicons
/// and the icon of the application that opens a URL.
class CommandCellIcons {
public:
    virtual ~CommandCellIcons() = default;

    using FaviconCompletion = std::function<void(std::optional<QImage> icon)>;

    /// The favicon stored under `identifier`, without waiting (memory or disk);
    /// none when none is stored.
    virtual std::optional<QImage> cachedFavicon(const QString& identifier) = 0;
    /// Downloads the favicon of `url`'s site and stores it under `identifier`;
    /// `completion` runs on the main thread on a later turn, with none when
    /// nothing was found.
    virtual void downloadFavicon(const QString& url, const QString& identifier,
                                 FaviconCompletion completion) = 0;
    /// The icon of the application that opens `url` by default; none when no
    /// application does.
    virtual std::optional<QIcon> applicationIconForURL(const QString& url) = 0;
};

/// The icons of the running program: favicons through `favicons`,
/// applications through the desktop's workspace.
class LiveCommandCellIcons final : public CommandCellIcons {
public:
    LiveCommandCellIcons(FaviconFinder& favicons, platform::Workspace& workspace)
        : favicons_(favicons)
        , workspace_(workspace) {}

    std::optional<QImage> cachedFavicon(const QString& identifier) override;
    void downloadFavicon(const QString& url, const QString& identifier,
                         FaviconCompletion completion) override;
    std::optional<QIcon> applicationIconForURL(const QString& url) override;

private:
    FaviconFinder& favicons_;
    platform::Workspace& workspace_;
};

/// The icon named by a desktop entry's icon name: a file when the name is an
/// absolute path, else a theme icon; the generic application icon when the
/// name gives none. None when neither gives an image that can be drawn (a
/// missing file, no such theme icon), so callers show their own stand-in.
std::optional<QIcon> applicationIcon(const QString& iconName);

} // namespace corvane

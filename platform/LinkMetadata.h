#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::platform {

/// The icon of a web site, as the site delivered it.
struct LinkIcon {
    /// The image file's bytes (PNG, ICO, GIF, JPEG, SVG, ...), never empty.
    QByteArray data;
    /// Where the bytes came from.
    QString sourceURL;
    /// The content type the server named; empty when it named none.
    QString contentType;
};

/// Finds the icon of the web site an address belongs to.
///
/// Only the site is asked, never the address itself: its path, query and
/// fragment are not requested, so looking up the icon of a history row does not
/// replay that page's request. Only http and https sites have icons here.
class LinkMetadata {
public:
    /// Called once with the icon, or none when the site has none or could not
    /// be asked. Always called on the main thread, never inside `fetchIcon`.
    using IconFetched = std::function<void(std::optional<LinkIcon> icon)>;

    virtual ~LinkMetadata() = default;

    /// Starts looking up the icon of the site of `url` and returns at once.
    /// Main thread only.
    virtual void fetchIcon(const QString& url, IconFetched completion) = 0;
};

} // namespace corvane::platform

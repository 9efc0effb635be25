#pragma once

#include "model/RawValue.h"

#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace corvane {

/// The twenty-one known browsers. The raw value is the bundle identifier; an
/// absent `std::optional<Browser>` means no known browser.
enum class Browser {
    Chrome,
    ChromeChromium,
    ChromeCanary,
    Edge,
    EdgeDev,
    EdgeBeta,
    EdgeCanary,
    Safari,
    Brave,
    BraveBeta,
    BraveNightly,
    Vivaldi,
    Opera,
    Arc,
    Wavebox,
    Sidekick,
    FireFox,
    Floorp,
    NetNewsWire,
    Orion,
    ZenBrowser,
};

/// The bundle identifier of `browser`.
QString rawValue(Browser browser);

/// The case whose bundle identifier equals `bundleIdentifier` exactly
/// (case-sensitive, no trimming), else none. This is the one mapping from an
/// application to a browser.
template <> std::optional<Browser> fromRawValue<Browser>(const QString& bundleIdentifier);

/// All cases in declaration order.
const std::array<Browser, 21>& allBrowsers();

/// Hashes the bundle identifier, so hashed containers of browsers agree with
/// hashed containers of identifiers.
size_t qHash(Browser browser, size_t seed = 0) noexcept;

// ---- Families ---------------------------------------------------------------

/// The three families that every per-browser rule keys on.
enum class BrowserFamily {
    SafariLike,    ///< `Safari`, `Orion`
    FirefoxFamily, ///< `FireFox`, `Floorp`, `ZenBrowser`
    ChromiumLike,  ///< every other browser except `NetNewsWire`
};

/// The family of `browser`; none for `NetNewsWire`, which has a current article
/// but no tabs, history or bookmarks.
std::optional<BrowserFamily> browserFamily(Browser browser);

/// `Safari` or `Orion`.
bool isSafariLike(Browser browser);
/// `FireFox`, `Floorp` or `ZenBrowser`.
bool isFirefoxFamily(Browser browser);
/// One of the fifteen Chromium-like browsers (neither Safari-like, nor of the
/// Firefox family, nor `NetNewsWire`).
bool isChromiumLike(Browser browser);

} // namespace corvane

#pragma once

#include <QString>

#include <array>
#include <optional>

#include "model/RawValue.h"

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
/// (case-sensitive, no trimming), else none.
template <>
std::optional<Browser> fromRawValue<Browser>(const QString& bundleIdentifier);

/// All cases in declaration order.
const std::array<Browser, 21>& allBrowsers();

} // namespace corvane

/*
 * Maps each browser case to its bundle identifier through one table and sorts the cases into
 * families. `rawValue`, `fromRawValue` and `allBrowsers` all read `kFacts`, which must list the
 * cases in enum declaration order, since `rawValue` indexes it by the enum's integer value.
 * `qHash` goes through `rawValue`. The family helpers test fixed lists of cases, and every case
 * they do not name counts as Chromium-like.
 */
#include "Browser.h"

#include <QHashFunctions>

namespace corvane {
namespace {

struct BrowserFact {
    Browser browser;
    const char* bundleIdentifier;
};

// Entry i must hold case i. An entry moved or inserted out of step with the enum makes `rawValue`
// return another case's identifier.
constexpr BrowserFact kFacts[] = {
    {Browser::Chrome, "com.google.Chrome"},
    {Browser::ChromeChromium, "org.chromium.Chromium"},
    {Browser::ChromeCanary, "com.google.Chrome.canary"},
    {Browser::Edge, "com.microsoft.edgemac"},
    {Browser::EdgeDev, "com.microsoft.edgemac.Dev"},
    {Browser::EdgeBeta, "com.microsoft.edgemac.Beta"},
    {Browser::EdgeCanary, "com.microsoft.edgemac.Canary"},
    {Browser::Safari, "com.apple.Safari"},
    {Browser::Brave, "com.brave.Browser"},
    {Browser::BraveBeta, "com.brave.Browser.beta"},
    {Browser::BraveNightly, "com.brave.Browser.nightly"},
    {Browser::Vivaldi, "com.vivaldi.Vivaldi"},
    {Browser::Opera, "com.operasoftware.Opera"},
    {Browser::Arc, "company.thebrowser.Browser"},
    {Browser::Wavebox, "com.bookry.wavebox"},
    {Browser::Sidekick, "com.pushplaylabs.sidekick"},
    {Browser::FireFox, "org.mozilla.firefox"},
    {Browser::Floorp, "org.mozilla.floorp"},
    {Browser::NetNewsWire, "com.ranchero.NetNewsWire-Evergreen"},
    {Browser::Orion, "com.kagi.kagimacOS"},
    {Browser::ZenBrowser, "app.zen-browser.zen"},
};

} // namespace

QString rawValue(Browser browser) {
    return QString::fromLatin1(kFacts[static_cast<int>(browser)].bundleIdentifier);
}

template <> std::optional<Browser> fromRawValue<Browser>(const QString& bundleIdentifier) {
    // A linear scan of the 21 entries with an exact, case-sensitive comparison, so an identifier
    // that differs only in letter case finds nothing.
    for (const BrowserFact& fact : kFacts) {
        if (bundleIdentifier == QLatin1String(fact.bundleIdentifier))
            return fact.browser;
    }
    return std::nullopt;
}

const std::array<Browser, 21>& allBrowsers() {
    // Built once, on the first call, in table order; the count 21 is written out here and must
    // match both the enum and the table.
    static const std::array<Browser, 21> all = [] {
        std::array<Browser, 21> cases{};
        for (int i = 0; i < 21; ++i)
            cases[i] = kFacts[i].browser;
        return cases;
    }();
    return all;
}

size_t qHash(Browser browser, size_t seed) noexcept {
    // Equal browsers hash exactly as their identifier strings do under the same seed.
    return qHash(rawValue(browser), seed);
}

std::optional<BrowserFamily> browserFamily(Browser browser) {
    if (isSafariLike(browser))
        return BrowserFamily::SafariLike;
    if (isFirefoxFamily(browser))
        return BrowserFamily::FirefoxFamily;
    if (browser == Browser::NetNewsWire)
        return std::nullopt;
    // Any case not caught above lands here, so a new enum case is Chromium-like unless it is added
    // to one of the checks.
    return BrowserFamily::ChromiumLike;
}

bool isSafariLike(Browser browser) {
    return browser == Browser::Safari || browser == Browser::Orion;
}

bool isFirefoxFamily(Browser browser) {
    return browser == Browser::FireFox || browser == Browser::Floorp ||
           browser == Browser::ZenBrowser;
}

bool isChromiumLike(Browser browser) {
    // Defined as the complement of the checks above, so it agrees with `browserFamily` returning
    // `ChromiumLike`.
    return !isSafariLike(browser) && !isFirefoxFamily(browser) && browser != Browser::NetNewsWire;
}

} // namespace corvane

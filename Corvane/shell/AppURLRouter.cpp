/*
 * Turns the program's own URLs into actions: `openURLs` takes the first URL handed in from
 * outside, parses it, and sends it to `handleAppURL`, which runs a fixed action by kind or passes
 * a prefix-matched "open" or "install" request to `open` or `install`. `openTargetURL` and
 * `isOpenableTarget` pull and check the address an "open" request targets. The two toggles flip
 * persisted settings. The router keeps nothing between calls beyond its actions and workspace.
 */
#include "shell/AppURLRouter.h"

#include "model/AppURLs.h"
#include "model/SettingsKeys.h"
#include "model/TextHelpers.h"
#include "model/URLHelpers.h"
#include "platform/Queues.h"
#include "platform/Workspace.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace corvane {
namespace {

// The two request kinds that are matched by prefix rather than as whole URLs.
enum class Request { Open, Install };

struct RequestPrefix {
    QLatin1String text;
    Request request;
};

// Each request kind has one prefix per scheme; `isInstallLink` and `handleAppURL` both scan this
// table.
constexpr std::array<RequestPrefix, 4> kRequestPrefixes{{
    {QLatin1String("corvane://open"), Request::Open},
    {QLatin1String("cv://open"), Request::Open},
    {QLatin1String("corvane://install"), Request::Install},
    {QLatin1String("cv://install"), Request::Install},
}};

std::optional<InstallType> installType(const QString& value) {
    if (value == QLatin1String("script"))
        return InstallType::Script;
    if (value == QLatin1String("search"))
        return InstallType::Search;
    return std::nullopt;
}

// A URL without a scheme is compared as an empty string, so it matches none of the candidates.
bool schemeIsOneOf(const UrlComponents& url, std::initializer_list<QLatin1String> schemes) {
    const QString scheme = url.scheme().value_or(QString());
    for (QLatin1String candidate : schemes)
        if (scheme.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qsizetype countItemsNamed(const QList<UrlQueryItem>& items, const QString& name) {
    return std::count_if(items.cbegin(), items.cend(),
                         [&name](const UrlQueryItem& item) { return item.name == name; });
}

/// Whether `text` starts as one of the program's install links.
bool isInstallLink(const QString& text) {
    // The longest prefix in the table has 17 characters, so lower-casing only the first 32 is
    // enough to test it, however long the text is.
    const QString lower = text.left(32).toLower();
    return std::any_of(
        kRequestPrefixes.cbegin(), kRequestPrefixes.cend(), [&lower](const RequestPrefix& prefix) {
            return prefix.request == Request::Install && lower.startsWith(prefix.text);
        });
}

} // namespace

AppURLRouter::AppURLRouter(Actions actions, platform::Workspace& workspace)
    : actions_(std::move(actions))
    , workspace_(workspace) {}

void AppURLRouter::openURLs(const QStringList& urls) {
    platform::assertMainThread("AppURLRouter::openURLs");
    // An empty list does nothing; every URL after the first is ignored.
    if (urls.isEmpty())
        return;
    std::optional<UrlComponents> components = UrlComponents::parse(urls.first());
    // An install link whose file's address is written as a person writes it
    // (in other characters, an IPv6 address in brackets) is read leniently:
    // the download then says what it makes of that address instead of the
    // link doing nothing.
    if (!components && isInstallLink(urls.first()))
        components = lenientURL(urls.first());
    if (!components)
        return;
    const QString text = components->absoluteString().toLower();
    // The lower-cased text is what `handleAppURL` matches against, while the parsed components
    // keep the URL's original case for query values.
    if (text.startsWith(QLatin1String("corvane")) || text.startsWith(QLatin1String("cv")))
        handleAppURL(text, *components, Origin::Link);
    else
        showSettingsWindow(Origin::Link);
}

void AppURLRouter::showSettingsWindow(Origin origin) const {
    if (actions_.showSettingsWindow)
        actions_.showSettingsWindow(origin);
}

bool AppURLRouter::handleAppURL(const QString& text, const UrlComponents& components,
                                Origin origin) {
    platform::assertMainThread("AppURLRouter::handleAppURL");
    // The eight fixed kinds pair up, 0 with 4 up to 3 with 7, each pair running the same action;
    // any other value falls through to the prefix table.
    switch (appURLKind(text)) {
    case 0:
    case 4:
        showSettingsWindow(origin);
        return true;
    case 1:
    case 5:
        toggleBookmarksVisibility();
        return true;
    case 2:
    case 6:
        toggleMenuItems();
        return true;
    case 3:
    case 7:
        if (actions_.showTabSearch)
            actions_.showTabSearch(origin);
        return true;
    default:
        break;
    }
    // The first matching prefix decides, and a match always returns, so the trailing false covers
    // only text that matches no prefix.
    for (const RequestPrefix& prefix : kRequestPrefixes) {
        if (!hasCharacterPrefix(prefix.text, text))
            continue;
        return prefix.request == Request::Open ? open(components) : install(components);
    }
    return false;
}

std::optional<UrlComponents> AppURLRouter::openTargetURL(const UrlComponents& components) {
    const std::optional<QString> decoded = components.queryItemValue(QStringLiteral("url"));
    const auto fromDecoded = [&decoded]() -> std::optional<UrlComponents> {
        return decoded ? lenientURL(*decoded) : std::nullopt;
    };

    // A URL without a query yields an empty item list, so `firstURL` is the end and the decoded
    // fallback is used.
    const QList<UrlQueryItem> items = components.queryItems().value_or(QList<UrlQueryItem>());
    const auto firstURL = std::find_if(items.cbegin(), items.cend(), [](const UrlQueryItem& item) {
        return item.name == QLatin1String("url");
    });
    const bool appFollows = firstURL != items.cend() &&
                            std::any_of(firstURL + 1, items.cend(), [](const UrlQueryItem& item) {
                                return item.name == QLatin1String("app");
                            });
    if (firstURL == items.cend() || appFollows || !components.query())
        return fromDecoded();

    // The match is on the query as sent, and capturedEnd is the index just past "url=", where the
    // raw target starts.
    static const QRegularExpression urlItemStart(QStringLiteral("(^|&)url="));
    const QRegularExpressionMatch match = urlItemStart.match(*components.query());
    if (!match.hasMatch())
        return fromDecoded();
    QString raw = components.query()->mid(match.capturedEnd());
    // A pasted address's own "#…" was parsed as the request's fragment, so it is put back on the
    // target.
    if (components.fragment())
        raw += QLatin1Char('#') + *components.fragment();
    if (std::optional<UrlComponents> whole = lenientURL(raw))
        return whole;
    return fromDecoded();
}

bool AppURLRouter::isOpenableTarget(const QString& address) {
    const std::optional<UrlComponents> url = UrlComponents::parse(address);
    return url && schemeIsOneOf(*url, {QLatin1String("https"), QLatin1String("http")}) &&
           !url->host().value_or(QString()).isEmpty();
}

bool AppURLRouter::open(const UrlComponents& components) {
    const QList<UrlQueryItem> items = components.queryItems().value_or(QList<UrlQueryItem>());
    // A page address may carry an "app" item of its own; with two, which one
    // the request meant cannot be told.
    if (countItemsNamed(items, QStringLiteral("app")) > 1)
        return false;
    const std::optional<QString> application = components.queryItemValue(QStringLiteral("app"));
    if (!application)
        return false;
    const std::optional<UrlComponents> target = openTargetURL(components);
    if (!target)
        return false;
    // Checked in the very form the application receives.
    const QString address = target->absoluteString();
    if (!isOpenableTarget(address))
        return false;

    std::optional<QString> desktopId = workspace_.applicationForBundleIdentifier(*application);
    // When no application is found for `app` as a bundle identifier but the workspace gives a
    // bundle identifier for `app` as an application, `app` is itself taken as the desktop-file id.
    if (!desktopId && workspace_.bundleIdentifierOfApplication(*application))
        desktopId = *application;
    // Only an application meant to open links is handed one: never a program
    // that would start on nothing, or one kept out of the desktop's menus.
    if (desktopId && workspace_.applicationOpensURL(*desktopId, address))
        workspace_.openURL(address, *desktopId);
    else
        workspace_.openURL(address);
    // A request that passed every check counts as handled even when the default handler opens the
    // target.
    return true;
}

bool AppURLRouter::install(const UrlComponents& components) {
    const std::optional<QString> typeValue = components.queryItemValue(QStringLiteral("type"));
    // Only the exact, case-sensitive values "script" and "search" give a type; anything else, or
    // no "type" item, refuses the request.
    const std::optional<InstallType> type = typeValue ? installType(*typeValue) : std::nullopt;
    if (!type)
        return false;
    const std::optional<QString> link = components.queryItemValue(QStringLiteral("url"));
    const std::optional<UrlComponents> url = link ? lenientURL(*link) : std::nullopt;
    if (!url || !schemeIsOneOf(*url, {QLatin1String("https"), QLatin1String("http")}) ||
        url->host().value_or(QString()).isEmpty())
        return false;
    if (actions_.installCommand)
        actions_.installCommand(*type, *url);
    // True is returned even when no install action is set, so the link is still treated as
    // handled.
    return true;
}

void AppURLRouter::toggleBookmarksVisibility() {
    const auto& setting = Settings::bookmarksVisibility();
    // Never becomes Always, and every other value becomes Never.
    setting.write(setting.read() == BookmarksVisibility::Never ? BookmarksVisibility::Always
                                                               : BookmarksVisibility::Never);
}

void AppURLRouter::toggleMenuItems() {
    const auto& setting = Settings::showMenuItems();
    setting.write(!setting.read());
}

} // namespace corvane

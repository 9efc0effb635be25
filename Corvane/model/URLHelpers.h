#pragma once

#include "model/UrlComponents.h"

#include <QString>
#include <optional>

namespace corvane {

/// Makes a URL of text that users, templates or browsers wrote; none when the
/// text has no scheme or cannot be made a URL. Tried in order, the first that
/// succeeds wins:
/// 1. The text parsed after a tolerant percent-encoding of what no URL may hold
///    as written: spaces, other ASCII characters that are never allowed
///    (controls, `"<>\^{|}` and the backquote), brackets outside the host, a
///    "#" after the first one, non-ASCII characters (as their UTF-8 bytes) and a
///    "%" not followed by two hexadecimal digits. Valid "%XX" escapes stay as
///    they are, so a well-formed URL comes back byte for byte unchanged.
///    Accepted when it parses and has a scheme.
/// 2. `urlWithScheme` of the text.
/// 3. For a text beginning with "https://" or "http://" (case-sensitive): the
///    text percent-encoded with the URL query character set (letters, digits
///    and `-._~!$&'()*+,;=:@/?`; everything else, "%" included, as upper-case
///    hexadecimal of its UTF-8 bytes), then `urlWithScheme` of that.
/// A bare word or a bare host ("example.com") gives none.
std::optional<UrlComponents> lenientURL(const QString& text);

/// The text parsed strictly as URL components, when that succeeds and the
/// result has a scheme; otherwise none.
std::optional<UrlComponents> urlWithScheme(const QString& text);

/// `urlText` without its tracking query parameters, when the setting
/// "removeTrackingParameters" is on; see the overload for the rules.
QString removingTrackingParameters(const QString& urlText);

/// `urlText` without its tracking query parameters when `enabled`; otherwise,
/// and for every text that is no http or https URL (scheme in any case), the
/// text unchanged.
///
/// An item is removed when its percent-encoded name equals a name of
/// `URLTrackers::trackingParameterNames()` or begins with its prefix form (the
/// name itself when it ends in "_", else the name followed by "_"); the
/// comparison is case-sensitive. On the social network's post URLs ("https://"
/// + host + "/" at the start, or a post address in any letter case) "s" and
/// "t" go too. The other items keep their order and their written form. When
/// nothing is removed the text comes back unchanged; when everything is, the
/// "?" goes with the query and any fragment stays.
QString removingTrackingParameters(const QString& urlText, bool enabled);

} // namespace corvane

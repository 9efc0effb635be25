#pragma once

#include <QString>

namespace corvane {

/// Why a command file could not be taken from the web, when the network itself
/// reported nothing (a network failure carries the network's own text).
enum class DownloadError {
    /// The answer arrived but is no JSON object or array (an error page, an
    /// empty body, a bare value), or the link is no web address.
    InvalidJSON,
    /// Nothing usable arrived and the network gave no reason (the body is no
    /// text: no valid UTF-8, or an encoding its byte-order mark names that does
    /// not decode).
    UnknownError,
    /// The answer is larger than `Download::kMaximumBytes`; it is not read.
    FileTooLarge,
    /// A redirect led from a public host to a loopback, link-local or private
    /// address; it is not followed.
    RedirectRefused,
    /// A redirect led from https to http, or to a link that is not the web's.
    InsecureRedirect,
    /// The link's host is written percent-encoded (as a host in other
    /// characters arrives from a link that was not in ASCII) or is no host
    /// name at all; nothing is fetched.
    HostRefused,
};

/// The fixed English description of `error` (not localised): what the
/// installation's failure notice shows.
QString description(DownloadError error);

} // namespace corvane

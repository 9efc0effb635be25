#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The fixed names of the query parameters that `removingTrackingParameters`
/// takes out of page URLs.
struct URLTrackers final {
    /// The 49 parameter names removed from every page URL, in their fixed order.
    /// A name ending in "_" is a prefix; any other name also matches itself
    /// followed by "_" and anything.
    static const QStringList& trackingParameterNames();

    /// The two further names ("s", "t") removed only from the post URLs of the
    /// social network at `socialNetworkHost()`.
    static const QStringList& socialPostParameterNames();

    /// The web host of the social network whose post addresses have the form
    /// host/user/status/number.
    static const QString& socialNetworkHost();
};

} // namespace corvane
